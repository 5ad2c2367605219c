#include "framework/ConfigIO.h"

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "framework/ScriptableSingleton.h"

namespace {

enum class Mode { Calm = 0, Busy = 1, Frantic = 2 };
bool IsDefinedValue(Mode, int v) {
    return v >= 0 && v <= 2;
}

// Every fixture holds the same fields; each class reads its own file.
template <class Self>
struct Tuning : ScriptableSingleton<Self> {
    std::string Title = "Default";
    float Speed = 1.f;
    bool Open = true;
    Mode Mode_ = Mode::Calm;
    template <class IO>
    void Fields(IO& io) {
        io.Field("Title", Title);
        io.Field("Speed", Speed);
        io.Field("Open", Open);
        io.Field("Mode", Mode_);
    }
};
struct BrokenSyntaxConfig : Tuning<BrokenSyntaxConfig> {};
struct WrongTypeConfig : Tuning<WrongTypeConfig> {};
struct UnknownEnumConfig : Tuning<UnknownEnumConfig> {};

std::vector<std::string> Errors(const engine::LogSink& log) {
    std::vector<std::string> out;
    for (auto& l : log.Lines())
        if (l.type == engine::LogType::Error) out.push_back(l.text);
    return out;
}

class ConfigIOTest : public ::testing::Test {
protected:
    TestWorld world{{.useSourceAssets = false, .extraRoot = LINEHOLDS_FIXTURES "/config"}};
};

TEST_F(ConfigIOTest, InvalidJsonLogsOneLineWithFileLineAndColumnAndKeepsDefaults) {
    const auto& cfg = BrokenSyntaxConfig::Instance();
    EXPECT_EQ(cfg.Title, "Default");
    EXPECT_EQ(cfg.Speed, 1.f);
    auto errors = Errors(world.log());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("BrokenSyntaxConfig.json:4:9: not valid JSON", 0), 0u) << errors[0];
    EXPECT_EQ(world.log().Count(engine::LogType::Warning), 0u)
        << "the syntax error is the one line; a broken asset is not missing";
}

TEST_F(ConfigIOTest, BadFieldFallsBackAloneAndTheOthersAreRead) {
    struct Case {
        const char* name;
        std::function<void()> check;
        const char* error;
    };
    const Case cases[] = {
        {"wrong type",
         [] {
             auto& c = WrongTypeConfig::Instance();
             EXPECT_EQ(c.Speed, 1.f);
             EXPECT_EQ(c.Title, "Tuned");
             EXPECT_FALSE(c.Open);
             EXPECT_EQ(c.Mode_, Mode::Frantic);
         },
         "WrongTypeConfig.json: field 'Speed': expected a number; using the default"},
        {"unknown enum value",
         [] {
             auto& c = UnknownEnumConfig::Instance();
             EXPECT_EQ(c.Mode_, Mode::Calm);
             EXPECT_EQ(c.Speed, 4.5f);
             EXPECT_EQ(c.Title, "Tuned");
         },
         "UnknownEnumConfig.json: field 'Mode': unknown enumeration value 7; using the default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.log().Clear();
        c.check();
        EXPECT_EQ(Errors(world.log()), std::vector<std::string>{c.error});
        EXPECT_FALSE(world.log().Contains("No instance of"));
    }
}

}  // namespace
