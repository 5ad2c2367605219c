// The battle's art: every name the game draws has a picture, owners differ by their
// mark and not only by hue, and slot counts and facings each have their own look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "TestWorld.h"
#include "app/App.h"
#include "battle/ActorConfig.h"
#include "battle/GameManager.h"
#include "battle/LevelSystem.h"
#include "battle/LineController.h"
#include "battle/LineRender.h"
#include "engine/FileIO.h"
#include "engine/Renderers.h"
#include "scenes/BattleArt.h"
#include "scenes/GameScenes.h"

namespace {

// Paints pictures by name into off-screen canvases and judges them by measuring pixels, with no
// stored images to compare against. Names come from the actor configuration, from a loaded scene
// and from patterns filled with the owners below; the art sheet's own list is checked against them
// in both directions. Three measures do the judging: the share of visible pixels, the mean colour
// difference, and the difference in line art with hue left out. Comparisons walk two canvases by
// one index, so both must have the same size.
const char* const OwnerNames[] = {"neutral", "player", "ai_a", "ai_b", "ai_c"};

// A name without a picture fails the test but still returns the canvas, so the caller's
// comparisons go on and report too.
engine::PaintCanvas Paint(const std::string& name, int size = 96) {
    engine::PaintCanvas c(size, size);
    EXPECT_TRUE(BattleArt().PaintSprite(name, c)) << name;
    return c;
}

double VisibleShare(const engine::PaintCanvas& c) {
    int n = 0;
    // A pixel counts once its alpha is above 128, so faint edges and soft shadows add nothing. The
    // canvas must have at least one pixel.
    for (const auto& p : c.Pixels()) n += p.a > 128;
    return static_cast<double>(n) / static_cast<double>(c.Pixels().size());
}

double MeanDifference(const engine::PaintCanvas& a, const engine::PaintCanvas& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.Pixels().size(); ++i) {
        const auto p = a.Pixels()[i], q = b.Pixels()[i];
        sum +=
            std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) + std::abs(p.a - q.a);
    }
    // Dividing by 4 gives the mean per channel: if every pixel differs by 12 in red alone, the
    // result is 3.
    return sum / static_cast<double>(a.Pixels().size()) / 4.0;
}

// Pixels where two pictures differ in line art: covered or not, and outline or not.
// Outlines are drawn in one dark, nearly grey ink for every owner, so this is what
// differs whatever the hues.
int OutlineDifference(const engine::PaintCanvas& a, const engine::PaintCanvas& b) {
    // Sorts a pixel into 0 for uncovered, 1 for covered and 2 for ink. The index is turned back
    // into a position row by row: in a canvas 96 wide, index 200 is x 8, y 2.
    auto art = [](const engine::PaintCanvas& c, std::size_t i) {
        const engine::Pixel p = c.Pixels()[i];
        if (p.a <= 128) return 0;
        const engine::Color s =
            c.ColorAt(static_cast<int>(i % static_cast<std::size_t>(c.Width())),
                      static_cast<int>(i / static_cast<std::size_t>(c.Width())));
        const float hi = std::max({s.r, s.g, s.b}), lo = std::min({s.r, s.g, s.b});
        // Ink must be both dark and nearly grey. A colour of 0.2, 0.2, 0.25 is ink, while 0.05,
        // 0.1, 0.28 is dark but has a spread of 0.23, so it counts as fill.
        const bool ink = hi < 0.3f && hi - lo < 0.1f;
        return ink ? 2 : 1;
    };
    int differ = 0;
    for (std::size_t i = 0; i < a.Pixels().size(); ++i) differ += art(a, i) != art(b, i);
    return differ;
}

TEST(BattleArtTest, EveryNameTheGameDrawsHasAPicture) {
    TestWorld tw;
    RegisterGameContent(tw.world());
    std::set<std::string> names;
    const ActorConfig& config = ActorConfig::Instance();
    for (const auto& b : config.actorBuildingDatas) {
        for (const auto& s : b.actorBuildingSpriteDatas)
            names.insert(s.sprites.begin(), s.sprites.end());
    }
    for (const auto& c : config.actorChildSpriteDatas) {
        for (const auto* list :
             {&c.spriteBackLefts, &c.spriteBackRights, &c.spriteFaceLefts, &c.spriteFaceRights,
              &c.spriteUps, &c.spriteDowns, &c.spriteLefts, &c.spriteRights})
            names.insert(list->begin(), list->end());
    }
    // Everything the scene and its templates draw, with a level of every actor type.
    const auto text =
        engine::ReadWholeFile(std::string(LINEHOLDS_FIXTURES) + "/levels/Showcase.json");
    ASSERT_TRUE(text);
    // The override and the level number must be in place before the scene loads, as the scene
    // builds its level from them.
    tw.engine().resources().SetOverride("Level/1", *text);
    App::Instance().GetSystem<LevelSystem>().LevelID().SetValue(1);
    tw.world().LoadSceneNow("Game");
    tw.RunFor(0.5);
    // The true argument takes in inactive objects too; the hidden names checked below depend on
    // it.
    for (auto* r : tw.world().FindObjectsOfType<engine::SpriteRenderer>(true)) {
        // A renderer with no sprite set has no name to look up.
        if (!r->Sprite().empty()) names.insert(r->Sprite());
    }
    // Pooled effects and the frost wait inactive until a prop or a capture shows them.
    for (const char* hidden : {"frost_low", "frost_high", "effect_fireball", "effect_hit",
                               "effect_levelup", "effect_win"})
        EXPECT_EQ(names.count(hidden), 1u) << hidden;
    // A floor on the count, so that the loops below cannot pass merely because few names were
    // gathered.
    EXPECT_GT(names.size(), 120u);
    const BattleArt art;
    const std::vector<std::string> sheet = BattleArt::SpriteNames();
    const std::set<std::string> onSheet(sheet.begin(), sheet.end());
    // The set drops repeats, so it is smaller than the list if a name was entered twice.
    EXPECT_EQ(onSheet.size(), sheet.size()) << "a name listed twice on the art sheet";
    for (const std::string& name : names) {
        engine::PaintCanvas c(48, 48);
        EXPECT_TRUE(art.PaintSprite(name, c)) << name;
        // Of the 2304 pixels in a 48 by 48 canvas, at least 70 must be visible, so a picture that
        // is accepted but left blank fails.
        EXPECT_GT(VisibleShare(c), 0.03) << name;
        EXPECT_EQ(onSheet.count(name), 1u)
            << name << " is drawn in the battle but missing from the art sheet";
    }
    // The other direction: a name on the sheet must have a picture even if nothing gathered above
    // draws it.
    for (const std::string& name : sheet) {
        engine::PaintCanvas c(48, 48);
        EXPECT_TRUE(art.PaintSprite(name, c)) << name << " is on the art sheet but has no picture";
    }
    // Stops the test here if there is no controller, because the loop reads through its instance.
    ASSERT_TRUE(LineController::IsInited());
    const std::vector<std::string> materials = BattleArt::MaterialNames();
    for (const auto& m : LineController::Instance()->lineRender->lineMaterialDatas) {
        engine::PaintCanvas tile(20, 20);
        EXPECT_TRUE(art.PaintMaterial(m.material, tile)) << m.material;
        // A line tile must be far fuller than a sprite: more than 160 of its 400 pixels.
        EXPECT_GT(VisibleShare(tile), 0.4) << m.material;
        EXPECT_NE(std::find(materials.begin(), materials.end(), m.material), materials.end())
            << m.material << " missing from the sheet";
    }
    // Near misses that must be refused: a slot count above three, an unknown owner, facing and
    // tree, and a prefix with nothing after it.
    for (const char* unknown : {"camp_player_4", "camp_nobody_1", "troop_camp_player_sideways",
                                "barrier_tree_four", "tank_"}) {
        engine::PaintCanvas c(16, 16);
        EXPECT_FALSE(art.PaintSprite(unknown, c)) << unknown;
    }
    engine::PaintCanvas tile(20, 20);
    EXPECT_FALSE(art.PaintMaterial("line_neutral", tile)) << "nobody lays neutral lines";
}

TEST(BattleArtTest, OwnersDifferInOutlineNotOnlyInHue) {
    // Control: the measure does not see a change of hue.
    engine::PaintCanvas turned = Paint("camp_player_2");
    // Moves each colour channel to another place and keeps alpha. The largest and smallest channel
    // stay the same, so ink remains ink and the measure should find almost nothing.
    for (auto& p : turned.Pixels()) p = {p.g, p.b, p.r, p.a};
    EXPECT_LT(OutlineDifference(Paint("camp_player_2"), turned), 10);
    std::vector<std::string> kinds;
    for (const char* k : {"camp_", "tank_", "tower_"}) {
        // The percent sign holds the owner's place, giving patterns such as camp_%_1.
        for (int n = 1; n <= 3; ++n) kinds.push_back(std::string(k) + "%_" + std::to_string(n));
    }
    kinds.push_back("troop_camp_%_down");
    kinds.push_back("troop_tank_%_up");
    for (const std::string& pattern : kinds) {
        std::vector<engine::PaintCanvas> looks;
        std::vector<std::string> names;
        for (const char* owner : OwnerNames) {
            std::string name = pattern;
            // With the owner ai_a, camp_%_2 becomes camp_ai_a_2.
            name.replace(name.find('%'), 1, owner);
            // Neutral owners are left out for troops, so those patterns compare four looks in six
            // pairs; the building patterns compare five looks in ten.
            if (name.starts_with("troop_") && std::string(owner) == "neutral") continue;
            names.push_back(name);
            looks.push_back(Paint(name));
        }
        for (std::size_t i = 0; i < looks.size(); ++i) {
            // More than 40 of the 9216 pixels must change between uncovered, fill and ink, four
            // times what the hue control is allowed.
            for (std::size_t j = i + 1; j < looks.size(); ++j)
                EXPECT_GT(OutlineDifference(looks[i], looks[j]), 40)
                    << names[i] << " vs " << names[j];
        }
    }
}

TEST(BattleArtTest, SlotCountsFacingsAndShadowsEachHaveTheirOwnLook) {
    std::vector<std::vector<std::string>> groups;
    // The owner is held fixed here, so only the slot count can make the pictures differ.
    for (const char* kind : {"camp", "tank", "tower"}) {
        groups.push_back({std::string(kind) + "_ai_b_1", std::string(kind) + "_ai_b_2",
                          std::string(kind) + "_ai_b_3"});
    }
    for (const char* kind : {"camp", "tank"}) {
        std::vector<std::string> g;
        // Eight facings make 28 pairs, so mirrored ones such as left and right are compared as
        // well.
        for (const char* f :
             {"up", "back_right", "right", "face_right", "down", "face_left", "left", "back_left"})
            g.push_back(std::string("troop_") + kind + "_player_" + f);
        groups.push_back(g);
    }
    // These groups hold just a barrier and its shadow; the trees are compared with one another in
    // a group of their own.
    for (const char* b : {"tree_one", "tree_two", "tree_three", "stone"})
        groups.push_back({std::string("barrier_") + b, std::string("barrier_") + b + "_shadow"});
    groups.push_back({"barrier_tree_one", "barrier_tree_two", "barrier_tree_three"});
    for (const auto& g : groups) {
        for (std::size_t i = 0; i < g.size(); ++i) {
            for (std::size_t j = i + 1; j < g.size(); ++j)
                EXPECT_GT(MeanDifference(Paint(g[i]), Paint(g[j])), 3.0) << g[i] << " vs " << g[j];
        }
    }
    // Painting is repeatable: the same name gives the same pixels.
    const engine::PaintCanvas a = Paint("battlefield", 120), b = Paint("battlefield", 120);
    EXPECT_TRUE(std::equal(a.Pixels().begin(), a.Pixels().end(), b.Pixels().begin()));
}

TEST(BattleArtTest, IconsSitCentredOnAClearGroundAndKeepTheirColours) {
    // What most of the icon's opaque middle looks like (straight colour).
    enum class Look { Light, Gold, Warm, Ice, Dark, Wood };
    // Tests one straight colour, with channels from 0 to 1, against the look expected of the icon.
    auto looks = [](Look look, engine::Color c) {
        const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
        switch (look) {
            case Look::Light:
                return lo > 0.6f && hi - lo < 0.2f;
            case Look::Gold:
                // Red must lead green and blue must stay low: 1, 0.8, 0.2 passes, while a pure
                // yellow of 1, 1, 0.2 fails on green.
                return c.r > 0.8f && c.g > 0.5f && c.g < 0.95f && c.b < 0.5f && c.r > c.g;
            case Look::Warm:
                return c.r > 0.9f && c.b < 0.55f && c.g > 0.35f;
            case Look::Ice:
                // Blue may fall short of green by up to 0.05, so a pale cyan still passes.
                return c.b > 0.75f && c.b >= c.r && c.b >= c.g - 0.05f;
            case Look::Dark:
                return hi < 0.4f;
            // Oak and its gold bands: warm, red over green over blue.
            case Look::Wood:
                return c.r > 0.3f && c.r >= c.g && c.g > c.b && c.r - c.b > 0.2f;
        }
        return false;
    };
    const std::pair<const char*, Look> icons[] = {
        {"icon_coin", Look::Gold},       {"icon_settings", Look::Light},
        {"icon_restart", Look::Light},   {"icon_lock", Look::Light},
        {"icon_prop_bomb", Look::Dark},  {"icon_prop_intensify", Look::Warm},
        {"icon_prop_frozen", Look::Ice}, {"guide_hand", Look::Light},
        {"icon_video", Look::Light},     {"icon_star", Look::Gold},
        {"icon_chest", Look::Wood},      {"icon_chest_open", Look::Wood},
        {"fly_chest", Look::Wood},
    };
    const std::vector<std::string> listed = BattleArt::SpriteNames();
    for (const auto& [name, look] : icons) {
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end())
            << name << " missing from the art sheet";
        // Buttons come in every shape: the icon fits the shorter side, centred.
        for (auto [w, h] : {std::pair{48, 48}, std::pair{160, 96}, std::pair{96, 160}}) {
            engine::PaintCanvas c(w, h);
            ASSERT_TRUE(BattleArt().PaintSprite(name, c)) << name;
            const std::string at =
                std::string(name) + " " + std::to_string(w) + "x" + std::to_string(h);
            EXPECT_GT(VisibleShare(c), 0.1) << at;
            // The corners must be almost fully transparent, so an icon painted on a filled
            // background fails.
            for (auto [x, y] : {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1},
                                std::pair{w - 1, h - 1}})
                EXPECT_LT(c.At(x, y).a, 8) << at << " corner " << x << "," << y;
            const float s = static_cast<float>(std::min(w, h));
            // The box starts inside out, so the first opaque pixel sets all four sides.
            int x0 = w, x1 = -1, y0 = h, y1 = -1, middle = 0, likeIt = 0;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    // Only nearly opaque pixels count, so a soft shadow or glow neither widens the
                    // box nor votes on the colour.
                    if (c.At(x, y).a <= 200) continue;
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y),
                    y1 = std::max(y1, y);
                    // Measures from the pixel's centre: in a canvas 48 wide, x 24 lies 0.5 right
                    // of the middle.
                    const float dx = static_cast<float>(x) + 0.5f - static_cast<float>(w) / 2;
                    const float dy = static_cast<float>(y) + 0.5f - static_cast<float>(h) / 2;
                    // Keeps a central square for the colour vote. With a shorter side of 48 the
                    // reach is 10.56 each way, which leaves columns 13 to 34.
                    if (std::abs(dx) > s * 0.22f || std::abs(dy) > s * 0.22f) continue;
                    ++middle;
                    likeIt += looks(look, c.ColorAt(x, y));
                }
            }
            // Also keeps the division below from having a zero divisor.
            ASSERT_GT(middle, 0) << at << ": nothing opaque near the centre";
            EXPECT_GT(static_cast<double>(likeIt) / middle, 0.5)
                << at << ": the middle has the wrong colour";
            // Not stretched to the longer side, and not shoved off centre.
            EXPECT_LE(static_cast<float>(std::max(x1 - x0, y1 - y0)), s * 0.98f) << at;
            EXPECT_GE(static_cast<float>(std::max(x1 - x0, y1 - y0)), s * 0.6f) << at;
            // x1 is the last column inside the box, so 1 is added to reach its outer edge: columns
            // 10 to 37 have their middle at 24.
            EXPECT_NEAR(static_cast<float>(x0 + x1 + 1) / 2, static_cast<float>(w) / 2, s * 0.1f)
                << at;
            EXPECT_NEAR(static_cast<float>(y0 + y1 + 1) / 2, static_cast<float>(h) / 2, s * 0.1f)
                << at;
        }
    }
}
}  // namespace
