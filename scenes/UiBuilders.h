#pragma once
#include <string>

#include "engine/Math.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine
class CoinDisplayBar;

// The screens are drawn for 9:16 phones with their canvases halfway between matching
// the width and the height; tablets and landscape windows match the height.
constexpr float PhoneMatch = 0.5f;

// The small pieces the game's screens are built from in code.
namespace ui {

// A fixed-size element under `parent`.
engine::GameObject* Element(engine::GameObject* parent, const std::string& name,
                            engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size,
                            engine::Vec2 pivot = {0.5f, 0.5f});
// A bold label filling its parent.
engine::Text* Label(engine::GameObject* parent, const std::string& text, float size,
                    engine::Color color = {1, 1, 1, 1});
// Shows the text of a string-table tag (in the current language) on the label.
engine::Text* Tagged(engine::Text* label, const std::string& tag);
// A sprite centred in `parent` that takes no presses.
engine::Image* Icon(engine::GameObject* parent, const std::string& sprite, engine::Vec2 pos,
                    float side, engine::Vec2 anchor = {0.5f, 0.5f});
// Makes `go` a rounded plate in `color` that takes presses and darkens while pressed.
engine::Button* Plate(engine::GameObject* go, engine::Color color, float cornerRadius);
// Keeps `go` hopping by `height` canvas units while it is shown, as a video offer's gift does.
void Hopping(engine::GameObject* go, float height);
// Pops `go` in each time it is shown, growing from `from` of its size.
void PopsIn(engine::GameObject* go, float from);

// The coin balance in a pill at `pos` of `parent`. Coins fly in from `flyFrom` (none:
// the count changes without them) across the whole of `canvas`, over everything built
// before; the bar takes no presses.
CoinDisplayBar* CoinBar(engine::GameObject* canvas, engine::GameObject* parent, engine::Vec2 anchor,
                        engine::Vec2 pos, float height, engine::GameObject* flyFrom);

}  // namespace ui
