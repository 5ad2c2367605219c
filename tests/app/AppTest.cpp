/*
 * Tests the pieces the game is started from: the group that owns the systems, the record of scene
 * changes, the component singleton and the App root that ties systems and models together. Each
 * test makes its TestWorld first, since the code under test logs to that engine and lives in its
 * scenes. The small systems and the manager defined here count or log their own life-cycle calls,
 * which is how the tests see what was started, what was ended and in which order.
 */
#include "app/App.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWorld.h"
#include "framework/ComponentSingleton.h"

namespace {

// The counters live in the test and are reached by pointer, because the group owns the systems and
// the counts must still be readable after it has destroyed one.
struct CountingSystem : VeySystem {
    int* inits;
    int* destroys;
    CountingSystem(int* i, int* d) : inits(i), destroys(d) {}
    void Init() override { ++*inits; }
    void Destroy() override { ++*destroys; }
};

TEST(SystemGroupTest, RegistersOncePerTypeAndUnregistersQuietly) {
    TestWorld tw;
    SystemGroup group;
    int inits = 0, destroys = 0;
    group.RegisterSystem(std::make_unique<CountingSystem>(&inits, &destroys));
    auto* first = &group.GetSystem<CountingSystem>();
    // A second system of a registered type is refused with an error line; the first object stays
    // the one that is found.
    group.RegisterSystem(std::make_unique<CountingSystem>(&inits, &destroys));
    EXPECT_EQ(inits, 1) << "the second system is not initialised";
    EXPECT_EQ(&group.GetSystem<CountingSystem>(), first);
    EXPECT_TRUE(tw.Logged(engine::LogType::Error, "System already registered: CountingSystem"));

    // Removing a type that was never registered must add no line at all, so the line count is
    // compared instead of searching for one message.
    const auto lines = tw.log().Lines().size();
    struct Other : VeySystem {
        void Init() override {}
        void Destroy() override {}
    };
    group.UnregisterSystem<Other>();
    EXPECT_EQ(tw.log().Lines().size(), lines);
    group.UnregisterSystem<CountingSystem>();
    EXPECT_EQ(destroys, 1);
    // A missing system is reported by an exception and not by a null, since GetSystem returns a
    // reference.
    EXPECT_THROW(group.GetSystem<CountingSystem>(), std::out_of_range);
}

// Each N makes a type of its own, which gives the group several distinct systems without writing
// each one out.
template <int N>
struct NumberedSystem : VeySystem {
    void Init() override {}
    void Destroy() override {}
};

TEST(SystemGroupTest, UnregisteringOneLeavesTheOthersFoundAndTheTypeFreeAgain) {
    TestWorld tw;
    SystemGroup group;
    group.RegisterSystem(std::make_unique<NumberedSystem<1>>());
    group.RegisterSystem(std::make_unique<NumberedSystem<2>>());
    group.RegisterSystem(std::make_unique<NumberedSystem<3>>());
    // Kept from before the removal of the middle system: the one registered after it must still be
    // found as the same object, which a lookup by stale position would fail.
    auto* third = &group.GetSystem<NumberedSystem<3>>();
    group.UnregisterSystem<NumberedSystem<2>>();
    EXPECT_THROW(group.GetSystem<NumberedSystem<2>>(), std::out_of_range);
    EXPECT_FALSE(group.HasSystem<NumberedSystem<2>>());
    EXPECT_EQ(&group.GetSystem<NumberedSystem<3>>(), third);
    EXPECT_TRUE(group.HasSystem<NumberedSystem<1>>());

    auto again = std::make_unique<NumberedSystem<2>>();
    // Read before the move hands the object to the group, so the lookup can be compared with it
    // afterwards.
    auto* raw = again.get();
    group.RegisterSystem(std::move(again));
    EXPECT_EQ(&group.GetSystem<NumberedSystem<2>>(), raw);
    // Systems 1 and 3 plus the new 2: the removed one no longer counts.
    EXPECT_EQ(group.Count(), 3u);
}

TEST(SceneManagerTest, RecordsPreviousSceneOnLoad) {
    TestWorld tw;
    tw.world().RegisterScene("Game", [](engine::World&) {});
    // Names the scene the record starts from, so the load below moves "Loading" to the previous
    // scene, which was empty until then.
    SceneManager record("Loading");
    EXPECT_EQ(SceneManager::PreviousScene(), "");
    SceneManager::LoadScene("Game");
    EXPECT_EQ(SceneManager::CurrentScene(), "Game");
    EXPECT_EQ(SceneManager::PreviousScene(), "Loading");
    EXPECT_FALSE(SceneManager::IsHomeScene());
    // The record already shows "Game" right after LoadScene; the world's own active scene is
    // checked after a frame has run.
    tw.Step();
    EXPECT_EQ(tw.world().ActiveSceneName(), "Game");
}

class Manager : public Tessel::ComponentSingleton<Manager> {
public:
    // Counts the wake-ups of this one component, which tells the chosen instance from one that
    // merely exists.
    int awakes = 0;
    void HandleAwake() override { ++awakes; }
};

TEST(ComponentSingletonTest, FirstComponentWinsAndDestroyedReadsAsNotInited) {
    TestWorld tw;
    auto* a = tw.world().CreateGameObject("a")->AddComponent<Manager>();
    auto* b = tw.world().CreateGameObject("b")->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), a);
    EXPECT_EQ(a->awakes, 1);
    EXPECT_EQ(b->awakes, 0);

    tw.world().Destroy(&a->gameObject());
    // The destruction is given a frame to take effect before the singleton is asked again.
    tw.Step();
    EXPECT_FALSE(Manager::IsInited());
    // b has existed all along but was passed over; only becoming the instance wakes it, so its
    // count goes from 0 to 1 here.
    EXPECT_EQ(Manager::Instance(), b) << "the next access searches the scene again";
    EXPECT_EQ(b->awakes, 1);

    tw.world().Destroy(&b->gameObject());
    tw.Step();
    // With both components gone, asking for the instance creates a stand-by object and warns about
    // it.
    Manager* temp = Manager::Instance();
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->gameObject().Name(), "Temp Instance of Manager");
    EXPECT_TRUE(
        tw.Logged(engine::LogType::Warning, "No instance of Manager, a temporary one is created."));

    // Once the engine has shut down, asking must give null instead of creating another temporary
    // object.
    tw.engine().Shutdown();
    EXPECT_TRUE(Manager::IsQuiting);
    EXPECT_EQ(Manager::Instance(), nullptr);
}

TEST(AppTest, RootBuildsOnceAndLogsItsStart) {
    TestWorld tw;
    EXPECT_FALSE(App::HasInstance());
    App& app = App::Instance();
    EXPECT_EQ(&App::Instance(), &app);
    EXPECT_FALSE(app.IsBasicComponentLoaded());
    EXPECT_EQ(tw.engine().time().targetFrameRate(), 60);
    EXPECT_TRUE(tw.Logged(engine::LogType::Log, "App instantiate. seed:0,version:"));
    EXPECT_TRUE(tw.Logged(engine::LogType::Log, ",day:0"));
    // Written through the first root and read through the second: the value has to pass through
    // the store, which both roots share in this TestWorld.
    app.CurrencyModel().Coin.SetValue(30);
    app.Dispose();
    EXPECT_FALSE(App::HasInstance());
    EXPECT_TRUE(tw.Logged(engine::LogType::Log, "App destory."));
    EXPECT_EQ(App::Instance().CurrencyModel().Coin.Value(), 30)
        << "a new root reads the stored coins";
}

template <int N>
struct OrderedSystem : VeySystem {
    // Init writes through this pointer, so the configure step has to run before Init.
    std::vector<std::string>* log = nullptr;  // set by the entry's configure step
    void Init() override { log->push_back("init " + std::to_string(N)); }
    void Destroy() override { log->push_back("destroy " + std::to_string(N)); }
};

TEST(AppTest, RegistersTheHandedSystemsInOrderAndUnloadsThemInTheSameOrder) {
    TestWorld tw;
    std::vector<std::string> log;
    auto hook = [&log](auto& system) { system.log = &log; };
    GameSystemEntry stays = GameSystemEntry::Of<OrderedSystem<3>>(hook);
    // An entry without this step is skipped when the root is disposed, so "destroy 3" is missing
    // from the log below.
    stays.unregisterSystem = nullptr;
    // The order 2, 1, 3 is deliberately not sorted, so a group that ordered its systems by number
    // would fail.
    App::SetGameSystems({GameSystemEntry::Of<OrderedSystem<2>>(hook),
                         GameSystemEntry::Of<OrderedSystem<1>>(hook), stays});
    App& app = App::Instance();
    EXPECT_EQ(log, (std::vector<std::string>{"init 2", "init 1", "init 3"}));
    EXPECT_EQ(app.SystemGroup().Count(), 3u);
    EXPECT_TRUE(app.SystemGroup().HasSystem<OrderedSystem<1>>());

    App::SetGameSystems({});  // a later list is not this root's
    // Drops the init lines, leaving only what Dispose adds for the comparison.
    log.clear();
    app.Dispose();
    EXPECT_EQ(log, (std::vector<std::string>{"destroy 2", "destroy 1"}))
        << "the same order, not reversed; one stays";
}

}  // namespace
