#pragma once
#include "engine/Component.h"

// In every scene that needs the game's persistent objects: instantiates the
// "BasicComponent" template once per run.
class BasicCheck : public engine::Component {
public:
    static constexpr const char* BasicComponentPath = "BasicComponent";
    void Awake() override;
};

// On the root of the "BasicComponent" template: makes sure the application root
// exists and keeps its object across scene changes.
class BasicComponent : public engine::Component {
public:
    void Start() override;
};
