/*
 * Checks the hints and buttons of the props on the shipped levels: when a hint appears, what it
 * says in each language, and that it covers no building. The level's guide steps come before a
 * prop's hint, so tests finish those steps first, then give the hint half a second to pop in.
 * Texts are compared with the language files, and positions are turned into screen pixels so that
 * UI and battlefield can be compared.
 */
#include "features/PropEntry.h"
#include "screens/GameUIManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <pugixml.hpp>

#include "BuildInfo.h"

#include "BattleFixture.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"
#include "engine/World.h"
#include "features/GameGuideManager.h"
#include "features/GameGuideSystem.h"
#include "features/GoodsConfig.h"
#include "features/PropSystem.h"
#include "framework/LocalizationManager.h"
#include "services/AdCalls.h"

namespace {

using namespace actors;

class PropHintTest : public BattleTest {
protected:
    // The shipped level, through the normal flow.
    void PlayShipped(int levelID) {
        // The level number and the scene come first, then the start of the battle. The guide steps
        // can be finished only after that, as they appear once play begins.
        Levels().LevelID().SetValue(levelID);
        tw.world().LoadSceneNow("Game");
        tw.Step();
        GameManager::Instance()->StartGame();
        FinishGuideSteps();
        tw.RunFor(0.5);  // the hint has popped in
    }
    // The level's guide steps that show at once come before a prop's hint.
    static void FinishGuideSteps() {
        auto& guide = App::Instance().GetSystem<GameGuideSystem>();
        // Finishing one step can bring up the next, hence the loop. The limit of ten keeps a guide
        // that does not end from hanging the test.
        for (int i = 0; i < 10 && guide.GuideOnScreen() != 0; ++i)
            GameGuideManager::Instance()->FinishNowGuide();
    }
    static PropEntry* Entry(int id) {
        for (auto* e : dynamic_cast<GameUIManager*>(GameManager::Instance()->gameUIManager)
                           ->gameUI->propPanel->Children()) {
            // Children of the panel without a PropEntry are skipped. The result is null if no
            // button has this id, which callers check before they rely on it.
            if (auto* entry = e->GetComponent<PropEntry>(); entry && entry->propID == id)
                return entry;
        }
        return nullptr;
    }
    static std::string Shown(const PropEntry& e) {
        return e.desPanel->GetComponentInChildren<engine::Text>(true)->text;
    }
    // The text of `tag` as the language's table file has it.
    static std::string TableText(const std::string& code, const std::string& tag) {
        // Reads the file directly instead of asking the localization manager, so the expected text
        // does not come from the code under test. A missing tag gives an empty string, not an
        // error.
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_file(
            (std::string(LINEHOLDS_SOURCE_ASSETS) + "/strings-" + code + ".xml").c_str()))
            << code;
        return doc.child("Resources")
            .find_child_by_attribute("string", "name", tag.c_str())
            .attribute("text")
            .as_string();
    }
    // Pixels, y down.
    struct Box {
        float left, top, right, bottom;
        bool Overlaps(const Box& o) const {
            // The comparisons are strict, so boxes that merely touch do not overlap: with one
            // ending at x = 10 and the other starting there, 10 < 10 is false.
            return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
        }
    };
    static Box UiBox(const engine::RectTransform& rt) {
        const engine::Rect r = rt.WorldRect();
        const engine::Canvas* canvas = rt.GetCanvas();
        const engine::Vec2 a = canvas->CanvasToScreen(r.Min()), b = canvas->CanvasToScreen(r.Max());
        // Canvas and screen may run in opposite directions vertically, so the corners are sorted
        // again after the conversion.
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    // Everything an actor draws: its pictures, its power label and slot markers.
    Box ActorBox(const GameActor& actor) {
        auto& screen = tw.engine().screen();
        const engine::Camera* cam = engine::Camera::Main();
        // Starts inside out, so the first point added sets all four edges. An actor that draws
        // nothing keeps this box, and it overlaps nothing.
        Box box{1e9f, 1e9f, -1e9f, -1e9f};
        // Adds the four corners around a centre in world units, converting each to pixels and
        // widening the box to hold it.
        auto add = [&](engine::Vec3 centre, engine::Vec2 half) {
            for (float sx : {-1.f, 1.f}) {
                for (float sy : {-1.f, 1.f}) {
                    const engine::Vec2 p = cam->WorldToScreen(
                        {centre.x + sx * half.x, centre.y + sy * half.y, 0}, screen);
                    box = {std::min(box.left, p.x), std::min(box.top, p.y),
                           std::max(box.right, p.x), std::max(box.bottom, p.y)};
                }
            }
        };
        std::vector<engine::SpriteRenderer*> sprites;
        actor.gameObject().GetComponentsInChildren(sprites);
        for (auto* s : sprites) {
            // The scale includes that of the parents, so the box matches the size as drawn. Half
            // of it goes to each side of the centre.
            const engine::Vec3 k = s->transform().LossyScale();
            add(s->transform().Position(), {s->Size().x * k.x / 2, s->Size().y * k.y / 2});
        }
        std::vector<engine::TextRenderer*> labels;
        actor.gameObject().GetComponentsInChildren(labels);
        for (auto* t : labels) {
            const float h = t->FontSize() * t->transform().LossyScale().y;
            // The width is an estimate of 0.7 of the letter height per character, given here as
            // half of that. A two-digit label of height 1 counts as 1.4 wide.
            add(t->transform().Position(),
                {h * 0.35f * static_cast<float>(t->Text().size()), h / 2});
        }
        return box;
    }
};

// One hint at a time: the level's guide step speaks first, the prop's hint follows it.
TEST_F(PropHintTest, APropsHintWaitsForTheGuideStepOnScreen) {
    auto& guide = App::Instance().GetSystem<GameGuideSystem>();
    for (const GoodsData* prop : GoodsConfig::Instance().FindAllPropDatas()) {
        SCOPED_TRACE(prop->Name);
        // The steps of PlayShipped are written out here because that helper finishes the guide,
        // and this test needs to see the guide still speaking.
        Levels().LevelID().SetValue(prop->UnlockLevel);
        tw.world().LoadSceneNow("Game");
        tw.Step();
        GameManager::Instance()->StartGame();
        tw.RunFor(0.5);
        PropEntry* e = Entry(prop->IntID);
        ASSERT_NE(e, nullptr);
        // Without a step on screen the two checks below would prove nothing about the waiting.
        ASSERT_NE(guide.GuideOnScreen(), 0) << "the shipped guide speaks on the unlock level";
        EXPECT_FALSE(e->desPanel->activeInHierarchy());
        EXPECT_FALSE(e->guideHandObj->activeInHierarchy());
        FinishGuideSteps();
        tw.RunFor(0.5);
        EXPECT_TRUE(e->desPanel->activeInHierarchy());
        EXPECT_TRUE(e->guideHandObj->activeInHierarchy());
    }
}

// Switches the language while the hint is on screen, so it also shows that a visible hint takes on
// the new text.
TEST_F(PropHintTest, TheHintTellsWhatThePropDoesInEveryLanguage) {
    const char* languages[] = {"en", "de", "fr", "es", "zh", "jp"};
    for (const GoodsData* prop : GoodsConfig::Instance().FindAllPropDatas()) {
        SCOPED_TRACE(prop->Name);
        PlayShipped(prop->UnlockLevel);
        PropEntry* e = Entry(prop->IntID);
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(e->desPanel->activeInHierarchy()) << "the hint shows on its unlock level";
        std::vector<std::string> seen;
        for (const char* code : languages) {
            SCOPED_TRACE(code);
            LocalizationManager::Instance().SetLanguage(code);
            // The hint is read after one frame in the new language.
            tw.Step();
            const std::string want = TableText(code, prop->DescribeTag);
            // An empty text would mean a missing tag, and comparing against it could hide that.
            ASSERT_FALSE(want.empty()) << "the table has the catalogue's tag " << prop->DescribeTag;
            EXPECT_EQ(Shown(*e), want);
            seen.push_back(Shown(*e));
        }
        // Sorting puts equal texts side by side, which std::unique needs to find them. It returns
        // the end only if the six texts all differ.
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end())
            << "each language its own text";
        // The manager is shared, so the language is set back before the next prop's level is
        // loaded.
        LocalizationManager::Instance().SetLanguage("en");
    }
}

TEST_F(PropHintTest, TheHintAndItsHandCoverNoBuildingOfItsLevelOnTallAndTallerPhones) {
    const engine::Vec2 screens[] = {{1080, 1920}, {1080, 2400}};
    for (const GoodsData* prop : GoodsConfig::Instance().FindAllPropDatas()) {
        for (engine::Vec2 size : screens) {
            SCOPED_TRACE(prop->Name + " on " + std::to_string(static_cast<int>(size.y)));
            // The screen size is set before the level loads, so the layout and the camera start
            // out with it.
            tw.engine().screen().width = static_cast<int>(size.x);
            tw.engine().screen().height = static_cast<int>(size.y);
            PlayShipped(prop->UnlockLevel);
            PropEntry* e = Entry(prop->IntID);
            ASSERT_NE(e, nullptr);
            ASSERT_TRUE(e->desPanel->activeInHierarchy());
            const Box hint = UiBox(*e->desPanel->GetComponent<engine::RectTransform>());
            ASSERT_TRUE(e->guideHandObj->activeInHierarchy());
            const Box hand = UiBox(*e->guideHandObj->GetComponent<engine::RectTransform>());
            EXPECT_GE(hint.left, 0.f);
            EXPECT_LE(hint.right, size.x);
            EXPECT_GT(hint.bottom - hint.top, 60.f) << "room for two lines";
            int actors = 0;
            for (GameActor* a : Actors().NowLevelActors()) {
                EXPECT_FALSE(hint.Overlaps(ActorBox(*a)))
                    << "covers actor " << a->ownActorData->actorID;
                EXPECT_FALSE(hand.Overlaps(ActorBox(*a)))
                    << "the hand covers actor " << a->ownActorData->actorID;
                // Counted so that an empty list of actors, for which the loop checks nothing,
                // cannot pass.
                ++actors;
            }
            EXPECT_GT(actors, 1);
            // Nor does it hide the top row.
            GameUI* ui =
                dynamic_cast<GameUIManager*>(GameManager::Instance()->gameUIManager)->gameUI;
            for (engine::GameObject* top :
                 {&ui->levelText->gameObject(), &ui->btnRestart->gameObject()}) {
                EXPECT_FALSE(hint.Overlaps(UiBox(*top->GetComponent<engine::RectTransform>())))
                    << top->Name();
            }
            // A box overlaps itself only if it has a real width and height, so this fails for a
            // collapsed hint that would have passed the checks above.
            EXPECT_TRUE(hint.Overlaps(hint)) << "the check can see an overlap";
        }
    }
}

// The hint pops in as it shows, and the video badge of a prop that only a video can
// pay for keeps hopping.
TEST_F(PropHintTest, TheHintPopsInAndTheVideoBadgeHops) {
    Levels().LevelID().SetValue(3);
    tw.world().LoadSceneNow("Game");
    tw.Step();
    GameManager::Instance()->StartGame();
    FinishGuideSteps();
    // A single frame, not the half second of PlayShipped, so the hint is caught while still below
    // full size.
    tw.Step();
    PropEntry* bomb = Entry(101);
    ASSERT_TRUE(bomb->desPanel->activeInHierarchy());
    EXPECT_LT(bomb->desPanel->transform().LocalScale().x, 1.f) << "popping in";
    tw.RunFor(0.5);
    EXPECT_FLOAT_EQ(bomb->desPanel->transform().LocalScale().x, 1.f);

    // Takes ten bombs and then the coins, which leaves a video as the way to get another, so the
    // badge appears.
    App::Instance().GetSystem<PropSystem>().UseProp(101, 10);
    App::Instance().CurrencyModel().Coin.SetValue(0);
    ASSERT_TRUE(bomb->adObj->activeInHierarchy());
    auto* badge = bomb->adObj->GetComponent<engine::RectTransform>();
    float low = badge->anchoredPosition.y, top = low;
    // Follows the badge over 75 frames and keeps its lowest and highest place. Comparing just two
    // moments could catch it twice at the same height.
    for (int i = 0; i < 75; ++i) {
        tw.Step();
        low = std::min(low, badge->anchoredPosition.y);
        top = std::max(top, badge->anchoredPosition.y);
    }
    EXPECT_GT(top, low + 5) << "it hops";
}

// A goods catalogue without the freeze: its button stays locked and does nothing,
// the other props work.
}  // namespace

namespace {

using namespace actors;

// A locked prop says from which level it is available, in the current language.
TEST_F(PropHintTest, ALockedPropNamesItsLevel) {
    // On level 4 the bomb is already unlocked and the freeze, which comes at level 7, is not, so
    // one level shows both cases.
    PlayShipped(4);
    PropEntry* bomb = Entry(101);
    PropEntry* freeze = Entry(103);
    ASSERT_NE(freeze, nullptr);
    EXPECT_FALSE(bomb->lockObj->activeSelf());
    ASSERT_TRUE(freeze->lockObj->activeSelf());
    EXPECT_EQ(freeze->lockText->text, "Unlocks at level 7");
    LocalizationManager::Instance().SetLanguage("de");
    // The table's text holds the placeholder {0}. The expected label is the part before it, then
    // 7, then the part after it, skipping the placeholder's three characters.
    const std::string german = TableText("de", "upper_level");
    // No frame runs after the change of language, so the label has to follow it at once.
    EXPECT_EQ(freeze->lockText->text,
              german.substr(0, german.find("{0}")) + "7" + german.substr(german.find("{0}") + 3));
    LocalizationManager::Instance().SetLanguage("en");
}

}  // namespace
