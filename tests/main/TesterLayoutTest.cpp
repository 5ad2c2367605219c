// Where the tester's frame rate and debug button sit when an ad view takes the bottom.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWorld.h"
#include "main/TesterOverlay.h"
#include "platform/MaxSdk.h"

namespace {

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// The ad stand-in's own views on a screen, in pixels.
std::vector<engine::Rect> ShownViews(TestWorld& w, int width, int height, float dpi,
                                     bool mrecInTheCorner) {
    w.engine().screen() = {width, height, dpi};
    platform::MaxSdk& sdk = platform::MaxSdk::Instance();
    auto s = sdk.Settings();
    s.initSeconds = 0.1f;
    s.banner = s.mrec = {1.f, 0.1f, 0.1f};
    sdk.SetSettings(s);
    sdk.SetSdkKey("test-key");
    sdk.InitializeSdk();
    // Half a second outlasts the 0.1 seconds set for initialising, so the SDK is ready before a
    // view is created.
    w.RunFor(0.5);
    sdk.CreateBanner("banner", platform::BannerPosition::BottomCenter);
    sdk.ShowBanner("banner");
    if (mrecInTheCorner) {
        sdk.CreateMRec("mrec", platform::AdViewPosition::BottomRight);
        sdk.ShowMRec("mrec");
    }
    // Gives the views time to load and show before their areas are read.
    w.RunFor(1);
    std::vector<engine::Rect> out;
    for (const auto& v : sdk.Screen().views) out.push_back(v.area);
    return out;
}

TEST(TesterLayoutTest, TheFrameRateAndTheDebugButtonStayClearOfTheAds) {
    const struct {
        int width, height;
        float dpi;
        bool mrec;
        engine::Vec2 rateBlock;  // the rate and frame-time lines as drawn at that size
    } cases[] = {
        {540, 960, 96, false, {130, 26}},  // the default window
        {960, 540, 96, false, {140, 38}},  // turned
        {1080, 1920, 480, false, {150, 40}},
        {960, 540, 160, true, {140, 38}},  // an MREC in the corner above the banner
    };
    for (const auto& c : cases) {
        TestWorld w;
        const std::vector<engine::Rect> ads = ShownViews(w, c.width, c.height, c.dpi, c.mrec);
        const std::string at = std::to_string(c.width) + "x" + std::to_string(c.height);
        // Stops here on a wrong count, as the checks below use ads[0] and ads.back().
        ASSERT_EQ(ads.size(), c.mrec ? 2u : 1u) << at;
        const float W = static_cast<float>(c.width), H = static_cast<float>(c.height);
        // Eight pixels in from the right and bottom edges. For the default window: x = 540 - 130 -
        // 8 = 402 and y = 960 - 26 - 8 = 926.
        const engine::Rect corner{W - c.rateBlock.x - 8, H - c.rateBlock.y - 8, c.rateBlock.x,
                                  c.rateBlock.y};
        // The block must start out under the banner, or the checks that it is moved clear would
        // prove nothing.
        ASSERT_TRUE(Overlap(corner, ads[0])) << at << ": the corner is the banner's";
        const engine::Rect button{0, H - 60, 260, 60};
        for (const engine::Rect& block : {corner, button}) {
            const engine::Rect placed = TesterOverlay::ClearOfAds(block, ads, 4);
            for (const engine::Rect& ad : ads) EXPECT_FALSE(Overlap(placed, ad)) << at;
            EXPECT_EQ(placed.x, block.x) << at;
            EXPECT_GE(placed.y, 0) << at << ": still on the screen";
            // Limits the rise to little more than the last ad plus the block itself. With an ad 50
            // high and a block 26 high the limit is 81, so a block from y 926 must stay below y
            // 845 on the screen.
            EXPECT_LT(block.y - placed.y, ads.back().height + block.height + 5)
                << at << ": no higher than it needs to be";
        }
    }
}

TEST(TesterLayoutTest, ABlockClearOfTheAdsStaysWhereItIs) {
    const std::vector<engine::Rect> topBanner{{0, 0, 540, 30}};
    const engine::Rect corner{402, 926, 130, 26};
    EXPECT_EQ(TesterOverlay::ClearOfAds(corner, topBanner, 4), corner);
    // An empty list of ads leaves the block unmoved too.
    EXPECT_EQ(TesterOverlay::ClearOfAds(corner, {}, 4), corner);
    // Touching is not overlapping: a block right on the banner's top edge stays.
    const engine::Rect onTop{402, 900, 130, 26};
    // The block ends at 900 + 26 = 926, exactly where the banner begins.
    EXPECT_EQ(TesterOverlay::ClearOfAds(onTop, {{0, 926, 540, 34}}, 4), onTop);
}

}  // namespace
