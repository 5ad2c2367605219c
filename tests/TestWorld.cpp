/*
 * Builds an engine on a fake clock for one test and clears the static state before and after, so
 * that singletons left by one test do not reach the next. RunFor and Drag are both loops over
 * Step, which moves the clock and then ticks once. The two guards at the end undo their change to
 * the process or the disk when they go out of scope.
 */
#include "TestWorld.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "BuildInfo.h"
#include "engine/Gestures.h"
#include "framework/StaticReset.h"

TestWorld::TestWorld(TestWorldOptions options) {
    Tessel::StaticReset::ResetAll();
    auto clock = std::make_unique<engine::FakeClock>();
    // Taken before the move below: the engine's config gets the ownership, and this pointer is
    // good only while the engine lives.
    _clock = clock.get();
    engine::EngineConfig cfg;
    cfg.clock = std::move(clock);
    cfg.echoLog = options.echoLog;
    if (!options.extraRoot.empty()) cfg.dataRoots.push_back(options.extraRoot);
    if (options.useSourceAssets) cfg.dataRoots.push_back(LINEHOLDS_SOURCE_ASSETS);
    _engine = std::make_unique<engine::Engine>(std::move(cfg));
}

TestWorld::~TestWorld() {
    _engine->Shutdown();
    // Runs after the shutdown but before the engine is freed, so whatever the statics release
    // still finds the engine object in place.
    Tessel::StaticReset::ResetAll();
    _engine.reset();
}

void TestWorld::Step(double dt) {
    _clock->Advance(dt);
    _engine->Tick();
}

void TestWorld::RunFor(double seconds, double dt) {
    // The 0.5 rounds to the nearest frame: 2.1 s at 1/60 gives 126 frames even when the division
    // lands just under 126.
    const int frames = static_cast<int>(seconds / dt + 0.5);
    for (int i = 0; i < frames; ++i) Step(dt);
}

void TestWorld::Drag(engine::Vec2 fromWorld, engine::Vec2 toWorld) {
    engine::GestureQueue gestures;
    gestures.Drag(fromWorld, toWorld);
    while (gestures.Busy()) {
        gestures.FeedFrame(*_engine);
        Step();
    }
}

bool TestWorld::Logged(engine::LogType type, const std::string& fragment) const {
    for (auto& l : _engine->log().Lines()) {
        if (l.type == type && l.text.find(fragment) != std::string::npos) return true;
    }
    return false;
}

ScopedTimeZone::ScopedTimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) {
        _had = true;
        _old = old;
    }
    setenv("TZ", tz, 1);
    // The C library takes up the changed TZ for local time through this call.
    tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
    if (_had) {
        setenv("TZ", _old.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TempDir::TempDir() {
    // mkdtemp writes the final name over the X's, so it needs a buffer it may change.
    std::string tmpl = (std::filesystem::temp_directory_path() / "lineholds-test-XXXXXX").string();
    char* made = mkdtemp(tmpl.data());
    _path = made ? made : tmpl;
}

TempDir::~TempDir() {
    // The overload with an error code reports a failed removal without throwing, as a destructor
    // must not throw.
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
}
