#pragma once

namespace engine {
class World;
}

// Registers the scene builders ("Loading", "Game") and the object templates, and
// joins the layers (WireGame); call it before the application root is first built.
void RegisterGameContent(engine::World& world);
