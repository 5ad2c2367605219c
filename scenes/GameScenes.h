#pragma once

namespace engine {
class World;
}

// Registers the scene builders ("Loading", "Game") and the object templates.
void RegisterGameContent(engine::World& world);
