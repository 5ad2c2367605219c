#pragma once

namespace engine {
class Canvas;
class GameObject;
class RectTransform;
class Text;
class World;
}  // namespace engine
class GameUIManager;

// Builds the ready screen and the battle screen (level label, restart, strength bar,
// prop buttons) on a canvas over the battlefield.
GameUIManager* BuildBattleHud(engine::World& world);

// The guide's hand and hint bubble, on their own canvas above the battle screen.
struct GuideOverlay {
    engine::Canvas* canvas = nullptr;
    engine::RectTransform* hand = nullptr;
    engine::GameObject* hintPanel = nullptr;
    engine::Text* hint = nullptr;
};
GuideOverlay BuildGuideOverlay(engine::World& world);
