// The editor's level files: what it reads it writes back unchanged, in the shipped layout.
#include <gtest/gtest.h>

#include <filesystem>

#include "BuildInfo.h"
#include "TestWorld.h"
#include "editor/EditorLevelFile.h"
#include "engine/FileIO.h"

namespace fs = std::filesystem;

namespace {

// Reads a level and writes it straight back. The flag given to EditorRecordJson is true for
// records the reader marked as not readable. When reading fails, the error text is returned in
// place of the level, so a failed comparison prints the reason.
std::string Rewritten(const std::string& text, bool& ok) {
    std::string error;
    auto level = ReadEditorLevel(text, "level", error);
    ok = static_cast<bool>(level);
    if (!level) return error;
    std::vector<nlohmann::json> records;
    for (const auto& r : level->records) records.push_back(EditorRecordJson(r, !r.readable));
    return EditorLevelText(level->levelID, records);
}

// A designer who loads and saves a shipped level without touching it sees no change.
TEST(EditorLevelFile, EveryShippedLevelIsWrittenBackByteForByte) {
    TestWorld world;
    int files = 0;
    for (const auto& e : fs::directory_iterator(fs::path(LINEHOLDS_SOURCE_ASSETS) / "Level")) {
        const std::string text = engine::ReadWholeFile(e.path()).value_or("");
        bool ok = false;
        EXPECT_EQ(Rewritten(text, ok), text) << e.path();
        EXPECT_TRUE(ok);
        ++files;
    }
    // Without the count, an empty folder would pass the loop above. It has to change when a
    // shipped level is added or removed.
    EXPECT_EQ(files, 100);
}

// 0.9f is really about 0.89999998, and widened to double it would print with all those digits. The
// text must hold the short form and still read back as exactly the same float.
TEST(EditorLevelFile, FloatsAreWrittenShortAndReadBackTheSame) {
    TestWorld world;
    EditorRecord r;
    r.data = std::make_shared<ActorData>();
    r.data->actorPos = {0.9f, -1.35f, 0};
    r.data->beginWaitTime = 0.1f;
    const std::string text = EditorLevelText(2, {EditorRecordJson(r, false)});
    EXPECT_NE(text.find("\"actorPos\": [0.9, -1.35, 0]"), std::string::npos) << text;
    EXPECT_NE(text.find("\"beginWaitTime\": 0.1,"), std::string::npos) << text;
    std::string error;
    auto back = ReadEditorLevel(text, "2.json", error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->records[0].data->actorPos, r.data->actorPos);
    EXPECT_EQ(back->records[0].data->beginWaitTime, 0.1f);
    EXPECT_EQ(EditorLevelText(2, {}), "{\n \"levelID\": 2,\n \"levelActorDatas\": []\n}\n");
}

TEST(EditorLevelFile, TextsThatAreNoLevelSayWhy) {
    const std::pair<const char*, const char*> cases[] = {
        {"{", "not valid JSON"},
        {"[]", "no \"levelActorDatas\" list"},
        {R"({"levelID": 1, "levelActorDatas": 3})", "no \"levelActorDatas\" list"},
    };
    for (auto [text, why] : cases) {
        std::string error;
        EXPECT_FALSE(ReadEditorLevel(text, "x.json", error)) << text;
        EXPECT_NE(error.find(why), std::string::npos) << error;
        // rfind from position 0 can match at the start alone, so this checks that the message
        // opens with the name passed to the reader.
        EXPECT_EQ(error.rfind("x.json: ", 0), 0u) << error;
    }
}

}  // namespace
