/*
 * Checks that a painted canvas survives being saved as a PNG and loaded again, and that a bad
 * path, an empty canvas and a file that is no picture end in failure.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestWorld.h"
#include "engine/Path.h"
#include "platform/PngFile.h"

namespace {

TEST(PngFileTest, PicturesRoundTripAndFailuresAreReported) {
    TempDir dir;
    engine::PaintCanvas c(16, 8);
    c.Clear({0.2f, 0.4f, 0.6f, 1});
    c.Fill(engine::Path().AddRect({0, 0, 4, 4}), engine::Paint::Solid({1, 0, 0, 0.5f}));
    // The folder does not exist yet, so saving has to create it.
    const std::string file = dir.Path() + "/shots/a.png";
    std::string error;
    ASSERT_TRUE(platform::SavePng(c, file, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
    auto back = platform::LoadPng(file);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Width(), 16);
    ASSERT_EQ(back->Height(), 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            const engine::Pixel a = c.At(x, y), b = back->At(x, y);
            // Colours may differ by one level, alpha not at all.
            EXPECT_NEAR(a.r, b.r, 1);
            EXPECT_NEAR(a.g, b.g, 1);
            EXPECT_NEAR(a.b, b.b, 1);
            EXPECT_EQ(a.a, b.a);
        }
    }
    // A plain file where a folder is needed makes the path unusable.
    std::ofstream(dir.Path() + "/file") << "x";
    EXPECT_FALSE(platform::SavePng(c, dir.Path() + "/file/b.png", error));
    EXPECT_NE(error.find("b.png"), std::string::npos) << error;
    EXPECT_FALSE(platform::SavePng(engine::PaintCanvas(), dir.Path() + "/c.png", error));
    EXPECT_FALSE(platform::LoadPng(dir.Path() + "/file"));
}

}  // namespace
