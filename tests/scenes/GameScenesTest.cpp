// The scene content as the program registers it: the persistent basic object, the
// job manager on it, and dialogs released after entering the game.
#include "scenes/GameScenes.h"

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "app/App.h"
#include "app/BasicComponent.h"
#include "battle/ActorTypes.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "framework/Dialog.h"
#include "framework/JobManager.h"

namespace {

TEST(BasicCheckTest, InstantiatesThePersistentObjectOnceAcrossSceneLoads) {
    TestWorld world({.useSourceAssets = false});
    RegisterGameContent(world.world());
    ASSERT_TRUE(world.world().LoadSceneNow("Loading"));
    world.Step();
    auto first = world.world().FindObjectsOfType<BasicComponent>();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(App::Instance().IsBasicComponentLoaded());

    world.world().LoadScene("Loading");
    world.Step();
    world.Step();
    auto after = world.world().FindObjectsOfType<BasicComponent>();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0], first[0]);
    EXPECT_TRUE(after[0]->gameObject().IsPersistent());
    EXPECT_NE(world.world().FindObjectOfType<BasicCheck>(), nullptr)
        << "the scene itself was rebuilt";
}

TEST(JobTest, BasicComponentHostsTheJobManager) {
    TestWorld w;
    w.Step();
    RegisterGameContent(w.world());
    engine::GameObject* basic = w.world().Instantiate("BasicComponent");
    ASSERT_NE(basic, nullptr);
    EXPECT_EQ(JobManager::Instance(), basic->GetComponent<JobManager>());
    EXPECT_FALSE(w.Logged(engine::LogType::Warning, "temporary"));
}

struct NoticeDialog : Veyloft::Dialog::Dialog {};

TEST(AppTest, EveryEnterGameClearsClosedDialogsOneAndAHalfSecondsLater) {
    TestWorld tw;
    RegisterGameContent(tw.world());
    tw.world().RegisterTemplate("Dialogs/NoticeDialog",
                                [](engine::GameObject& r) { r.AddComponent<NoticeDialog>(); });
    tw.world().LoadSceneNow("Loading");
    tw.Step();
    auto* dialogs = Veyloft::Dialog::DialogManager::Instance();
    ASSERT_TRUE(dialogs->gameObject().IsPersistent());
    dialogs->GetDialog<NoticeDialog>();
    App::Instance().EnterGame();  // t = 0
    tw.RunFor(1.0);
    App::Instance().EnterGame();  // t = 1
    tw.RunFor(0.4);
    EXPECT_TRUE(dialogs->ContainDialog("NoticeDialog"));
    tw.RunFor(0.2);  // the first task ran at 1.5 s
    EXPECT_FALSE(dialogs->ContainDialog("NoticeDialog"));
    dialogs->GetDialog<NoticeDialog>();
    tw.RunFor(1.0);  // the second task runs at 2.5 s
    EXPECT_FALSE(dialogs->ContainDialog("NoticeDialog"));
    EXPECT_EQ(tw.world().ActiveSceneName(), "Game");
}

}  // namespace

// Each barrier type that level files may name is built from a template of that name.
TEST(GameScenesTest, EveryBarrierTypeHasItsTemplate) {
    TestWorld tw;
    RegisterGameContent(tw.world());
    for (const auto& [type, name] : ActorTypeNames) {
        EXPECT_EQ(tw.world().HasTemplate(std::string("Actors/") + name), IsBarrierType(type))
            << name;
    }
}
