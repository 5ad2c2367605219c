#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/Renderer.h"

// The look of the battle, painted from the sprite and material names the actor
// config and the templates use: buildings per owner and slot count, troops in eight
// facings, barriers, markers, effects, the battlefield, the line materials and the
// icons the screens put on their buttons.
// Every owner has its own hue and its own mark (neutral plain, player star, ai_a
// stripes, ai_b dots, ai_c chevron), so owners stay apart without colour vision.
class BattleArt final : public engine::SpriteArt {
public:
    bool PaintSprite(std::string_view name, engine::PaintCanvas& canvas) const override;
    bool PaintMaterial(std::string_view name, engine::PaintCanvas& tile) const override;

    // Every sprite name the art knows, and every material (for the art sheet and tests).
    static std::vector<std::string> SpriteNames();
    // Width over height the art is drawn for (most sprites are square).
    static float Aspect(std::string_view sprite);
    static std::vector<std::string> MaterialNames();
};
