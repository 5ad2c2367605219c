#pragma once

namespace engine {
class World;
}

// Contact categories: troops meet troops and buildings; buildings meet only troops.
namespace ContactCategory {
constexpr unsigned Building = 1u << 1;
constexpr unsigned Troop = 1u << 2;
}  // namespace ContactCategory

// Registers the actor and troop templates ("Actors/Camp", "Actors/Troop", ...).
void RegisterActorTemplates(engine::World& world);
