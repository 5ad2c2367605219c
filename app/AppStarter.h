#pragma once
#include "engine/Component.h"

// Marks a scene as started by the game; it carries no behaviour of its own.
class AppStarter : public engine::Component {
public:
    void Awake() override {}
};
