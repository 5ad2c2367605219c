#pragma once

namespace engine {
class World;
}

// Contact categories: troops meet troops and buildings; buildings meet only troops. A
// power label is only pressed: it meets nothing.
namespace ContactCategory {
constexpr unsigned Building = 1u << 1;
constexpr unsigned Troop = 1u << 2;
constexpr unsigned Label = 1u << 3;
}  // namespace ContactCategory

// The press box of a building's power label, around the number (the label's centre).
constexpr float LabelPressWidth = 0.6f, LabelPressHeight = 0.34f;

// Registers the actor and troop templates ("Actors/Camp", "Actors/Troop", ...).
void RegisterActorTemplates(engine::World& world);
