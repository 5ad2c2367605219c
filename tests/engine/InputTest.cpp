/*
 * Drives a whole TestWorld with simulated drags and presses and reads back which pointer handlers
 * ran and in what order. The handlers append to a log owned by the test, so one comparison covers
 * both the receiver and the sequence. The last test leaves events aside and checks the camera's
 * conversions between screen pixels and world units.
 */
#include "engine/Input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/Camera.h"
#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/Gestures.h"

namespace {

// Records its pointer events as "tag.event". The handlers use log without a check, so it has to be
// set before the first event can arrive.
struct Target : engine::Component,
                engine::IPointerDownHandler,
                engine::IPointerUpHandler,
                engine::IPointerEnterHandler,
                engine::IPointerExitHandler {
    std::string tag;
    std::vector<std::string>* log = nullptr;
    void OnPointerDown(const engine::PointerEventData&) override { log->push_back(tag + ".down"); }
    void OnPointerUp(const engine::PointerEventData&) override { log->push_back(tag + ".up"); }
    void OnPointerEnter(const engine::PointerEventData&) override {
        log->push_back(tag + ".enter");
    }
    void OnPointerExit(const engine::PointerEventData&) override { log->push_back(tag + ".exit"); }
};

TEST(InputTest, PointerEventsGoToTheTopmostShapeAndTheReleaseToWhereThePressBegan) {
    std::vector<std::string> log;
    TestWorld tw;
    auto& w = tw.world();
    w.CreateGameObject("cam")->AddComponent<engine::Camera>();
    auto make = [&](const char* tag, engine::Vec3 pos) {
        // Made inactive, so that the tag and the log are in place before the object takes part.
        auto* go = w.CreateGameObject(tag, nullptr, false);
        go->transform().SetPosition(pos);
        go->AddComponent<engine::BoxCollider2D>(engine::Vec2{1, 1});
        auto* t = go->AddComponent<Target>();
        t->tag = tag;
        t->log = &log;
        go->SetActive(true);
        return t;
    };
    make("back", {0, 0, 1});
    // Spans x from -0.3 to 0.7 while "back" spans -0.5 to 0.5: a press at 0.1 hits both, and the
    // depth decides.
    make("front", {0.2f, 0, 0});  // nearer the camera, overlapping "back"
    make("other", {3, 0, 0});
    auto* ground = w.CreateGameObject("ground")->AddComponent<Target>();
    ground->tag = "ground";
    ground->log = &log;
    // The ground has no collider; it hears the presses that hit no shape.
    tw.engine().eventSystem().SetGround(ground);

    tw.Drag({0.1f, 0}, {3, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"front.enter", "front.down", "front.exit",
                                             "other.enter", "front.up"}));
    log.clear();
    // The pointer was left over "other" by the first drag, so its exit comes before the ground's
    // press.
    tw.Drag({-2, 2}, {-2, 3});
    EXPECT_EQ(log, (std::vector<std::string>{"other.exit", "ground.down", "ground.up"}));

    // A press and release between two frames still count, one frame each.
    auto& input = tw.engine().input();
    input.SetPointerDown(true);
    input.SetPointerDown(false);
    tw.Step();
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    tw.Step();
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    EXPECT_FALSE(input.GetMouseButton(0));
}

// A press handler that adds components to its own object moves the component list
// under the loop that delivers the press: the components after it must still hear it.
struct Grower : engine::Component, engine::IPointerDownHandler {
    int* downs = nullptr;
    void OnPointerDown(const engine::PointerEventData&) override {
        ++*downs;
        for (int i = 0; i < 40; ++i) gameObject().AddComponent<engine::Component>();
    }
};

TEST(InputTest, AHandlerThatAddsComponentsLetsTheOthersOnItsObjectHearThePress) {
    std::vector<std::string> log;
    int downs = 0;
    TestWorld tw;
    auto& w = tw.world();
    w.CreateGameObject("cam")->AddComponent<engine::Camera>();
    auto* go = w.CreateGameObject("shape", nullptr, false);
    go->AddComponent<engine::BoxCollider2D>(engine::Vec2{1, 1});
    // Added ahead of the Target, so the Target stands behind the point where the list grows during
    // delivery.
    go->AddComponent<Grower>()->downs = &downs;
    auto* after = go->AddComponent<Target>();
    after->tag = "after";
    after->log = &log;
    go->SetActive(true);
    // Both ends lie inside the unit box, hence no exit in the log.
    tw.Drag({0, 0}, {0.05f, 0});
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"after.enter", "after.down", "after.up"}));
}

TEST(InputTest, ScreenAndWorldConvertThroughTheCamera) {
    TestWorld tw;
    auto* go = tw.world().CreateGameObject("cam");
    go->transform().SetPosition({1, 2, 0});
    auto* cam = go->AddComponent<engine::Camera>();
    cam->SetOrthographicSize(5);
    // An orthographic size of 5 is half the visible height: 2000 pixels show 10 units, so 1000
    // pixels show 5. The middle of the screen is the camera's position, and pixel (0, 0) is the
    // top left, 2.5 to the left and 5 up.
    const engine::Screen screen{1000, 2000, 160};
    EXPECT_EQ(cam->ScreenToWorld({500, 1000}, screen), (engine::Vec2{1, 2}));
    EXPECT_EQ(cam->ScreenToWorld({0, 0}, screen), (engine::Vec2{1 - 2.5f, 2 + 5}));
    const engine::Vec2 back = cam->WorldToScreen({3, -1, 0}, screen);
    EXPECT_EQ(cam->ScreenToWorld(back, screen), (engine::Vec2{3, -1}));
}

}  // namespace
