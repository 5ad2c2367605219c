/*
 * Reads config files and JSON texts with deliberate mistakes and checks that each mistake costs
 * one log line and one default, never the rest of the record. A record lists its fields in a
 * Fields template, and the reader passed in as IO fills them in or leaves the default. The first
 * tests go through singletons that load fixture files, the later ones give JSON straight to a
 * ConfigReader. Every test reads the log afterwards, so each needs a log that holds nothing but
 * its own errors.
 */
#include "framework/ConfigIO.h"

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "framework/ScriptableSingleton.h"

namespace {

enum class Mode { Calm = 0, Busy = 1, Frantic = 2 };
// The Mode argument only selects this overload; the number decides. The 7 in the enum fixture lies
// outside 0 to 2 and is refused.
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
    // IO is a template parameter, so the one list of fields serves whatever object has a matching
    // Field method. The texts are the JSON keys: Mode_ is stored as Mode.
    template <class IO>
    void Fields(IO& io) {
        io.Field("Title", Title);
        io.Field("Speed", Speed);
        io.Field("Open", Open);
        io.Field("Mode", Mode_);
    }
};
// Passing the class to its own base gives each one a separate instance and a separate file, named
// after the class as the error texts show.
struct BrokenSyntaxConfig : Tuning<BrokenSyntaxConfig> {};
struct WrongTypeConfig : Tuning<WrongTypeConfig> {};
struct UnknownEnumConfig : Tuning<UnknownEnumConfig> {};

// Collects the error texts in the order they were logged and skips other kinds of lines.
std::vector<std::string> Errors(const engine::LogSink& log) {
    std::vector<std::string> out;
    for (auto& l : log.Lines())
        if (l.type == engine::LogType::Error) out.push_back(l.text);
    return out;
}

class ConfigIOTest : public ::testing::Test {
protected:
    // Looks for assets in the fixture folder instead of the game's own, because the broken files
    // are kept there.
    TestWorld world{{.useSourceAssets = false, .extraRoot = LINEHOLDS_FIXTURES "/config"}};
};

TEST_F(ConfigIOTest, InvalidJsonLogsOneLineWithFileLineAndColumnAndKeepsDefaults) {
    // Asking for the instance loads the file, so the error is logged here.
    const auto& cfg = BrokenSyntaxConfig::Instance();
    EXPECT_EQ(cfg.Title, "Default");
    EXPECT_EQ(cfg.Speed, 1.f);
    auto errors = Errors(world.log());
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 can match only at the start, so this tests a prefix. The parser's own
    // wording after it is left open.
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
             // The default is true, so false proves that this field was read from the file; the
             // title and the mode differ from their defaults as well.
             EXPECT_FALSE(c.Open);
             EXPECT_EQ(c.Mode_, Mode::Frantic);
         },
         "WrongTypeConfig.json: field 'Speed': expected a number; using the default"},
        {"unknown enum value",
         [] {
             auto& c = UnknownEnumConfig::Instance();
             // An unknown number falls back to the default and is not moved to the nearest known
             // value, which would be Frantic.
             EXPECT_EQ(c.Mode_, Mode::Calm);
             EXPECT_EQ(c.Speed, 4.5f);
             EXPECT_EQ(c.Title, "Tuned");
         },
         "UnknownEnumConfig.json: field 'Mode': unknown enumeration value 7; using the default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before the check, since the check is what loads the file and fills the log.
        world.log().Clear();
        c.check();
        EXPECT_EQ(Errors(world.log()), std::vector<std::string>{c.error});
        EXPECT_FALSE(world.log().Contains("No instance of"));
    }
}

// A record with ranged fields, as the tuning assets have them.
struct RangedRecord {
    std::int32_t id = 7;
    std::int32_t attack = 1;
    float interval = 1;
    engine::Vec2 box{1, 1};
    engine::Vec3 at;
    engine::Color tint{1, 1, 1, 1};
    template <class IO>
    void Fields(IO& io) {
        io.Field("id", id);
        // The last two arguments are the limits, and both belong to the range: 0 and 1000 are
        // accepted, -1 and 1001 are not.
        io.Field("attack", attack, 0, 1000);
        io.Field("interval", interval, 0.01f, 3600.f);
        // For a vector the limits hold for each part, so (0, 1) is refused because of its first
        // part alone.
        io.Field("box", box, 0.01f, 10.f);
        // No limits are given, but the parts must still be finite as floats.
        io.Field("at", at);
        io.Field("tint", tint);
    }
};

// A number that does not fit its field, or lies outside the range the record gives
// it, is one line naming the field, and the default stays.
TEST(ConfigReaderTest, NumbersOutsideTheirFieldsRangeKeepTheDefault) {
    struct Case {
        const char* json;
        const char* error;  // nullptr: read as given
    };
    // The first two rows sit exactly on the limits and the integer rows after them one step
    // beyond. 18446744073709551615 is the largest unsigned 64-bit number and would turn into -1 if
    // it were simply narrowed. 1e39 is a valid double but larger than a float can hold.
    const Case cases[] = {
        {R"({"id": 2147483647, "attack": 1000, "interval": 0.01, "box": [10, 0.01]})", nullptr},
        {R"({"id": -2147483648, "attack": 0, "interval": 3600})", nullptr},
        {R"({"id": 2147483648})",
         "field 'id': 2147483648 does not fit: expected an integer from -2147483648 to 2147483647"},
        {R"({"id": -2147483649})", "field 'id': -2147483649 does not fit"},
        {R"({"id": 18446744073709551615})", "field 'id': 18446744073709551615 does not fit"},
        {R"({"attack": 1001})", "field 'attack': 1001 is outside 0..1000"},
        {R"({"attack": -1})", "field 'attack': -1 is outside 0..1000"},
        {R"({"interval": 0})", "field 'interval': 0 is outside 0.01..3600"},
        {R"({"interval": 1e39})", "field 'interval': expected a finite number"},
        {R"({"box": [0, 1]})", "field 'box': (0, 1) is outside 0.01..10"},
        {R"({"box": {"x": 20, "y": 1}})", "field 'box': (20, 1) is outside"},
        {R"({"at": {"x": 1e39}})", "field 'at': expected finite numbers"},
        {R"({"tint": [1, 2, 0]})", "field 'tint': expected parts of a colour from 0 to 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        engine::LogSink log;
        log.SetEcho(false);
        RangedRecord r;
        const nlohmann::json json = nlohmann::json::parse(c.json);
        ConfigReader reader(json, "Tuning.json", log);
        r.Fields(reader);
        // An untouched record supplies the defaults to compare with.
        const RangedRecord fresh;
        if (!c.error) {
            EXPECT_EQ(reader.Errors(), 0) << (log.Lines().empty() ? "" : log.Lines()[0].text);
            // For the rows that should pass, the absence of errors is the whole check.
            continue;
        }
        ASSERT_EQ(reader.Errors(), 1);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].text.rfind("Tuning.json: ", 0), 0u);
        EXPECT_NE(log.Lines()[0].text.find(c.error), std::string::npos) << log.Lines()[0].text;
        // Each failing row holds one bad field and nothing else, so these fields must still have
        // their defaults.
        EXPECT_EQ(r.id, fresh.id);
        EXPECT_EQ(r.attack, fresh.attack);
        EXPECT_EQ(r.interval, fresh.interval);
        EXPECT_EQ(r.box, fresh.box);
    }
}

struct SpawnRecord {
    int count = 1;
    std::vector<std::string> names;
    template <class IO>
    void Fields(IO& io) {
        io.Field("count", count, 0, 50);
        io.Field("names", names);
    }
};
struct WaveRecord {
    std::vector<SpawnRecord> spawns;
    // A single record next to a list of the same type: its path has no index, as in
    // waves[0].boss.count.
    SpawnRecord boss;
    template <class IO>
    void Fields(IO& io) {
        io.Field("spawns", spawns);
        io.Field("boss", boss);
    }
};
struct WavesRecord {
    std::vector<WaveRecord> waves;
    template <class IO>
    void Fields(IO& io) {
        io.Field("waves", waves);
    }
};

// A field deep in lists and records is named by its whole path, under the reader's own
// starting path when it has one, and its error counts in the outermost reader.
TEST(ConfigReaderTest, FieldsInListsAndRecordsAreNamedByTheirWholePath) {
    struct Case {
        const char* json;
        const char* start;  // the reader's own path
        const char* field;  // as the error line names it
    };
    // Indices count from 0, so the bad count in the second spawn of the second wave is
    // waves[1].spawns[1].count. The empty objects before it add no error: a field that is absent
    // keeps its default silently.
    const Case cases[] = {
        {R"({"waves": 3})", "", "waves"},
        {R"({"waves": [{}, {"spawns": [{}, {"count": 99}]}]})", "", "waves[1].spawns[1].count"},
        {R"({"waves": [{"spawns": [{"names": ["a", 7]}]}]})", "", "waves[0].spawns[0].names[1]"},
        {R"({"waves": [{"boss": {"count": "x"}}]})", "", "waves[0].boss.count"},
        {R"({"waves": [{"boss": []}]})", "", "waves[0].boss"},
        {R"({"waves": [{"boss": {"count": -1}}]})", "level", "level.waves[0].boss.count"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        engine::LogSink log;
        log.SetEcho(false);
        const nlohmann::json json = nlohmann::json::parse(c.json);
        ConfigReader reader(json, "Waves.json", log, c.start);
        WavesRecord r;
        r.Fields(reader);
        // The mistake is found several records down, yet the reader created here has to count it.
        EXPECT_EQ(reader.Errors(), 1);
        ASSERT_EQ(log.Lines().size(), 1u);
        const std::string& line = log.Lines()[0].text;
        // Compares up to the closing quote and colon, which fixes the whole path and leaves the
        // reason open.
        EXPECT_EQ(line.rfind(std::string("Waves.json: field '") + c.field + "': ", 0), 0u) << line;
    }
    // A record read on its own under a path given as a literal.
    engine::LogSink log;
    log.SetEcho(false);
    const nlohmann::json outer = nlohmann::json::object();
    ConfigReader reader(outer, "Waves.json", log);
    SpawnRecord spawn;
    // Read still returns true: 51 is above the limit of 50, so count keeps its 1 and the error is
    // counted, but the record as a whole is accepted.
    EXPECT_TRUE(reader.Read(nlohmann::json::parse(R"({"count": 51})"), spawn, "extra"));
    EXPECT_EQ(spawn.count, 1);
    EXPECT_EQ(reader.Errors(), 1);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text.rfind("Waves.json: field 'extra.count': ", 0), 0u)
        << log.Lines()[0].text;
}

}  // namespace
