/*
 * Checks a registry of scene elements and the parts attached to one element. Registering an
 * element initialises it and makes it available to Resolve by class and id, and unregistering
 * frees it. A config component does this for a whole list when its object is activated, filling
 * the members that elements declared in DeclareInjections before their Init runs. The manager is a
 * shared instance, so each test ends by resetting static state.
 */
#include "framework/SceneElement.h"

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "framework/SceneElementBlocks.h"
#include "framework/StaticReset.h"

namespace {

using Tessel::InjectionList;
using Tessel::SceneElement;
using Tessel::SceneElementManager;

// Counts its calls, so tests can tell that registration initialises an element once and that
// removal frees it once.
struct Panel : SceneElement {
    int inits = 0;
    int frees = 0;
    void Init(const std::any*) override { ++inits; }
    void Free() override { ++frees; }
};
struct WidePanel : Panel {};

// Wants the panel "B" and the one Hud, and inherits the panel from its base.
struct Hud : SceneElement {
    Panel* anyPanel = nullptr;
    void Init(const std::any*) override {}
    void DeclareInjections(InjectionList& list) override { list.InjectElement(anyPanel); }
};
struct Screen : Hud {
    Panel* second = nullptr;
    Hud* hud = nullptr;
    // Copies second as it was when Init ran, which shows whether injection had already happened.
    Panel* seenAtInit = nullptr;
    void Init(const std::any*) override { seenAtInit = second; }
    void DeclareInjections(InjectionList& list) override {
        // Without the call to the base, anyPanel would not be declared and would stay null.
        Hud::DeclareInjections(list);
        list.InjectElement(second, "B");
        list.InjectElement(hud);
    }
};

class SceneElementTest : public ::testing::Test {
protected:
    template <class T>
    T* Make(const std::string& id) {
        auto* e = tw.world().CreateGameObject(id)->AddComponent<T>();
        // The id is set before the element is registered, since the manager tells elements apart
        // by it.
        e->ID = id;
        return e;
    }
    // Runs before the fixture's members are destroyed, so the registry is cleared while the world
    // and its elements still exist.
    void TearDown() override { Tessel::StaticReset::ResetAll(); }

    TestWorld tw;
    SceneElementManager& manager = SceneElementManager::Instance();
};

TEST_F(SceneElementTest, ResolvesByExactClassThenById) {
    Panel* a = Make<Panel>("A");
    Panel* b = Make<Panel>("B");
    WidePanel* wide = Make<WidePanel>("W");
    manager.RegisterElement(a);
    manager.RegisterElement(b);
    manager.RegisterElement(wide);
    // Two elements are registered as exactly Panel, so the unknown id "C" gives null and does not
    // fall back to the first. An id also reaches a derived class: "W" asked for as a Panel gives
    // the WidePanel.
    struct Case {
        std::string id;
        Panel* want;
    } cases[] = {{"", a}, {"A", a}, {"B", b}, {"C", nullptr}, {"W", wide}};
    for (const Case& c : cases) EXPECT_EQ(manager.Resolve<Panel>(c.id), c.want) << c.id;
    // One element of a class answers any id; a base class finds nothing of a derived one.
    EXPECT_EQ(manager.Resolve<WidePanel>("nobody"), wide);
    EXPECT_EQ(manager.Resolve<Hud>(), nullptr);
    EXPECT_EQ(a->inits, 1);
}

TEST_F(SceneElementTest, DuplicateIdIsRefusedAndNotInitialised) {
    Panel* first = Make<Panel>("Same");
    Panel* second = Make<Panel>("Same");
    manager.RegisterElement(first);
    manager.RegisterElement(second);
    // The first holder of an id keeps it; the refused element gets no Init, so it has nothing to
    // undo.
    EXPECT_EQ(second->inits, 0);
    EXPECT_TRUE(tw.log().Contains("An element with the same id [Same] already exists."));
    EXPECT_EQ(manager.Resolve<Panel>(), first);
}

TEST_F(SceneElementTest, UnregisteringFreesAndDropsTheEmptyClass) {
    Panel* a = Make<Panel>("A");
    manager.RegisterElement(a);
    manager.UnregisterElement(a);
    EXPECT_EQ(a->frees, 1);
    EXPECT_FALSE(manager.ContainsElement(a));
    EXPECT_EQ(manager.Resolve<Panel>(), nullptr);
    // Removing an element that is no longer registered logs an error and does not call Free a
    // second time.
    manager.UnregisterElement(a);
    EXPECT_EQ(a->frees, 1);
    EXPECT_TRUE(tw.log().Contains("Element manager doesn't contain an element with ID [A]"));
}

TEST_F(SceneElementTest, ConfigInjectsListedElementsWhateverTheirOrder) {
    // The holder starts inactive so that the config does its work on activation, after _elements
    // has been filled.
    engine::GameObject* holder = tw.world().CreateGameObject("Elements", nullptr, false);
    auto* config = holder->AddComponent<Tessel::SceneElementConfig>();
    Screen* screen = Make<Screen>("Screen");
    Panel* a = Make<Panel>("A");
    Panel* b = Make<Panel>("B");
    config->_elements = {screen, a, b};  // the screen comes before what it wants
    holder->SetActive(true);

    EXPECT_EQ(screen->second, b);
    EXPECT_EQ(screen->seenAtInit, b) << "injected before Init";
    EXPECT_EQ(screen->anyPanel, a) << "the base class's member, first of its class";
    EXPECT_EQ(screen->hud, nullptr) << "a Screen is not found as a Hud";
    EXPECT_EQ(a->inits, 1);

    // The panels sit on objects of their own, not under the holder, so their counters can still be
    // read after it is gone. Each is freed once, which makes 2.
    tw.world().Destroy(holder);
    tw.Step();
    EXPECT_EQ(a->frees + b->frees, 2);
    EXPECT_EQ(manager.Resolve<Screen>(), nullptr);
}

struct Owner : SceneElement {
    void Init(const std::any*) override {}
};
struct Counter : Tessel::ElementComponent<Owner> {
    int on = 0, off = 0;
    void OnActivate() override { ++on; }
    void OnDeactivate() override { ++off; }
};
struct Shown : Tessel::ElementSubUI<Owner> {
    int inits = 0;
    void Init() override { ++inits; }
};
struct OwnerUI : Tessel::ElementUI<Owner> {};

TEST_F(SceneElementTest, PartsFindEachOtherThroughTheContainer) {
    Owner* owner = Make<Owner>("Owner");
    // The container ties parts to one owner; a part is initialised when it is added and looked up
    // by its class.
    Tessel::ElementComponents<Owner> parts(owner);
    Counter counter;
    parts.Add(&counter);
    EXPECT_TRUE(counter.IsInited());
    EXPECT_EQ(parts.Get<Counter>(), &counter);
    EXPECT_FALSE(parts.Contains<Tessel::ElementModel>());

    // The counter is not active yet, so this Deactivate is not reported. Of the two Activate calls
    // that follow, the second finds it active already, which leaves on at 1 and off at 0.
    counter.Deactivate();
    counter.Activate();
    counter.Activate();
    EXPECT_EQ(counter.on, 1);
    EXPECT_EQ(counter.off, 0);

    // The screen hands the owner to a hidden sub-screen too, and hides with the element.
    engine::GameObject* screen = tw.world().CreateGameObject("Screen");
    auto* ui = screen->AddComponent<OwnerUI>();
    engine::GameObject* sub = tw.world().CreateGameObject("Sub", screen, false);
    auto* shown = sub->AddComponent<Shown>();
    // Adding the main screen also initialises the sub-screen below it, although that object is
    // inactive.
    parts.Add(ui);
    EXPECT_EQ(shown->inits, 1);
    bool closed = false;
    // The callback given to Show is kept until the sub-screen is closed, and CloseUI then runs it.
    shown->Show([&] { closed = true; });
    EXPECT_TRUE(sub->activeSelf());
    shown->CloseUI();
    EXPECT_TRUE(closed);
    ui->Deactivate();
    EXPECT_FALSE(screen->activeSelf());

    parts.Add(nullptr);
    EXPECT_TRUE(tw.log().Contains("Tried to add a null view for Element type [Owner]."));
    // The counter is a local declared after the container and is destroyed before it, so it is
    // taken out first.
    parts.Remove(&counter);
    EXPECT_FALSE(parts.Contains<Counter>());
}

}  // namespace
