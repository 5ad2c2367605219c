#pragma once
#include <cstdint>

#include "engine/Component.h"
#include "engine/Event.h"

namespace engine {
class Button;
class Selectable;
}  // namespace engine
class ToggleButton;

// Sinks a control a little while a finger holds it and springs it back on release.
class ButtonPressScale : public engine::Component {
public:
    engine::Selectable* target = nullptr;  // null: the control of this object
    float pressedScale = 0.92f;
    float speed = 14;  // of the way per second towards the wanted size

    float Scale() const { return _scale; }
    void LateUpdate() override;
    void OnDisable() override;

private:
    float _scale = 1;
    // This object's control, looked up again only once components were added or removed
    // somewhere (World::StructureVersion); every button asks each frame.
    engine::Selectable* _own = nullptr;
    std::uint64_t _ownAt = ~std::uint64_t{0};
};
