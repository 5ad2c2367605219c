/*
 * Exercises a pool manager inside a small test world. The fixture registers a template for the
 * "Spark" pool and puts the manager on a "Pools" object; the tests then take copies out through
 * the manager and give them back, checking each copy's active state, its parent, the recycler's
 * list and the log. Timed returns are driven by advancing the world's clock with RunFor. The
 * sizing test at the end uses no fixture and builds a new world for each case, so growth counts
 * start from nothing.
 */
#include "framework/PoolManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "TestWorld.h"
#include "engine/World.h"
#include "framework/PoolAbstractObject.h"

namespace {

// The class name has to match the pool name "Spark", because Create<Spark>() and Free<Spark>() are
// given no pool name.
class Spark : public PoolAbstractObject {};

// A manager with a "Spark" pool of two copies, as a scene would set it up.
class PoolManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.world().RegisterTemplate("Effects/Spark", [](engine::GameObject& root) {
            root.transform().SetLocalPosition({1, 2, 0});
            root.AddComponent<Spark>();
        });
        managerObject = world.world().CreateGameObject("Pools");
        // "Spark" starts with two copies. "Ghost" ends up without a usable pool, and its warning
        // is logged during this set-up, before a test body runs.
        manager = managerObject->AddComponent<PoolManager>(
            std::vector<ObjectPoolInfo>{{"Spark", "Effects/Spark", 2}, {"Ghost", "", 3}});
    }

    TestWorld world;
    engine::GameObject* managerObject = nullptr;
    PoolManager* manager = nullptr;
};

TEST_F(PoolManagerTest, GrowsOnDemandAndHandsOutTheFirstCopyAgainAfterFreeingAll) {
    ObjectRecycler* pool = manager->GetRecycler("Spark");
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(pool->GetObjectList().size(), 2u);
    // The holder is the pool's own object below the manager; copies are put back under it when
    // they are freed.
    engine::GameObject* holder = &manager->GetRootTransform("Spark")->gameObject();
    EXPECT_EQ(holder->Parent(), managerObject);
    // Copies made ahead wait inactive, and they keep the local position (1, 2, 0) that the
    // template gave its root.
    EXPECT_FALSE(pool->GetObjectList()[0]->gameObject().activeSelf());
    EXPECT_EQ(pool->GetObjectList()[0]->gameObject().transform().LocalPosition(),
              (engine::Vec3{1, 2, 0}));

    engine::GameObject* a = manager->CreateObject("Spark");
    engine::GameObject* b = manager->CreateObject("Spark");
    // Two copies were ready, so the third take has to make one, and the list goes from 2 to 3.
    engine::GameObject* c = manager->CreateObject("Spark");
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(a != b && b != c && a != c);
    EXPECT_EQ(pool->GetObjectList().size(), 3u);
    for (auto* copy : {a, b, c}) EXPECT_TRUE(copy->activeInHierarchy());

    // One copy is moved out of the pool's holder, so freeing has to bring it back as well as
    // switch it off. The object count is read after "Dialog" is created; otherwise that object
    // would look like one made by the pool.
    engine::GameObject* elsewhere = world.world().CreateGameObject("Dialog");
    c->SetParent(elsewhere);
    const std::size_t objects = world.world().ObjectCount();
    manager->FreeAllOfID("Spark");
    for (auto* copy : {a, b, c}) {
        EXPECT_FALSE(copy->activeSelf());
        EXPECT_EQ(copy->Parent(), holder);
    }
    EXPECT_EQ(manager->CreateObject("Spark"), a);
    EXPECT_EQ(world.world().ObjectCount(), objects) << "warm pools create no objects";
}

TEST_F(PoolManagerTest,
       UnknownOrTemplatelessPoolsGiveNothingAndFreeingForeignObjectsChangesNothing) {
    EXPECT_TRUE(world.Logged(engine::LogType::Warning, "pool info prefab :Ghost is null!"));
    EXPECT_EQ(manager->CreateObject("Ghost"), nullptr);
    EXPECT_EQ(manager->GetRootTransform("Ghost"), nullptr);

    engine::GameObject* stranger = world.world().CreateGameObject("Stranger");
    manager->FreeObject("Ghost", stranger);  // no such pool: ignored
    // Checked before the next call, because freeing into the existing "Spark" pool does log the
    // stranger's name.
    EXPECT_FALSE(world.log().Contains("Stranger"));
    manager->FreeObject("Spark", stranger);
    EXPECT_TRUE(
        world.Logged(engine::LogType::Error, "Try to free [Stranger] that is not recyclable."));
    EXPECT_TRUE(stranger->activeSelf());
    EXPECT_EQ(stranger->Parent(), nullptr);
}

TEST_F(PoolManagerTest, TimedCopyReturnsByItselfAfterItsDuration) {
    engine::GameObject* copy = manager->CreateObject("Spark", 1.5f);
    ASSERT_NE(copy, nullptr);
    // 1.45 s is just short of the 1.5 s asked for, and the next 0.1 s brings the total to 1.55 s,
    // just past it.
    world.RunFor(1.45);
    EXPECT_TRUE(copy->activeSelf());
    world.RunFor(0.1);
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_TRUE(copy->GetComponent<RecyclableObject>()->IsAvailabe());
}

TEST_F(PoolManagerTest, TimedReturnLeavesACopyAloneThatWasReturnedAndHandedOutAgain) {
    engine::GameObject* copy = manager->CreateObject("Spark", 1.0f);
    world.RunFor(0.5);
    // The first take was due back at 1.0 s but is returned early at 0.5 s. The same copy then goes
    // out again without a duration, and the run ends at 1.5 s, so the old deadline passes while
    // the new holder has it. If that return still fired, it would take the copy from its new
    // holder.
    manager->FreeObject("Spark", copy);
    ASSERT_EQ(manager->CreateObject("Spark"), copy);  // now someone else's
    world.RunFor(1.0);
    EXPECT_TRUE(copy->activeSelf());
}

TEST_F(PoolManagerTest, SwitchingTheManagerOffDropsPendingReturns) {
    engine::GameObject* copy = manager->CreateObject("Spark", 1.0f);
    // The return was due after 1.0 s, and 0.5 s with the manager off plus 1.0 s with it on again
    // goes past that. The copy staying out shows that the pending return was dropped, not resumed
    // when the manager came back.
    managerObject->SetActive(false);
    world.RunFor(0.5);
    managerObject->SetActive(true);
    world.RunFor(1.0);
    EXPECT_FALSE(copy->GetComponent<RecyclableObject>()->IsAvailabe());
    EXPECT_TRUE(copy->activeInHierarchy());
}

TEST_F(PoolManagerTest, PooledClassesUseThePoolNamedAfterTheirClass) {
    Spark* spark = PoolAbstractObject::Create<Spark>();
    ASSERT_NE(spark, nullptr);
    engine::GameObject* holder = &manager->GetRootTransform("Spark")->gameObject();
    // Moving the object away first shows that Free<Spark>() finds the pool's holder again without
    // being told the pool.
    spark->gameObject().SetParent(world.world().CreateGameObject("Board"));
    spark->Free<Spark>();
    EXPECT_EQ(spark->gameObject().Parent(), holder);
    EXPECT_FALSE(spark->gameObject().activeSelf());

    // The freed object is the first available copy again, so the timed take gives back the same
    // Spark.
    Spark* timed = PoolAbstractObject::Create<Spark>(0.5f);
    EXPECT_EQ(timed, spark);
    world.RunFor(0.6);
    EXPECT_FALSE(timed->gameObject().activeSelf());
}

TEST_F(PoolManagerTest, DestroyedCopiesAreReportedOnceAndReplacedOnDemand) {
    engine::GameObject* a = manager->CreateObject("Spark");
    world.world().Destroy(a);
    // The step lets the destruction take effect before the pool looks at its list.
    world.Step();
    // The first call finds the dead copy, warns and drops it from the list, so the second has
    // nothing left to report.
    manager->FreeAll();
    manager->FreeAll();
    std::size_t warnings = 0;
    for (auto& line : world.log().Lines())
        warnings += line.text.find("An object from recycler [Spark] is already destroyed.") !=
                    std::string::npos;
    EXPECT_EQ(warnings, 1u);
    ObjectRecycler* pool = manager->GetRecycler("Spark");
    // Of the two copies one is left. The first take below uses it and the second has to make a new
    // one, which brings the list back to 2.
    EXPECT_EQ(pool->GetObjectList().size(), 1u);
    EXPECT_NE(manager->CreateObject("Spark"), nullptr);
    EXPECT_NE(manager->CreateObject("Spark"), nullptr);
    EXPECT_EQ(pool->GetObjectList().size(), 2u);
}

// A pool sized before play hands out its copies without making any; past its size it
// makes a whole block at once and counts it, and the first copy of the block goes out.
TEST(PoolSizingTest, SizedPoolsGrowInCountedBlocksPastTheirSize) {
    // size and block go to ReservePool and takes is the number of copies asked for; copies is the
    // expected length of the list, and grown how many of those were made by takes beyond the ready
    // ones.
    struct Case {
        const char* what;
        std::size_t size, block, takes;
        std::size_t copies, grown;
    };
    // With size 6 and block 4, the seventh take adds 4 copies: 10 in all, 4 grown. With size 3 and
    // block 2, eight takes grow the list 3, 5, 7, 9, so 6 are grown. Reserving 1 for a pool that
    // already has 2 leaves both in place.
    for (const Case& c :
         {Case{"within the size", 6, 4, 6, 6, 0}, Case{"one past the size", 6, 4, 7, 10, 4},
          Case{"past two blocks", 3, 2, 8, 9, 6},
          Case{"a block of none grows by one", 2, 0, 3, 3, 1},
          Case{"smaller than the pool keeps its copies", 1, 4, 2, 2, 0}}) {
        SCOPED_TRACE(c.what);
        TestWorld w;
        w.world().RegisterTemplate("Effects/Spark",
                                   [](engine::GameObject& root) { root.AddComponent<Spark>(); });
        auto* pools = w.world().CreateGameObject("Pools")->AddComponent<PoolManager>(
            std::vector<ObjectPoolInfo>{{"Spark", "Effects/Spark", 2}});
        pools->ReservePool("Spark", c.size, c.block);
        ObjectRecycler* pool = pools->GetRecycler("Spark");
        // Kept apart from the list of taken copies, because the sort below loses the order in
        // which they were handed out.
        engine::GameObject* last = nullptr;
        std::vector<engine::GameObject*> taken;
        for (std::size_t i = 0; i < c.takes; ++i)
            taken.push_back(last = pools->CreateObject("Spark"));
        EXPECT_EQ(pool->GetObjectList().size(), c.copies);
        EXPECT_EQ(pool->Grown(), c.grown);
        // "Spark" is this manager's one pool, so the manager's total has to equal the pool's own
        // count.
        EXPECT_EQ(pools->GrownCopies(), c.grown);
        // std::unique finds equal neighbours only, so the pointers are sorted first; it returns
        // the end exactly when no copy went out twice.
        std::sort(taken.begin(), taken.end());
        EXPECT_EQ(std::unique(taken.begin(), taken.end()), taken.end()) << "no copy out twice";
        // Handed out oldest first: the last take got the copy at its place in the list.
        EXPECT_EQ(&pool->GetObjectList()[c.takes - 1]->gameObject(), last);
    }
}

}  // namespace
