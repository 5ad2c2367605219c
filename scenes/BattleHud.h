#pragma once

namespace engine {
class World;
}
class GameUIManager;

// Builds the ready screen and the battle screen (level label, restart, strength bar,
// prop buttons) on a canvas over the battlefield.
GameUIManager* BuildBattleHud(engine::World& world);
