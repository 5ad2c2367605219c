/*
 * Places shapes in a world, runs single frames and compares the contacts reported with an exact
 * list. The fixture's Box and Circle attach a ContactLog that writes to one shared event list,
 * which Step empties before the frame and hands over after it. Order matters in these lists: pairs
 * follow the order in which their colliders began taking part, and both sides of a pair are told
 * one after the other. The two tests at the end replace written lists by a count over every pair,
 * to check the grid at several cell sizes and layouts.
 */
#include "engine/Physics2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "TestWorld.h"
#include "engine/Collider2D.h"

using engine::BoxCollider2D;
using engine::CircleCollider2D;
using engine::Collider2D;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

using Events = std::vector<std::string>;
using Hook = std::function<void(const std::string& tag, Collider2D& other)>;

// Writes "tag+other" on a begin and "tag-other" on an end of contact.
class ContactLog : public engine::Component {
public:
    // Borrows both the event list and the hook: neither is copied, so they must outlive the
    // component. A null hook, or an empty function behind the pointer, means that contacts are
    // just logged.
    ContactLog(Events& out, std::string tag, const Hook* hook = nullptr)
        : _out(out), _tag(std::move(tag)), _hook(hook) {}
    void OnTriggerEnter2D(Collider2D& other) override {
        _out.push_back(_tag + "+" + other.gameObject().Name());
        // Nothing of this component is touched after the hook: it may destroy us.
        if (const Hook* hook = _hook; hook && *hook) (*hook)(_tag, other);
    }
    void OnTriggerExit2D(Collider2D& other) override {
        _out.push_back(_tag + "-" + other.gameObject().Name());
    }

private:
    Events& _out;
    std::string _tag;
    const Hook* _hook;
};

// GoogleTest builds a new fixture for each test, so every test starts with its own world and an
// empty event list.
class Physics2DTest : public ::testing::Test {
protected:
    engine::World& world() { return tw.world(); }
    engine::Physics2D& physics() { return tw.engine().physics(); }

    // The position is set in world space after the parent is attached, so an object made at (100,
    // 0) under a parent at (100, 0) has the local position (0, 0).
    GameObject* Make(const std::string& name, Vec2 pos, GameObject* parent = nullptr) {
        GameObject* go = world().CreateGameObject(name, parent);
        go->transform().SetPosition(pos);
        return go;
    }
    GameObject* Box(const std::string& name, Vec2 pos, Vec2 size = {1, 1},
                    GameObject* parent = nullptr) {
        // The name serves as the object's name and as the log's tag, so a contact reads "A+B" from
        // A's side and "B+A" from B's.
        GameObject* go = Make(name, pos, parent);
        go->AddComponent<BoxCollider2D>(size);
        go->AddComponent<ContactLog>(events, name);
        return go;
    }
    GameObject* Circle(const std::string& name, Vec2 pos, float radius) {
        GameObject* go = Make(name, pos);
        go->AddComponent<CircleCollider2D>(radius);
        go->AddComponent<ContactLog>(events, name);
        return go;
    }
    // One frame; the contacts it reported.
    Events Step() {
        // Emptying the list first drops what was logged since the last call, so the result belongs
        // to this frame alone.
        events.clear();
        tw.Step();
        return std::exchange(events, {});
    }

    TestWorld tw;
    Events events;
};

const Events NoEvents{};
// Both objects carry a log, so one contact gives two entries, the side that began taking part
// first ahead of the other.
const Events TouchAB{"A+B", "B+A"};
const Events SeparateAB{"A-B", "B-A"};

TEST_F(Physics2DTest, BeginsOnceWhenShapesStartTouchingAndAgainAfterSeparating) {
    struct Case {
        const char* name;
        bool circleA, circleB;
    };
    // Unit boxes and circles of radius 0.5: edges meet exactly at a distance of 1.
    const Case cases[] = {
        {"box-box", false, false}, {"circle-circle", true, true}, {"box-circle", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* a = c.circleA ? Circle("A", {0, 0}, 0.5f) : Box("A", {0, 0});
        GameObject* b = c.circleB ? Circle("B", {1.01f, 0}, 0.5f) : Box("B", {1.01f, 0});
        EXPECT_EQ(Step(), NoEvents);
        // Contact includes the border: at a distance of 1 the shapes share just an edge or a
        // point, and the begin is already due. Moving deeper afterwards is no news, and a gap of
        // 0.01 is enough to end it.
        b->transform().SetPosition({1, 0});
        EXPECT_EQ(Step(), TouchAB);
        EXPECT_EQ(Step(), NoEvents);
        b->transform().SetPosition({0.2f, 0.1f});
        EXPECT_EQ(Step(), NoEvents);
        b->transform().SetPosition({1.01f, 0});
        EXPECT_EQ(Step(), SeparateAB);
        b->transform().SetPosition({0.5f, 0});
        EXPECT_EQ(Step(), TouchAB);
        // The pair is still touching here. Its removal must leave nothing behind, since the next
        // case expects a silent first frame.
        world().DestroyImmediate(a);
        world().DestroyImmediate(b);
    }
}

// A frame without a single candidate pair: an empty world, a lone shape, shapes that
// never meet. Sorting no keys once did arithmetic on a null pointer (the fuzzer's first
// finding, through a behaviour tree ticked in a world without colliders).
TEST_F(Physics2DTest, FramesWithoutContactsSortNothingAndReportNothing) {
    EXPECT_EQ(Step(), NoEvents);
    Box("A", {0, 0});
    EXPECT_EQ(Step(), NoEvents);
    Box("B", {5, 0});
    EXPECT_EQ(Step(), NoEvents);
    // The engine's own count is checked as well, because the logs show just the begins that were
    // delivered.
    EXPECT_EQ(physics().LastStepStats().begins, 0u);
}

TEST_F(Physics2DTest, ExactShapesDecideContactsWhereBoundsOverlap) {
    struct Shape {
        bool circle;
        Vec2 pos;
        // Circles read the radius from x and leave y unused.
        Vec2 size;  // radius in x for circles
    };
    struct Case {
        const char* name;
        Shape a, b;
        bool touching;
    };
    // In the near misses the bounding boxes overlap and the shapes do not. Circles of radius 0.5
    // at (0, 0) and (0.8, 0.8) are 1.13 apart, more than 1. The circle at (0.9, 0.9) is 0.57 from
    // the box corner (0.5, 0.5), more than its radius. Over the box edge, the circle at x = 0.95
    // is 0.45 from x = 0.5 and touches. Far from the origin, the circle's centre is 0.3 left of
    // the box edge at -5000.7, well within its radius.
    const Case cases[] = {
        {"boxes corner to corner", {false, {0, 0}, {1, 1}}, {false, {1, 1}, {1, 1}}, true},
        {"circles whose bounds overlap",
         {true, {0, 0}, {0.5f, 0}},
         {true, {0.8f, 0.8f}, {0.5f, 0}},
         false},
        {"circle off a box corner",
         {false, {0, 0}, {1, 1}},
         {true, {0.9f, 0.9f}, {0.5f, 0}},
         false},
        {"circle over a box edge", {false, {0, 0}, {1, 1}}, {true, {0.95f, 0.3f}, {0.5f, 0}}, true},
        {"circle inside a box", {false, {0, 0}, {4, 4}}, {true, {0.5f, 0.5f}, {0.1f, 0}}, true},
        {"boxes sharing many cells",
         {false, {0.2f, 0.2f}, {3.5f, 3.5f}},
         {false, {2, 1}, {3.5f, 3.5f}},
         true},
        {"huge box and a small one",
         {false, {0, 0}, {100, 100}},
         {false, {30, -20}, {0.3f, 0.3f}},
         true},
        {"huge box and a far circle",
         {false, {0, 0}, {100, 100}},
         {true, {51, 0}, {0.5f, 0}},
         false},
        {"two huge boxes", {false, {0, 0}, {100, 100}}, {false, {60, 60}, {30, 30}}, true},
        {"far from the origin",
         {false, {-5000.2f, 7000}, {1, 1}},
         {true, {-5001, 7000.5f}, {0.5f, 0}},
         true},
    };
    auto make = [&](const char* name, const Shape& s) {
        return s.circle ? Circle(name, s.pos, s.size.x) : Box(name, s.pos, s.size);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* a = make("A", c.a);
        GameObject* b = make("B", c.b);
        EXPECT_EQ(Step(), c.touching ? TouchAB : NoEvents);
        // A second frame without changes must be silent, whether the shapes touch or not.
        EXPECT_EQ(Step(), NoEvents);
        world().DestroyImmediate(a);
        world().DestroyImmediate(b);
    }
}

TEST_F(Physics2DTest, ShapesFollowOffsetParentPositionAndLossyScale) {
    GameObject* parent = Make("P", {10, 5});
    parent->transform().SetLocalScale({2, 3, 1});
    GameObject* a = Box("A", {0, 0}, {1, 1}, parent);
    a->transform().SetLocalPosition({1, 0});
    auto* box = a->GetComponent<BoxCollider2D>();
    box->SetOffset({0.5f, 1});
    const engine::Rect r = box->Bounds();
    // centre: parent (10, 5) + scaled (1 + 0.5, 1) = (13, 8); size 1 scaled to 2 x 3
    EXPECT_FLOAT_EQ(r.x, 12);
    EXPECT_FLOAT_EQ(r.y, 6.5f);
    EXPECT_FLOAT_EQ(r.width, 2);
    EXPECT_FLOAT_EQ(r.height, 3);

    GameObject* c = Make("C", {0, 0}, parent);
    // This circle has no log, so it adds nothing to the events below. Its radius of 0.5 is scaled
    // by the parent's 3 to 1.5, which makes it 3 wide.
    auto* circle = c->AddComponent<CircleCollider2D>(0.5f);
    EXPECT_FLOAT_EQ(circle->Bounds().width, 3) << "a circle takes the larger scale";

    // The circle's left end is at 14.2 - 0.25 = 13.95, just inside the box's right edge at 14.
    Circle("B", {14.2f, 8}, 0.25f);  // touches only the scaled, offset box
    EXPECT_EQ(Step(), (Events{"A+B", "B+A"}));
    // Moves the box's centre from (13, 8) to (3, 3) without a call on A or its collider.
    parent->transform().SetPosition({0, 0});
    EXPECT_EQ(Step(), (Events{"A-B", "B-A"}));
}

// A's shape hangs from three parents; each change moves it onto B, whose contact
// must begin at once, stay without news while nothing changes, and end when A is
// moved away again by its local position.
TEST_F(Physics2DTest, ShapesFollowEveryChangeToTheirObjectOrItsParents) {
    // The chain runs from root through g and p down to a, which carries the box.
    struct Scene {
        GameObject *root, *g, *p, *a;
    };
    struct Case {
        const char* name;
        Vec2 b;  // where B stands
        std::function<void(Scene&)> change;
    };
    auto box = [](Scene& s) { return s.a->GetComponent<BoxCollider2D>(); };
    // At the start A's box spans x from 100 to 101, because its offset of 0.5 moves it off the
    // object, and B at 103 begins at 102.5. The offset also makes turns visible: a quarter turn
    // carries the box from y = -0.5..0.5 to 0..1, where it meets the B that stands at 1.4 and
    // begins at 0.9.
    const Case cases[] = {
        {"own local position",
         {103, 0},
         [](Scene& s) {
             s.a->transform().SetLocalPosition({2, 0});
         }},
        {"own world position",
         {103, 0},
         [](Scene& s) {
             s.a->transform().SetPosition({102, 0});
         }},
        {"parent moved",
         {103, 0},
         [](Scene& s) {
             s.p->transform().SetLocalPosition({2, 0});
         }},
        {"grandparent moved",
         {103, 0},
         [](Scene& s) {
             s.g->transform().SetPosition({102, 0});
         }},
        {"parent scaled",
         {103, 0},
         [](Scene& s) {
             // Scales the offset as well as the size: the centre goes to 100 + 0.5 * 4 = 102 and
             // the width to 4, so the box spans 100 to 104.
             s.p->transform().SetLocalScale({4, 1, 1});
         }},
        {"own scale",
         {103, 0},
         [](Scene& s) {
             // An offset of 1.5 and a width of 3 make the box span 100 to 103.
             s.a->transform().SetLocalScale({3, 1, 1});
         }},
        {"own turn", {100, 1.4f}, [](Scene& s) { s.a->transform().SetLocalRotation(90); }},
        {"parent turned", {100, 1.4f}, [](Scene& s) { s.p->transform().SetRotation(90); }},
        {"offset",
         {103, 0},
         [&](Scene& s) {
             // The box now spans 101.7 to 102.7 while its object stays where it was.
             box(s)->SetOffset({2.2f, 0});
         }},
        {"size",
         {103, 0},
         [&](Scene& s) {
             // The box grows around its centre at 100.5 and reaches 102.6, just past B's left
             // edge.
             box(s)->SetSize({4.2f, 1});
         }},
        {"new parent",
         {103, 0},
         [&](Scene& s) {
             s.a->SetParent(Make("Q", {102, 0}));
             // Puts A exactly on its new parent, so the box spans 102 to 103 whatever local
             // position it had before.
             s.a->transform().SetLocalPosition({0, 0});
         }},
        {"a fourth parent",
         {103, 0},
         [&](Scene& s) {
             // "Deep" hangs from P, which gives A four ancestors: Deep, P, G and R.
             s.a->SetParent(Make("Deep", {102, 0}, s.p));
             s.a->transform().SetLocalPosition({0, 0});
         }},
        {"second collider, then moved",
         {103, 0},
         [](Scene& s) {
             // The circle sits on the object's own position and ends at 102.1, short of B at
             // 102.5. The contact has to come from the box, so the older collider must still
             // follow the object after a second one joins it.
             s.a->AddComponent<CircleCollider2D>(0.1f);
             s.a->transform().SetLocalPosition({2, 0});
         }},
    };
    // Looks for one entry in place of comparing whole lists, so a case may bring other contacts
    // along.
    auto has = [](const Events& e, const char* what) {
        return std::find(e.begin(), e.end(), what) != e.end();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s{};
        s.root = Make("R", {0, 0});
        s.g = Make("G", {100, 0}, s.root);
        s.p = Make("P", {100, 0}, s.g);
        s.a = Box("A", {100, 0}, {1, 1}, s.p);
        box(s)->SetOffset({0.5f, 0});
        GameObject* b = Box("B", c.b);
        EXPECT_EQ(Step(), NoEvents);
        EXPECT_EQ(Step(), NoEvents);
        c.change(s);
        // Makes sure that the case itself is set up well: if the shapes did not overlap, the
        // checks below would say nothing about the physics.
        ASSERT_TRUE(box(s)->WorldShape().Overlaps(b->GetComponent<BoxCollider2D>()->WorldShape()));
        // Where they now meet, and A did not reach before: queries see it there at once.
        const engine::Rect ra = box(s)->Bounds(), rb = b->GetComponent<BoxCollider2D>()->Bounds();
        // The middle of the area shared by both bounds. With A at 102 to 103 and B at 102.5 to
        // 103.5 it is x = 102.75. The query runs before the next frame, so it has to notice the
        // change without a step.
        const Vec2 meet{(std::max(ra.x, rb.x) + std::min(ra.x + ra.width, rb.x + rb.width)) / 2,
                        (std::max(ra.y, rb.y) + std::min(ra.y + ra.height, rb.y + rb.height)) / 2};
        std::vector<std::string> there;
        for (Collider2D* col : physics().OverlapPoint(meet))
            there.push_back(col->gameObject().Name());
        EXPECT_TRUE(has(there, "A")) << "at " << meet.x << ", " << meet.y;
        EXPECT_TRUE(has(Step(), "A+B"));
        EXPECT_EQ(Step(), NoEvents);
        // Far enough in every arrangement: 50 units from the new parents, and 200 under the parent
        // scaled by 4.
        s.a->transform().SetLocalPosition({-50, 0});
        EXPECT_TRUE(has(Step(), "A-B"));
        EXPECT_EQ(Step(), NoEvents);
        // Destroying the root takes its children along. "Q" exists in one case alone and holds A
        // there, so it has to go separately.
        for (GameObject* go : {s.root, b, world().Find("Q")}) {
            if (go) world().DestroyImmediate(go);
        }
        // Lets a frame pass with the objects gone; what it reports is of no interest.
        Step();
    }
}

TEST_F(Physics2DTest, ObjectsThatLeaveArePassedOverAndBeginAgainOnReturn) {
    struct Case {
        const char* name;
        std::function<void(GameObject&a)> leave, back;  // no way back when `back` is empty
    };
    // The last two cases use Destroy, not DestroyImmediate, and the very next frame must be silent
    // all the same.
    const Case cases[] = {
        {"object deactivated", [](GameObject& a) { a.SetActive(false); },
         [](GameObject& a) { a.SetActive(true); }},
        {"parent deactivated", [](GameObject& a) { a.Parent()->SetActive(false); },
         [](GameObject& a) { a.Parent()->SetActive(true); }},
        {"collider disabled",
         [](GameObject& a) { a.GetComponent<BoxCollider2D>()->SetEnabled(false); },
         [](GameObject& a) { a.GetComponent<BoxCollider2D>()->SetEnabled(true); }},
        {"object destroyed", [](GameObject& a) { a.world().Destroy(&a); }, nullptr},
        {"collider destroyed",
         [](GameObject& a) { a.world().Destroy(a.GetComponent<BoxCollider2D>()); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* parent = Make("P", {0, 0});
        GameObject* a = Box("A", {0, 0}, {1, 1}, parent);
        GameObject* b = Box("B", {0.5f, 0});
        EXPECT_EQ(Step(), TouchAB);
        c.leave(*a);
        EXPECT_EQ(Step(), NoEvents) << "no begin and no end for a collider that left";
        EXPECT_EQ(Step(), NoEvents);
        // The way back is empty where A or its collider was destroyed, so neither is used again
        // after it has gone.
        if (c.back) {
            c.back(*a);
            // Coming back gives A a new place at the end of the order, so the pair is now (B, A)
            // and B hears first.
            EXPECT_EQ(Step(), (Events{"B+A", "A+B"})) << "A now takes part after B";
        }
        // A goes with its parent.
        world().DestroyImmediate(parent);
        world().DestroyImmediate(b);
    }
}

TEST_F(Physics2DTest, CallbacksMayRemoveEitherObjectWhileContactsAreBeingSent) {
    struct Case {
        const char* name;
        std::function<void(GameObject&)> act;
    };
    // Five ways to take an object out of the contacts; each has to lead to the same list of
    // events.
    const Case cases[] = {
        {"Destroy", [](GameObject& g) { g.world().Destroy(&g); }},
        {"DestroyImmediate", [](GameObject& g) { g.world().DestroyImmediate(&g); }},
        {"deactivate", [](GameObject& g) { g.SetActive(false); }},
        {"disable collider",
         [](GameObject& g) { g.GetComponent<BoxCollider2D>()->SetEnabled(false); }},
        {"destroy collider",
         [](GameObject& g) { g.world().Destroy(g.GetComponent<BoxCollider2D>()); }},
    };
    // Pairs go out as (X,Y), (X,Z), (Y,Z). X's first component acts on its first contact.
    for (const Case& c : cases) {
        for (bool onSelf : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (onSelf ? " self" : " other"));
            bool acted = false;
            Hook hook = [&](const std::string& tag, Collider2D& other) {
                // The tag is read before the action, which may destroy the component that owns it.
                // The flag limits the test to a single removal, at the first contact X1 hears.
                if (acted || tag != "X1") return;
                acted = true;
                c.act(onSelf ? *world().Find("X") : other.gameObject());
            };
            GameObject* x = Make("X", {0, 0});
            x->AddComponent<BoxCollider2D>();
            x->AddComponent<ContactLog>(events, "X1", &hook);
            x->AddComponent<ContactLog>(events, "X2");
            // A disabled listener, present from the start, whose tag must not turn up in the
            // events.
            x->AddComponent<ContactLog>(events, "Xoff")->SetEnabled(false);
            // Weak handles, because some cases destroy X or Y during the step and a raw pointer
            // would dangle in the clean-up below.
            const engine::Weak<GameObject> objects[] = {engine::MakeWeak(x),
                                                        engine::MakeWeak(Box("Y", {0.2f, 0})),
                                                        engine::MakeWeak(Box("Z", {0, 0.2f}))};

            // If X removes itself at X1+Y, the rest of that pair (X2+Y, Y+X) and all of (X, Z)
            // fall away, and (Y, Z) remains. If it removes Y, the rest of that pair and (Y, Z)
            // fall away, while (X, Z) goes out in full to X1, X2 and Z.
            const Events expected =
                onSelf ? Events{"X1+Y", "Y+Z", "Z+Y"} : Events{"X1+Y", "X1+Z", "X2+Z", "Z+X"};
            EXPECT_EQ(Step(), expected);
            EXPECT_EQ(Step(), NoEvents) << "the survivors stay in touch";
            for (const auto& g : objects) world().DestroyImmediate(g.Get());
        }
    }
}

// Listeners switched off or added by a callback, while contacts are being sent
// from what the step gathered: a disabled one hears no more, an added one hears
// the contacts that begin after it arrived, not the one being sent.
TEST_F(Physics2DTest, CallbacksMayChangeTheListenersWhileContactsAreBeingSent) {
    struct Case {
        const char* name;
        bool onSelf;
        std::function<void(GameObject&)> act;
        Events expected;
    };
    // Turns off the object's logs and leaves its collider alone, so the other objects go on
    // hearing about it.
    auto disableLogs = [](GameObject& g) {
        for (const auto& c : g.Components()) {
            if (auto* log = dynamic_cast<ContactLog*>(c.get())) log->SetEnabled(false);
        }
    };
    auto addLog = [this](GameObject& g) { g.AddComponent<ContactLog>(events, "N"); };
    // With X's logs off after X1+Y, X2 hears nothing more, but Y and Z still report X. With Y's
    // logs off, Y+X and Y+Z are missing. A listener added to X misses Y, whose contact X's side is
    // just receiving, and first hears Z. Added to Y, it does hear X: Y's side of that same pair
    // had not been reached yet.
    const Case cases[] = {
        {"disable listeners", true, disableLogs, {"X1+Y", "Y+X", "Z+X", "Y+Z", "Z+Y"}},
        {"disable listeners", false, disableLogs, {"X1+Y", "X2+Y", "X1+Z", "X2+Z", "Z+X", "Z+Y"}},
        {"add a listener",
         true,
         addLog,
         {"X1+Y", "X2+Y", "Y+X", "X1+Z", "X2+Z", "N+Z", "Z+X", "Y+Z", "Z+Y"}},
        {"add a listener",
         false,
         addLog,
         {"X1+Y", "X2+Y", "Y+X", "N+X", "X1+Z", "X2+Z", "Z+X", "Y+Z", "N+Z", "Z+Y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.onSelf ? " self" : " other"));
        bool acted = false;
        Hook hook = [&](const std::string& tag, Collider2D& other) {
            // Acts once, at the first contact of X1, so that the change falls between X1 and X2 in
            // the delivery of a single pair.
            if (acted || tag != "X1") return;
            acted = true;
            c.act(c.onSelf ? *world().Find("X") : other.gameObject());
        };
        GameObject* x = Make("X", {0, 0});
        x->AddComponent<BoxCollider2D>();
        x->AddComponent<ContactLog>(events, "X1", &hook);
        x->AddComponent<ContactLog>(events, "X2");
        const engine::Weak<GameObject> objects[] = {engine::MakeWeak(x),
                                                    engine::MakeWeak(Box("Y", {0.2f, 0})),
                                                    engine::MakeWeak(Box("Z", {0, 0.2f}))};
        EXPECT_EQ(Step(), c.expected);
        for (const auto& g : objects) world().DestroyImmediate(g.Get());
    }
}

// Each hook goes only to the components that declare it, and one side declaring
// it is enough for the pair's contact to be sent.
TEST_F(Physics2DTest, EachHookReachesTheComponentsThatDeclareIt) {
    // This type and the next declare one hook each, unlike ContactLog, which declares both.
    struct Begins : engine::Component {
        explicit Begins(Events& e) : events(e) {}
        void OnTriggerEnter2D(Collider2D& other) override {
            events.push_back(gameObject().Name() + "+" + other.gameObject().Name());
        }
        Events& events;
    };
    struct Ends : engine::Component {
        explicit Ends(Events& e) : events(e) {}
        void OnTriggerExit2D(Collider2D& other) override {
            events.push_back(gameObject().Name() + "-" + other.gameObject().Name());
        }
        Events& events;
    };
    GameObject* a = Make("A", {0, 0});
    a->AddComponent<BoxCollider2D>();
    a->AddComponent<Ends>(events);
    GameObject* b = Make("B", {0.5f, 0});
    b->AddComponent<BoxCollider2D>();
    b->AddComponent<Begins>(events);
    // A has no hook for the begin and stays silent, yet the pair must be remembered from here on:
    // A is the one to hear the end.
    EXPECT_EQ(Step(), Events{"B+A"});
    b->transform().SetPosition({3, 0});
    // B has no hook for the end, so the separation gives a single entry.
    EXPECT_EQ(Step(), Events{"A-B"});
}

TEST_F(Physics2DTest, CategoryAndMaskKeepBuildingsApart) {
    constexpr std::uint32_t Troop = 1, Building = 2;
    // The category says what a shape is, the mask which categories it wants to meet; both are sets
    // of bits.
    auto tag = [](GameObject* g, std::uint32_t category, std::uint32_t mask) {
        auto* c = g->GetComponent<BoxCollider2D>();
        c->SetCategory(category);
        c->SetMask(mask);
        return c;
    };
    // All four boxes overlap, which makes six pairs. The two buildings leave each other's category
    // out of their masks, so five pairs remain, with two entries each.
    tag(Box("T1", {0, 0}), Troop, Troop | Building);
    Collider2D* t2 = tag(Box("T2", {0.1f, 0}), Troop, Troop | Building);
    tag(Box("B1", {0.2f, 0}), Building, Troop);
    tag(Box("B2", {0.3f, 0}), Building, Troop);
    EXPECT_EQ(Step(), (Events{"T1+T2", "T2+T1", "T1+B1", "B1+T1", "T1+B2", "B2+T1", "T2+B1",
                              "B1+T2", "T2+B2", "B2+T2"}));
    // T1's mask still admits troops, but a contact needs the consent of both sides.
    t2->SetMask(Building);  // T2 stops seeing troops: that pair ends, the others stay
    EXPECT_EQ(Step(), (Events{"T1-T2", "T2-T1"}));
}

TEST_F(Physics2DTest, SizeChangesTakeEffectAtTheNextStep) {
    GameObject* a = Box("A", {0, 0});
    Box("B", {2, 0});
    auto* box = a->GetComponent<BoxCollider2D>();
    EXPECT_EQ(Step(), NoEvents);
    // At a width of 3, A reaches 1.5, exactly B's left edge; at 2.9 it reaches 1.45 and leaves a
    // gap. The object itself does not move in either change.
    box->SetSize({3, 1});
    EXPECT_EQ(Step(), TouchAB);
    box->SetSize({2.9f, 1});
    EXPECT_EQ(Step(), SeparateAB);
}

TEST_F(Physics2DTest, ContactsFollowTheOrderCollidersBeganTakingPart) {
    // A row of touching unit boxes at x = 0.9 i, made in a scrambled order.
    const int order[] = {3, 0, 5, 1, 4, 2};
    std::vector<GameObject*> made;
    for (int i : order)
        made.push_back(Box("N" + std::to_string(i), {0.9f * static_cast<float>(i), 0}));
    // Lists the contacts for boxes that began taking part in the order of seq. Neighbours are 0.9
    // apart and touch, the next but one is at 1.8 and does not, so a difference of 1 marks a pair.
    // For 3, 0, 5, 1, 4, 2 the pairs are (3,4), (3,2), (0,1), (5,4) and (1,2): the earlier box
    // leads in each and sets the order of the list.
    auto expectedFor = [&](const std::vector<int>& seq) {
        Events out;
        for (std::size_t p = 0; p < seq.size(); ++p) {
            for (std::size_t q = p + 1; q < seq.size(); ++q) {
                if (std::abs(seq[p] - seq[q]) != 1) continue;
                const std::string a = "N" + std::to_string(seq[p]),
                                  b = "N" + std::to_string(seq[q]);
                out.push_back(a + "+" + b);
                out.push_back(b + "+" + a);
            }
        }
        return out;
    };
    EXPECT_EQ(Step(), expectedFor({3, 0, 5, 1, 4, 2}));
    made[0]->SetActive(false);  // N3 leaves and comes back last
    Step();
    made[0]->SetActive(true);
    // N3 is now last in the order, so it comes second in both of its pairs, and the contacts among
    // the others are no news.
    EXPECT_EQ(Step(), (Events{"N4+N3", "N3+N4", "N2+N3", "N3+N2"}));  // N4 came back before N2
    // All six leave and return in the order they were made, so the first sequence holds again,
    // with N3 back at the front.
    for (GameObject* g : made) g->SetActive(false);
    Step();
    for (GameObject* g : made) g->SetActive(true);
    EXPECT_EQ(Step(), expectedFor({3, 0, 5, 1, 4, 2}));
}

TEST_F(Physics2DTest, ContactsComeAfterUpdateAndBeforeLateUpdate) {
    // Moves its object from 5 to 0.5, onto B, during Update. The begin must appear in that same
    // frame, between the two entries this component writes.
    struct Mover : engine::Component {
        explicit Mover(Events& e) : events(e) {}
        void Update() override {
            events.push_back("update");
            transform().SetPosition({0.5f, 0});
        }
        void LateUpdate() override { events.push_back("late"); }
        Events& events;
    };
    GameObject* a = Box("A", {5, 0});
    a->AddComponent<Mover>(events);
    Box("B", {0, 0});
    EXPECT_EQ(Step(), (Events{"update", "A+B", "B+A", "late"}));
}

TEST_F(Physics2DTest, OverlapQueriesSeeShapesWhereTheyAreNow) {
    Box("A", {0, 0}, {2, 2});
    GameObject* b = Circle("B", {1, 0}, 0.5f);
    GameObject* c = Box("C", {0.5f, 0});
    GameObject* d = Box("D", {0, 0});
    // A category of its own, so that the mask ~4u passes D over.
    d->GetComponent<BoxCollider2D>()->SetCategory(4);
    Box("Off", {0, 0})->SetActive(false);
    GameObject* e = Box("E", {0, 0});
    e->GetComponent<BoxCollider2D>()->SetEnabled(false);
    auto names = [](const std::vector<Collider2D*>& cs) {
        std::vector<std::string> out;
        for (Collider2D* col : cs) out.push_back(col->gameObject().Name());
        return out;
    };
    using Names = std::vector<std::string>;
    // D ends at 0.5 and is missed here. In the next query C is found by its left edge, which lies
    // exactly on x = 0, while B begins at 0.5.
    EXPECT_EQ(names(physics().OverlapPoint({0.9f, 0.1f})), (Names{"A", "B", "C"}));
    EXPECT_EQ(names(physics().OverlapPoint({0, 0})), (Names{"A", "C", "D"}));
    EXPECT_EQ(names(physics().OverlapPoint({0, 0}, ~4u)), (Names{"A", "C"}));
    b->transform().SetPosition({5, 5});  // moved since the last step
    c->SetActive(false);
    EXPECT_EQ(names(physics().OverlapPoint({0.9f, 0.1f})), (Names{"A"}));
    // From B's centre at (5, 5), the point (5.3, 5.3) is 0.42 away and (5.4, 5.4) is 0.57, on
    // either side of the radius 0.5.
    EXPECT_EQ(names(physics().OverlapPoint({5.3f, 5.3f})), (Names{"B"}))
        << "inside the circle's radius";
    EXPECT_EQ(names(physics().OverlapPoint({5.4f, 5.4f})), Names{}) << "inside its bounds only";
    // The centres are 1.414 apart: radii of 0.9 + 0.5 = 1.4 just fail to meet, 1 + 0.5 = 1.5 do.
    EXPECT_EQ(names(physics().OverlapCircle({4, 4}, 0.9f)), Names{});
    EXPECT_EQ(names(physics().OverlapCircle({4, 4}, 1)), (Names{"B"}));
    // The circle reaches x = 1, A's right edge, and touching counts as overlap here too.
    EXPECT_EQ(names(physics().OverlapCircle({2.5f, 0}, 1.5f)), (Names{"A"}));
    Step();  // C has left: the shapes are renumbered
    // No frame runs between these changes and the query. D now passes the mask, and E takes part
    // again but with the category that the mask leaves out.
    d->GetComponent<BoxCollider2D>()->SetCategory(1);
    auto* eBox = e->GetComponent<BoxCollider2D>();
    eBox->SetCategory(4);
    eBox->SetEnabled(true);
    EXPECT_EQ(names(physics().OverlapPoint({0, 0}, ~4u)), (Names{"A", "D"}))
        << "categories as they are now";
}

// The grid against a brute-force count of begins and ends over a moving mixed
// crowd (a few leaping onto others each step), at cell sizes well below, near
// and above the common shape size, in one block of cells and split in two
// far-apart groups (which makes the grid hash its cells).
TEST_F(Physics2DTest, MatchesBruteForceAtAnyCellSize) {
    // A size of zero is refused with a warning, and the default remains in force.
    physics().SetCellSize(0);
    EXPECT_TRUE(tw.Logged(engine::LogType::Warning, "cell size"));
    EXPECT_EQ(physics().CellSize(), engine::Physics2D::DefaultCellSize);

    // What the brute-force check needs to know of a body. For circles, half.x is the radius.
    struct Body {
        GameObject* go;
        bool circle;
        Vec2 half;
    };
    // Records contacts as pairs of body numbers. It reads the other body's number from its
    // object's name, so names must be plain integers.
    struct Log : engine::Component {
        Log(std::vector<std::pair<int, int>>& beganList,
            std::vector<std::pair<int, int>>& endedList, int bodyIndex)
            : began(beganList), ended(endedList), index(bodyIndex) {}
        void OnTriggerEnter2D(Collider2D& other) override {
            began.push_back({index, std::stoi(other.gameObject().Name())});
        }
        void OnTriggerExit2D(Collider2D& other) override {
            ended.push_back({index, std::stoi(other.gameObject().Name())});
        }
        std::vector<std::pair<int, int>>&began, &ended;
        int index;
    };
    // Works out overlap from positions and sizes alone, apart from the engine's own shape test.
    // Boxes compare their distance on each axis with the sum of half sizes, circles the distance
    // of their centres with the sum of radii. For a mixed pair, the circle's centre is clamped
    // into the box to find the nearest point. Borders count as touching, and bodies must be
    // neither turned nor scaled.
    auto touching = [](const Body& a, const Body& b) {
        const Vec2 pa = a.go->transform().Position().xy(), pb = b.go->transform().Position().xy();
        const Vec2 d = pb - pa;
        if (!a.circle && !b.circle) {
            return std::abs(d.x) <= a.half.x + b.half.x && std::abs(d.y) <= a.half.y + b.half.y;
        }
        if (a.circle && b.circle) return d.Length() <= a.half.x + b.half.x;
        const Body& box = a.circle ? b : a;
        const Vec2 c = a.circle ? pa : pb, p = a.circle ? pb : pa;
        const Vec2 q{std::clamp(c.x, p.x - box.half.x, p.x + box.half.x),
                     std::clamp(c.y, p.y - box.half.y, p.y + box.half.y)};
        const float r = a.circle ? a.half.x : b.half.x;
        return (c - q).Length() <= r;
    };

    struct Layout {
        float cell;
        Vec2 farGroup;  // where every other body is moved to
    };
    const Layout layouts[] = {{0.f, {0, 0}},  // 0: picked at every step
                              {0.f, {5000, -3000}}, {0.25f, {0, 0}},        {1.0f, {0, 0}},
                              {4.0f, {0, 0}},       {0.25f, {5000, -3000}}, {1.0f, {-800, 900}}};
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(testing::Message()
                     << "cell " << layout.cell << ", far group at " << layout.farGroup.x);
        if (layout.cell > 0) {
            physics().SetCellSize(layout.cell);
        } else {
            physics().SetAutomaticCellSize();
        }
        engine::Random& rnd = tw.engine().random();
        // The same seed for each layout gives the same starting crowd, apart from the shift of the
        // far group, so that the layouts differ in the grid's work and not in the sizes drawn.
        rnd.InitState(7);
        std::vector<Body> bodies;
        std::vector<std::pair<int, int>> got, gotEnds;
        for (int i = 0; i < 160; ++i) {
            // Bodies with odd numbers go to the far group; where its position is (0, 0), both
            // groups mix in one field.
            const Vec2 origin = i % 2 ? layout.farGroup : Vec2{};
            GameObject* go =
                Make(std::to_string(i), origin + Vec2{rnd.Range(0.f, 12.f), rnd.Range(0.f, 12.f)});
            const bool circle = rnd.Value() < 0.4f;
            // Bodies 0, 40, 80 and 120 get a size of 9, against at most 1.5 for the rest.
            const float size =
                i % 40 == 0 ? 9.f : rnd.Range(0.05f, 1.5f);  // a few span the hash's limit
            if (circle) {
                go->AddComponent<CircleCollider2D>(size / 2);
                bodies.push_back({go, true, {size / 2, size / 2}});
            } else {
                const Vec2 s{size, rnd.Range(0.05f, 1.5f)};
                go->AddComponent<BoxCollider2D>(s);
                bodies.push_back({go, false, s / 2});
            }
            go->AddComponent<Log>(got, gotEnds, i);
        }
        // Whether each pair touched in the last frame. Entries with i < j are the ones in use.
        std::vector<std::vector<bool>> before(bodies.size(),
                                              std::vector<bool>(bodies.size(), false));
        for (int frame = 0; frame < 20; ++frame) {
            got.clear();
            gotEnds.clear();
            tw.Step();
            std::vector<std::pair<int, int>> expected, expectedEnds;
            for (std::size_t i = 0; i < bodies.size(); ++i) {
                for (std::size_t j = i + 1; j < bodies.size(); ++j) {
                    const bool now = touching(bodies[i], bodies[j]);
                    // The list is chosen by the present state, but it grows only when that state
                    // has changed. Bodies were made in the order of their numbers, so going
                    // through i < j and writing the lower number first gives the order in which
                    // the engine must report.
                    auto& list = now ? expected : expectedEnds;
                    if (now != before[i][j]) {
                        list.push_back({static_cast<int>(i), static_cast<int>(j)});
                        list.push_back({static_cast<int>(j), static_cast<int>(i)});
                    }
                    before[i][j] = now;
                }
            }
            // Compares order as well as content. A mismatch ends the test here, before later
            // frames can repeat it.
            ASSERT_EQ(got, expected) << "frame " << frame;
            ASSERT_EQ(gotEnds, expectedEnds) << "frame " << frame;
            for (Body& b : bodies) {
                const Vec3 p = b.go->transform().Position();
                b.go->transform().SetPosition(
                    {p.x + rnd.Range(-0.3f, 0.3f), p.y + rnd.Range(-0.3f, 0.3f)});
            }
            // A few leap across the field in one step, leaving their contacts behind.
            for (int k = 0; k < 3; ++k) {
                // Draws two bodies and puts the second beside the first. With two distant groups
                // this can carry a body from one to the other.
                const Vec3 p = bodies[rnd.NextU32() % bodies.size()].go->transform().Position();
                bodies[rnd.NextU32() % bodies.size()].go->transform().SetPosition(
                    {p.x + 0.1f, p.y - 0.1f});
            }
        }
        // The logs refer to lists that belong to this round of the loop, so the bodies have to go
        // before the lists do.
        for (Body& b : bodies) world().DestroyImmediate(b.go);
    }
}

// Troops strung out along a few lines far apart (three to a unit of line), walking
// both ways, in cells of about their size: a block of such cells around them would
// be mostly empty, so the grid sorts its cells instead. The begins and ends match a
// count over every pair at every step.
TEST_F(Physics2DTest, CrowdsAlongFarApartLinesMatchEveryPair) {
    physics().SetCellSize(0.4f);
    engine::Random& rnd = tw.engine().random();
    rnd.InitState(11);
    struct Walker {
        GameObject* go;
        Collider2D* collider;
        float dx;
    };
    std::vector<Walker> walkers;
    // Every fourth walker shares a line: 300 on each, spread over 100 units. The lines are 400
    // units apart, so walkers on different lines cannot meet.
    for (int i = 0; i < 1200; ++i) {
        const float lineY = 400.f * static_cast<float>(i % 4);
        GameObject* go = Make("t", {rnd.Range(0.f, 100.f), lineY + rnd.Range(-0.25f, 0.25f)});
        // The walkers carry no listener. The test relies on the step's statistics, which must
        // count contacts that nobody hears.
        walkers.push_back({go, go->AddComponent<CircleCollider2D>(0.15f), i % 2 ? 0.03f : -0.03f});
    }
    // One flat table with a row for each walker; the pair (a, b) with a < b is at a * size + b.
    std::vector<char> before(walkers.size() * walkers.size(), 0);
    for (int frame = 0; frame < 12; ++frame) {
        tw.Step();
        std::size_t begins = 0, ends = 0;
        std::vector<engine::Shape2D> shapes;
        // Taken once per frame, since the loops below go through 1200 * 1199 / 2 = 719,400 pairs.
        for (const Walker& w : walkers) shapes.push_back(w.collider->WorldShape());
        for (std::size_t a = 0; a < walkers.size(); ++a) {
            for (std::size_t b = a + 1; b < walkers.size(); ++b) {
                // Uses the engine's own shape test, so what is checked here is whether the grid
                // finds each pair, not the geometry.
                const bool now = shapes[a].Overlaps(shapes[b]);
                char& was = before[a * walkers.size() + b];
                // The conditions add 0 or 1, and each pair counts once, unlike the event lists
                // above, which name both sides.
                begins += now && !was;
                ends += was && !now;
                was = now;
            }
        }
        // The numbers are compared, not the pairs. An assertion, as a wrong frame would make the
        // later ones hard to read.
        ASSERT_EQ(physics().LastStepStats().begins, begins) << "frame " << frame;
        ASSERT_EQ(physics().LastStepStats().ends, ends) << "frame " << frame;
        for (Walker& w : walkers) {
            const Vec3 p = w.go->transform().Position();
            // Steps of 0.03 are small against the cell size of 0.4, so a walker stays in or next
            // to its former cells from one frame to the next.
            w.go->transform().SetPosition({p.x + w.dx, p.y});
        }
    }
    for (Walker& w : walkers) world().DestroyImmediate(w.go);
}

}  // namespace
