// Battle frames drawn off-screen with the game's art, checked where it matters: each
// building shows its owner's colour, a laid line runs between its buildings.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "TestLevel.h"
#include "TestWorld.h"
#include "app/App.h"
#include "battle/ActorSystem.h"
#include "battle/GameManager.h"
#include "battle/LevelSystem.h"
#include "battle/LineController.h"
#include "battle/LineSystem.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Gestures.h"
#include "engine/OffscreenBackend.h"
#include "engine/Renderer.h"
#include "engine/UI.h"
#include "features/FlyChestAnimDialog.h"
#include "features/GameGuideManager.h"
#include "framework/Dialog.h"
#include "main/Screenshots.h"
#include "platform/PngFile.h"
#include "scenes/BattleArt.h"
#include "scenes/GameScenes.h"

namespace {

using engine::Vec2;

// Loads small levels into a test world, draws frames into memory and judges them by counting
// pixels of a given colour around chosen points. A battle test loads its level, lets the world
// advance, draws, then counts. The counts read the last drawn target, so a change in the world
// shows up only after another draw. Map points go through the main camera to become pixels, while
// guide and dialog parts go through their own canvas. The last test needs no world: it checks a
// plan of timed shots that are saved as PNG files.
struct Counts {
    int blue = 0, red = 0, green = 0, grey = 0;
};

class BattleFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameContent(tw.world());
        // The screen, the target and the view must all be 540 x 960: points are mapped with the
        // engine's screen but colours are read from the drawn target, so differing sizes would
        // sample the wrong places.
        tw.engine().screen() = {540, 960, 160};
        setup.targetWidth = 540;
        setup.targetHeight = 960;
        setup.view = {0, 0, 540, 960};
    }
    // Plays a level of (type, owner, x, y); computer buildings sleep.
    void Load(const std::vector<std::array<float, 4>>& actors) {
        std::vector<ActorSpec> specs;
        for (const auto& a : actors) {
            // Ids follow the order of the rows, starting at 1, so the first row is the one
            // Actor(1) finds.
            specs.push_back({static_cast<int>(specs.size()) + 1, static_cast<ActorType>(a[0]),
                             static_cast<ActorGroupType>(a[1]), 12, a[2], a[3]});
        }
        // The override has to be in place, and the level chosen, before the scene loads, as the
        // scene then starts on this level.
        tw.engine().resources().SetOverride("Level/1", LevelJson(1, specs));
        App::Instance().GetSystem<LevelSystem>().LevelID().SetValue(1);
        tw.world().LoadSceneNow("Game");
        tw.Step();
    }
    GameActor* Actor(int id) { return App::Instance().GetSystem<ActorSystem>().FindActorByID(id); }
    void Draw() { scene.Render(tw.world(), engine::Camera::Main(), backend, setup); }
    Vec2 Pixel(Vec2 world) {
        return engine::Camera::Main()->WorldToScreen({world.x, world.y, 0}, tw.engine().screen());
    }
    // Strongly coloured pixels in a box of `radius` map units round a point.
    Counts Around(Vec2 world, float radius) {
        const Vec2 c = Pixel(world);
        // The orthographic size is half the visible height, so 960 / (2 * size) is pixels per map
        // unit. With a size of 5 that is 96, and a radius of 0.3 becomes 28.8 pixels.
        const float r = radius * 960.f / (2 * engine::Camera::Main()->OrthographicSize());
        Counts n;
        for (int y = static_cast<int>(c.y - r); y <= static_cast<int>(c.y + r); ++y) {
            for (int x = static_cast<int>(c.x - r); x <= static_cast<int>(c.x + r); ++x) {
                const engine::Color k = backend.Target().ColorAt(x, y);
                // Each comparison adds 0 or 1. The margins keep pale and mixed tones out: (0.2,
                // 0.4, 0.9) counts as blue, (0.6, 0.7, 0.9) does not, as its blue leads red by no
                // more than 0.3.
                n.blue += k.b > k.r + 0.3f && k.b > k.g + 0.1f;
                n.red += k.r > k.b + 0.3f && k.r > k.g + 0.3f;
                n.green += k.g > k.r + 0.1f && k.g > k.b + 0.1f;
                const float hi = std::max({k.r, k.g, k.b}), lo = std::min({k.r, k.g, k.b});
                // Grey means channels nearly equal and of middling brightness, so white and
                // near-black are left out.
                n.grey += hi - lo < 0.08f && hi > 0.2f && hi < 0.6f;
            }
        }
        return n;
    }

    TestWorld tw;
    BattleArt art;
    // Members are built in the order declared, so the world and the art must stay above the
    // renderer that takes them.
    engine::SceneRenderer scene{&art, nullptr, tw.log()};
    engine::OffscreenBackend backend;
    engine::FrameSetup setup;
};

TEST_F(BattleFrameTest, BuildingsShowTheirOwnersColourAndALineJoinsThem) {
    Load({{0, 1, -1.5f, -2.5f}, {0, 2, 1.5f, 2.5f}});
    Draw();
    const Vec2 a{-1.5f, -2.5f}, b{1.5f, 2.5f};
    const Counts player = Around(a, 0.3f), enemy = Around(b, 0.3f),
                 between = Around((a + b) * 0.5f, 0.05f);
    EXPECT_GT(player.blue, 100);
    EXPECT_EQ(player.red, 0);
    EXPECT_GT(enemy.red, 100);
    EXPECT_EQ(enemy.blue, 0);
    EXPECT_EQ(between.blue, 0) << "no line yet: grass";
    EXPECT_GT(between.green, 0);
    EXPECT_TRUE(scene.UnknownSprites().empty());

    LineController::Instance()->CreateLineObj({Actor(1), Actor(2)});
    // The new line needs a step of the world and a second draw before it can be counted.
    tw.Step();
    Draw();
    for (float t : {0.25f, 0.5f, 0.75f}) {
        const Counts on = Around(Vec2::Lerp(a, b, t), 0.03f);
        EXPECT_GT(on.blue, 10) << "the player's line at " << t;
        EXPECT_EQ(on.red, 0);
    }
    // The offset is at right angles to the line: its direction is (3, 5), and 0.6 * 3 - 0.36 * 5 =
    // 0. The point therefore lies about 0.7 map units to the side of the middle.
    const Counts aside = Around((a + b) * 0.5f + Vec2{0.6f, -0.36f}, 0.03f);
    EXPECT_EQ(aside.blue, 0) << "beside the line is grass";
}

TEST_F(BattleFrameTest, TheDragLineShowsWhetherTheLineMayBeLaid) {
    // A tree stands between the player and the first target; the second is in the open.
    Load({{0, 1, 0, -3}, {20, 0, 0, 0}, {0, 0, 0, 3}, {0, 0, 2.2f, -0.5f}});
    struct Case {
        Vec2 to;
        bool valid;
    };
    // The blocked target comes first, while no line has been laid that could put blue near the
    // shared starting point.
    for (const Case& c : {Case{{0, 3}, false}, Case{{2.2f, -0.5f}, true}}) {
        engine::GestureQueue gestures;
        gestures.Drag({0, -3}, c.to);
        for (int frame = 0; frame < 10; ++frame) {  // press, then move all the way
            gestures.FeedFrame(tw.engine());
            tw.Step();
        }
        Draw();
        // Three tenths of the way lies on the dragged line but short of the tree: for the blocked
        // target that is (0, -1.2), with the tree at the origin.
        const Counts mid = Around(Vec2::Lerp({0, -3}, c.to, 0.3f), 0.04f);
        if (c.valid) {
            EXPECT_GT(mid.blue, 10) << "the player's own line look";
        } else {
            EXPECT_EQ(mid.blue, 0);
            EXPECT_GT(mid.grey, 10) << "the look of a line that may not be laid";
        }
        // The picture is taken in mid-drag. Playing the rest of the gesture lets the drag end
        // before the next case starts its own, and lets the valid line be laid for the count
        // below.
        while (gestures.Busy()) {
            gestures.FeedFrame(tw.engine());
            tw.Step();
        }
    }
    EXPECT_EQ(App::Instance().GetSystem<LineSystem>().AllLines().size(), 1u)
        << "only the open line was laid";
}

// Pixels in a box of screen pixels that pass a test.
template <class Test>
int CountIn(const engine::PaintCanvas& frame, Vec2 centre, float half, Test test) {
    // Both ends of the box are included, so a half size of 30 looks at about 61 x 61 = 3721
    // pixels.
    int n = 0;
    for (int y = static_cast<int>(centre.y - half); y <= static_cast<int>(centre.y + half); ++y) {
        for (int x = static_cast<int>(centre.x - half); x <= static_cast<int>(centre.x + half); ++x)
            n += test(frame.ColorAt(x, y));
    }
    return n;
}
// Near-white: even the weakest channel is above 0.75 and the spread is small. (0.9, 0.9, 0.8)
// passes, while (1, 1, 0.7) fails.
bool Light(engine::Color k) {
    return std::min({k.r, k.g, k.b}) > 0.75f &&
           std::max({k.r, k.g, k.b}) - std::min({k.r, k.g, k.b}) < 0.15f;
}
bool Dark(engine::Color k) {
    return std::max({k.r, k.g, k.b}) < 0.25f;
}
// Brown needs red over green over blue with a clear gap from red to blue. (0.6, 0.4, 0.2) passes;
// a grey fails, having no gap.
bool Wood(engine::Color k) {
    return k.r > 0.35f && k.r > k.g && k.g > k.b + 0.05f && k.r - k.b > 0.25f;
}

TEST_F(BattleFrameTest, LevelOnesHandSlidesBetweenTheBuildingsUnderItsHint) {
    Load({{0, 1, 0, -2.5f},
          {0, 0, 0, 1.5f}});  // level 1: the guide's first step points from camp 1 to camp 2
    GameGuideManager* guide = GameGuideManager::Instance();
    ASSERT_TRUE(guide->HandShowing());
    tw.RunFor(0.5);
    Draw();
    const engine::Canvas* canvas = guide->guideHand->GetCanvas();
    const Vec2 hand = canvas->CanvasToScreen(guide->guideHand->WorldRect().Center());
    const Vec2 a = Pixel({0, -2.5f}), b = Pixel({0, 1.5f});
    // Screen y grows downwards, so camp 2, higher on the map, has the smaller y.
    EXPECT_GT(hand.y, b.y);
    EXPECT_LT(hand.y, a.y) << "between the two camps half a second in";
    EXPECT_GT(CountIn(backend.Target(), hand, 30, Light), 300) << "the white glove";
    EXPECT_EQ(CountIn(backend.Target(), (Pixel({-2.2f, -0.5f})), 30, Light), 0)
        << "grass away from it";
    const Vec2 hint = canvas->CanvasToScreen(
        guide->guideDesPanel->GetComponent<engine::RectTransform>()->WorldRect().Center());
    EXPECT_LT(hint.y, b.y) << "the hint sits above the buildings";
    // The box holds about 41 x 41 = 1681 pixels, so more than a third must be dark.
    EXPECT_GT(CountIn(backend.Target(), hint, 20, Dark), 600) << "its dark bubble";
    EXPECT_TRUE(scene.UnknownSprites().empty());
}

TEST_F(BattleFrameTest, TheChestFliesAcrossTheTopOfTheBattle) {
    Load({{0, 1, 0, -2.5f}, {0, 0, 0, 1.5f}});
    auto* overlay = Veyloft::Dialog::DialogManager::Instance()->GetDialog<FlyChestAnimDialog>();
    overlay->Show(nullptr);
    tw.RunFor(1.05 + 7.5);  // its wait, then half way across
    ASSERT_TRUE(overlay->Flying());
    Draw();
    const Vec2 at = overlay->flyChestObj->GetCanvas()->CanvasToScreen(
        overlay->flyChestObj->WorldRect().Center());
    EXPECT_NEAR(at.x, 270, 20) << "half way across a 540 pixel screen";
    EXPECT_GT(CountIn(backend.Target(), at, 25, Wood), 300) << "the chest's oak";
    // The offset goes left and up from the chest's centre, since a negative y is higher on the
    // screen.
    EXPECT_GT(CountIn(backend.Target(), at + Vec2{-30, -25}, 12, Light), 30) << "a wing";
    EXPECT_TRUE(scene.UnknownSprites().empty());
}

TEST(ScreenshotPlanTest, ShotsAreTakenOnceWhenTheirTimeComesAndMissedOnesAreReported) {
    TempDir dir;
    ScreenshotPlan plan(
        {{1.0, dir.Path() + "/a.png"}, {2.5, dir.Path() + "/b.png"}, {9, dir.Path() + "/c.png"}});
    engine::PaintCanvas frame(4, 4);
    frame.Clear({1, 0, 0, 1});
    std::string error;
    EXPECT_FALSE(plan.Due(0.99));
    // A shot falls due at its exact time, not only after it.
    EXPECT_TRUE(plan.Due(1.0));
    EXPECT_TRUE(plan.Save(1.0, frame, error)) << error;
    EXPECT_FALSE(plan.Due(2.0)) << "taken once";
    // The second shot was planned for 2.5 and is still saved at 3.0, which leaves only the one at
    // 9 missed.
    EXPECT_TRUE(plan.Save(3.0, frame, error));
    EXPECT_TRUE(platform::LoadPng(dir.Path() + "/a.png"));
    EXPECT_TRUE(platform::LoadPng(dir.Path() + "/b.png"));
    ASSERT_EQ(plan.Missed().size(), 1u);
    EXPECT_EQ(plan.Missed()[0].at, 9);
}

}  // namespace
