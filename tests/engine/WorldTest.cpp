/*
 * Exercises the engine's world through its public calls: hook order, activation, scene loads,
 * templates, transforms, component casts and destruction. Most tests attach components that append
 * a "tag.Hook" string to a Journal, step the TestWorld by whole frames and compare the journal
 * with the exact list expected. A component's first frame also brings its Start, so tests after a
 * plain frame step once, clear the journal and step again. Destroy and LoadScene only take effect
 * in the step that follows, while DestroyImmediate and LoadSceneNow act inside the call, and
 * several tests check both sides of that boundary.
 */
#include "engine/World.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TestWorld.h"

namespace {

// Records every lifecycle hook it receives into a shared journal.
class Probe : public engine::Component {
public:
    explicit Probe(std::vector<std::string>& journal, std::string tag = "p")
        : _j(journal), _tag(std::move(tag)) {}
    void Awake() override { _j.push_back(_tag + ".Awake"); }
    void OnEnable() override { _j.push_back(_tag + ".OnEnable"); }
    void Start() override { _j.push_back(_tag + ".Start"); }
    void Update() override { _j.push_back(_tag + ".Update"); }
    void LateUpdate() override { _j.push_back(_tag + ".LateUpdate"); }
    void OnDisable() override { _j.push_back(_tag + ".OnDisable"); }
    void OnDestroy() override { _j.push_back(_tag + ".OnDestroy"); }

private:
    // Held by reference, so the journal must live longer than the probe, whose last hooks can run
    // while the world is being torn down.
    std::vector<std::string>& _j;
    std::string _tag;
};

using Journal = std::vector<std::string>;

// Many classes, some of them a Marked at different offsets from their Component:
// far more than the cast table has places, so classes share places and push each
// other out, and a kept offset given to the wrong class would show.
struct Marked {
    virtual ~Marked() = default;
    int mark = 0;
};
template <int N>
struct Padding {
    // The size cycles through 1, 9, 17, 25 and 33 bytes: N = 7 gives 7 % 5 * 8 + 1 = 17. The + 1
    // keeps the array from having zero length when N is a multiple of 5.
    char bytes[N % 5 * 8 + 1] = {};
};
// The padding stands before Marked in the base list, so its size moves the Marked part and the
// pointer adjustment of the cast differs between classes.
template <int N>
struct Classy : engine::Component, Padding<N>, Marked {};
// Has no Marked base, so a cast to Marked must give null. Each N is a type of its own.
template <int N>
struct Plain : engine::Component {};

// The comma fold runs left to right, so the element at index i is class number i. Multiples of 3
// become Classy and the rest Plain, which mixes hits and misses.
template <int... N>
std::vector<std::unique_ptr<engine::Component>> ManyClasses(std::integer_sequence<int, N...>) {
    std::vector<std::unique_ptr<engine::Component>> out;
    (out.push_back(N % 3 == 0 ? std::unique_ptr<engine::Component>(std::make_unique<Classy<N>>())
                              : std::make_unique<Plain<N>>()),
     ...);
    return out;
}

TEST(WorldTest, ComponentCastAgreesWithDynamicCastAcrossManyClassesInAnyOrder) {
    auto all = ManyClasses(std::make_integer_sequence<int, 160>{});
    // Each class, then some met shortly before it: kept answers are read back after
    // newer classes moved them within their place, or pushed them out.
    std::vector<std::size_t> order;
    // For i = 5 this appends 5, 4, 3, 2, 0. The test back <= i also keeps the unsigned subtraction
    // from wrapping for the first few classes.
    for (std::size_t i = 0; i < all.size(); ++i) {
        order.push_back(i);
        for (std::size_t back : {1, 2, 3, 5, 8, 13, 40})
            if (back <= i) order.push_back(i - back);
    }
    int wrong = 0;
    for (std::size_t i : order) {
        engine::Component* c = all[i].get();
        // dynamic_cast is the reference answer, null included. Both the mutable and the const form
        // are asked about the same object, one right after the other.
        if (engine::ComponentCast<Marked>(c) != dynamic_cast<Marked*>(c)) ++wrong;
        const engine::Component* k = c;
        if (engine::ComponentCast<Marked>(k) != dynamic_cast<const Marked*>(k)) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(WorldTest, LifecycleRunsInOrderAndDestroyIsDeferredToFrameEnd) {
    Journal j;  // outlives the world, whose teardown still reports
    TestWorld tw;
    auto* go = tw.world().CreateGameObject("a");
    go->AddComponent<Probe>(j);
    EXPECT_EQ(j, (Journal{"p.Awake", "p.OnEnable"}));
    tw.Step();
    EXPECT_EQ(j, (Journal{"p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"}));

    j.clear();
    // The weak handle is what makes the end of the object visible: it must still hold after
    // Destroy and turn empty after the step, when the raw pointer may no longer be used.
    auto weak = engine::MakeWeak(go);
    tw.world().Destroy(go);
    EXPECT_TRUE(weak) << "still alive until the end of the frame";
    tw.Step();
    EXPECT_EQ(j, (Journal{"p.OnDisable", "p.OnDestroy"}))
        << "a destroy-pending object gets no Update";
    EXPECT_FALSE(weak);
    EXPECT_EQ(weak.Get(), nullptr);
}

TEST(WorldTest, ActivationIsHierarchicalAndAwakeWaitsForFirstActivation) {
    Journal j;  // outlives the world, whose teardown still reports
    TestWorld tw;
    auto* parent = tw.world().CreateGameObject("parent", nullptr, false);
    auto* child = tw.world().CreateGameObject("child", parent);
    child->AddComponent<Probe>(j, "c");
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(j.empty()) << "no Awake under an inactive parent";

    parent->SetActive(true);
    EXPECT_EQ(j, (Journal{"c.Awake", "c.OnEnable"}));
    // Switching off and on before the first frame repeats OnEnable but not Awake, and the pending
    // Start still comes once, with the next step.
    parent->SetActive(false);
    parent->SetActive(true);
    tw.Step();
    EXPECT_EQ(j, (Journal{"c.Awake", "c.OnEnable", "c.OnDisable", "c.OnEnable", "c.Start",
                          "c.Update", "c.LateUpdate"}));

    j.clear();
    child->SetActive(false);
    tw.Step();
    EXPECT_EQ(j, (Journal{"c.OnDisable"}));
}

TEST(WorldTest, ComponentsUpdateInCreationOrderAcrossObjects) {
    Journal j;  // outlives the world, whose teardown still reports
    TestWorld tw;
    auto* a = tw.world().CreateGameObject("a");
    auto* b = tw.world().CreateGameObject("b");
    // Added in the order b, a, b, so neither grouping by object nor the order in which the objects
    // were made would give the expected list.
    b->AddComponent<Probe>(j, "b1");
    a->AddComponent<Probe>(j, "a1");
    b->AddComponent<Probe>(j, "b2");
    tw.Step();
    j.clear();
    tw.Step();
    EXPECT_EQ(j, (Journal{"b1.Update", "a1.Update", "b2.Update", "b1.LateUpdate", "a1.LateUpdate",
                          "b2.LateUpdate"}));
}

// Hooks declared on a base, hooks of one phase only, and classes without hooks:
// the world keeps per-phase lists of the components that have them.
class UpdateOnly : public engine::Component {
public:
    UpdateOnly(Journal& j, std::string tag) : _j(j), _tag(std::move(tag)) {}
    void Update() override { _j.push_back(_tag + ".Update"); }

protected:
    Journal& _j;
    std::string _tag;
};
// Declares no hook itself; the world has to notice the Update it inherits.
class InheritsUpdate : public UpdateOnly {
public:
    using UpdateOnly::UpdateOnly;
};
class LateOnly : public engine::Component {
public:
    LateOnly(Journal& j, std::string tag) : _j(j), _tag(std::move(tag)) {}
    void LateUpdate() override { _j.push_back(_tag + ".LateUpdate"); }

private:
    Journal& _j;
    std::string _tag;
};
class NoHooks : public engine::Component {};

TEST(WorldTest, PhaseListsKeepCreationOrderThroughDestroysAndNewComponents) {
    Journal j;
    TestWorld tw;
    auto* a = tw.world().CreateGameObject("a");
    auto* b = tw.world().CreateGameObject("b");
    a->AddComponent<NoHooks>();
    a->AddComponent<InheritsUpdate>(j, "i1");
    auto* gone = b->AddComponent<Probe>(j, "p1");
    b->AddComponent<LateOnly>(j, "l1");
    a->AddComponent<Probe>(j, "p2");
    tw.Step();
    j.clear();
    tw.Step();
    EXPECT_EQ(j, (Journal{"i1.Update", "p1.Update", "p2.Update", "p1.LateUpdate", "l1.LateUpdate",
                          "p2.LateUpdate"}));
    // Removes one component, not its object, so l1 on the same object must go on. p1 sits between
    // others in the Update list, where a careless removal would disturb the order.
    tw.world().Destroy(gone);
    tw.Step();  // the destroy is carried out and the lists compacted at the frame's end
    b->AddComponent<UpdateOnly>(j, "u1");
    tw.Step();  // u1 starts
    j.clear();
    tw.Step();
    EXPECT_EQ(j,
              (Journal{"i1.Update", "p2.Update", "u1.Update", "l1.LateUpdate", "p2.LateUpdate"}));
}

TEST(WorldTest, TemplatesBuildInactiveTreesThatWakeTogether) {
    Journal j;  // outlives the world, whose teardown still reports
    TestWorld tw;
    tw.world().RegisterTemplate("Units/Thing", [&](engine::GameObject& root) {
        // Taken anew on each build, because the second Instantiate starts with four entries
        // already in the journal.
        const std::size_t before = j.size();
        root.AddComponent<Probe>(j, "root");
        auto* kid = root.world().CreateGameObject("kid", &root);
        kid->AddComponent<Probe>(j, "kid");
        EXPECT_EQ(j.size(), before) << "nothing wakes while the template is being built";
    });
    auto* made = tw.world().Instantiate("Units/Thing", nullptr, {1, 2, 0});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Name(), "Thing");
    EXPECT_EQ(made->transform().Position(), (engine::Vec3{1, 2, 0}));
    EXPECT_EQ(j, (Journal{"root.Awake", "root.OnEnable", "kid.Awake", "kid.OnEnable"}));

    // Built inactive, so no hook runs and the journal stays at the four entries of the first
    // instance.
    auto* dormant = tw.world().Instantiate("Units/Thing", nullptr, {}, false);
    EXPECT_FALSE(dormant->activeSelf());
    EXPECT_EQ(j.size(), 4u);

    EXPECT_EQ(tw.world().Instantiate("Units/Missing"), nullptr);
    EXPECT_TRUE(tw.Logged(engine::LogType::Error, "Units/Missing"));
}

TEST(WorldTest, SingleSceneLoadKeepsPersistentObjectsOnly) {
    TestWorld tw;
    auto& w = tw.world();
    w.RegisterScene("One", [](engine::World& world) { world.CreateGameObject("fromOne"); });
    w.RegisterScene("Two", [](engine::World& world) { world.CreateGameObject("fromTwo"); });
    ASSERT_TRUE(w.LoadSceneNow("One"));
    auto* keeper = w.CreateGameObject("keeper");
    auto* keeperChild = w.CreateGameObject("keeperChild", keeper);
    // Called on the child, yet keeper has to survive as well: the mark covers the whole tree.
    keeperChild->DontDestroyOnLoad();  // marks the root
    auto one = engine::MakeWeak(w.Find("fromOne"));

    w.LoadScene("Two");
    EXPECT_EQ(w.ActiveSceneName(), "One") << "the load waits for the end of the frame";
    tw.Step();
    EXPECT_EQ(w.ActiveSceneName(), "Two");
    EXPECT_FALSE(one);
    EXPECT_NE(w.Find("keeper"), nullptr);
    EXPECT_NE(w.Find("keeperChild"), nullptr);
    EXPECT_NE(w.Find("fromTwo"), nullptr);
    EXPECT_FALSE(w.LoadSceneNow("Nowhere"));
}

TEST(WorldTest, TransformsComposeThroughParents) {
    TestWorld tw;
    auto* p = tw.world().CreateGameObject("p");
    p->transform().SetLocalPosition({10, 0, 0});
    p->transform().SetLocalScale({2, 2, 1});
    p->transform().SetLocalRotation(90);
    auto* c = tw.world().CreateGameObject("c", p);
    c->transform().SetLocalPosition({1, 0, 0});
    // Scale, then rotation, then offset: (1, 0) doubles to (2, 0), turns by 90 degrees to (0, 2)
    // and moves to (10, 2).
    const engine::Vec3 world = c->transform().Position();
    EXPECT_NEAR(world.x, 10, 1e-4);
    EXPECT_NEAR(world.y, 2, 1e-4);
    // Sets a world position, which has to be stored as a local one: about (0, 5) here, since
    // doubling, turning and adding 10 to x leads back to the origin.
    c->transform().SetPosition({0, 0, 0});
    const engine::Vec3 back = p->transform().TransformPoint(c->transform().LocalPosition());
    EXPECT_NEAR(back.x, 0, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);
}

}  // namespace

namespace {

// Reads its child's component while being torn down.
struct ParentPeek : engine::Component {
    engine::Component* child = nullptr;
    bool* childWasAlive = nullptr;
    // Both pointers must be set before the parent is destroyed, as they are followed without a
    // check.
    void OnDestroy() override { *childWasAlive = child->IsAlive(); }
};

TEST(WorldTest, TeardownKeepsChildrenReachableAndSurvivesDoubleDestroy) {
    TestWorld tw;
    // Starts as false, so the later expectation also fails if OnDestroy never ran.
    bool childAlive = false;
    auto* parent = tw.world().CreateGameObject("parent");
    auto* kid = tw.world().CreateGameObject("kid", parent);
    auto* peek = parent->AddComponent<ParentPeek>();
    peek->child = kid->AddComponent<engine::Component>();
    peek->childWasAlive = &childAlive;
    tw.world().Destroy(parent);           // queued for the end of the frame...
    tw.world().DestroyImmediate(parent);  // ...and gone before it
    EXPECT_TRUE(childAlive) << "OnDestroy runs for the whole tree before anything is freed";
    tw.Step();  // the queued destroy of a dead object is skipped
    EXPECT_EQ(tw.world().ObjectCount(), 0u);
}

}  // namespace
