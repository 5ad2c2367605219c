/*
 * Exercises the helpers for searching an object tree, setting layers, building paths, editing
 * positions and destroying objects, plus the colour alpha helper. The tests share one small tree
 * whose names differ by spaces, by containing one another and by depth, so that each search rule
 * gives a different answer. Objects belong to the test world, and the fixture keeps plain pointers
 * to them.
 */
#include "framework/EngineExtension.h"

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "engine/World.h"

namespace {

// root
//   " Button "          (layer 5)
//     "Label"
//       "Button Icon"
//   "Panel"
//     "Button"
//     "Icon"
class EngineExtensionTest : public ::testing::Test {
protected:
    // Names and positions in the tree matter: " Button " has outer spaces, "Button Icon" contains
    // two searched words, and "Button" and "Icon" also occur below the second child. Renaming or
    // reordering objects changes the expected results.
    void SetUp() override {
        auto& w = world.world();
        root = w.CreateGameObject("Root");
        button = w.CreateGameObject(" Button ", root);
        button->SetLayer(5);
        label = w.CreateGameObject("Label", button);
        buttonIcon = w.CreateGameObject("Button Icon", label);
        panel = w.CreateGameObject("Panel", root);
        panelButton = w.CreateGameObject("Button", panel);
        icon = w.CreateGameObject("Icon", panel);
    }

    TestWorld world;
    engine::GameObject *root, *button, *label, *buttonIcon, *panel, *panelButton, *icon;
};

TEST_F(EngineExtensionTest, FindsChildrenByTrimmedNameBreadthOfEachLevelFirst) {
    // The stored name is " Button " and the search is "Button", so the stored side is trimmed; the
    // " Panel" search below shows that the argument is trimmed as well.
    EXPECT_EQ(EngineExtension::GetChildByName(root, "Button"), button);
    EXPECT_TRUE(EngineExtension::ExistChildByName(root, " Panel"));
    EXPECT_FALSE(EngineExtension::ExistChildByName(root, "Icon"));  // not a direct child

    // With the exact flag on, "Button Icon" does not match although it is reached earlier, so the
    // search goes on to the one under Panel.
    EXPECT_EQ(EngineExtension::GetChildRecursionByName(root, "Icon", true), icon);
    // Contains-search: the direct child " Button " wins over deeper matches.
    EXPECT_EQ(EngineExtension::GetChildRecursionByName(root, "Butt", false), button);
    // Depth first below the first child before the second child's subtree.
    EXPECT_EQ(EngineExtension::GetChildRecursionByName(root, "Icon", false), buttonIcon);

    std::vector<engine::GameObject*> all{panel};  // cleared first
    EngineExtension::GetChildRecursionByName(root, "Button", false, all);
    // The order is that of the search: a match at one level, then the first child's subtree, then
    // the second's. The initial panel entry is gone.
    EXPECT_EQ(all, (std::vector<engine::GameObject*>{button, buttonIcon, panelButton}));
    EngineExtension::GetChildRecursionByName(root, "Button", true, all);
    // Exact matching still trims, so " Button " stays in while "Button Icon" drops out.
    EXPECT_EQ(all, (std::vector<engine::GameObject*>{button, panelButton}));
    EXPECT_EQ(EngineExtension::GetChildRecursionByName(nullptr, "Button", true), nullptr);
}

TEST_F(EngineExtensionTest, LayersSpareExcludedObjectsButStillReachTheirChildren) {
    panel->SetLayer(7);
    // 2 is the new layer; 5 and 7 are the layers to leave alone. Button (5) and panel (7) keep
    // theirs, yet the objects below them become 2.
    EngineExtension::SetLayerIncludeChild(root, 2, 5, 7);
    EXPECT_EQ(root->Layer(), 2);
    EXPECT_EQ(button->Layer(), 5);
    EXPECT_EQ(panel->Layer(), 7);
    for (auto* g : {label, buttonIcon, panelButton, icon}) EXPECT_EQ(g->Layer(), 2) << g->Name();
}

TEST_F(EngineExtensionTest, PathsPositionsAndDeferredDestroy) {
    // Paths use the names as stored, so the spaces around "Button" remain.
    EXPECT_EQ(EngineExtension::GetObjectPath(buttonIcon), "Root/ Button /Label/Button Icon");

    panel->transform().SetLocalPosition({10, 0, 0});
    EngineExtension::SetPositionY(icon->transform(), 4);
    EngineExtension::SetLocalPositionX(icon->transform(), 1);
    // Panel stands at x = 10 and the icon's local x is 1, giving a world x of 11. The y of 4 was
    // set in world space.
    EXPECT_EQ(icon->transform().Position(), (engine::Vec3{11, 4, 0}));
    icon->transform().SetLocalScale({2, 2, 2});
    EngineExtension::Reset(icon->transform());
    EXPECT_EQ(icon->transform().LocalPosition(), (engine::Vec3{0, 0, 0}));
    EXPECT_EQ(icon->transform().LocalScale(), engine::Vec3::One());

    EngineExtension::DestroyBasedOnRunning(panel);
    // Destruction is deferred, so the child is still alive until the step ends the frame.
    EXPECT_TRUE(icon->IsAlive());
    world.Step();
    EXPECT_EQ(EngineExtension::GetChildByName(root, "Panel"), nullptr);
}

TEST_F(EngineExtensionTest, AnObjectOnItsWayOutIsNoLongerInTheSceneAndColoursTakeAnAlpha) {
    EXPECT_TRUE(EngineExtension::IsInScene(icon));
    EXPECT_FALSE(EngineExtension::IsInScene(nullptr));
    world.world().Destroy(panel);
    // No step has run yet: the check has to notice that an ancestor is marked for destruction, not
    // just the object itself.
    EXPECT_FALSE(EngineExtension::IsInScene(icon))
        << "destroyed with its parent, at the frame's end";
    EXPECT_TRUE(EngineExtension::IsInScene(button));

    const engine::Color red{1, 0, 0, 1};
    // Without a second argument the alpha becomes 0; the colour channels are kept.
    EXPECT_EQ(ColorExtend::WithAlpha(red), (engine::Color{1, 0, 0, 0}));
    EXPECT_EQ(ColorExtend::WithAlpha(red, 0.25f), (engine::Color{1, 0, 0, 0.25f}));
}

}  // namespace
