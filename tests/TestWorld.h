#pragma once
#include <memory>
#include <string>

#include "engine/Engine.h"

// Options for a TestWorld; the defaults suit most behaviour tests.
struct TestWorldOptions {
    bool echoLog = false;         // print log lines while the test runs
    bool useSourceAssets = true;  // the game's assets folder as the asset root
    std::string extraRoot;        // searched before the game's assets (fixtures)
};

// The engine with the in-memory store and the fake clock, stepped by hand.
class TestWorld {
public:
    explicit TestWorld(TestWorldOptions options = {});
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    engine::Engine& engine() { return *_engine; }
    engine::World& world() { return _engine->world(); }
    engine::FakeClock& clock() { return *_clock; }
    engine::LogSink& log() { return _engine->log(); }

    // Advances the clock by dt, then runs one frame.
    void Step(double dt = 1.0 / 60.0);
    // Runs frames of dt until `seconds` of clock time have passed.
    void RunFor(double seconds, double dt = 1.0 / 60.0);
    // Runs one frame without moving the clock.
    void Frame() { _engine->Tick(); }

    // Pointer gestures in map coordinates, played through the input until done.
    void Drag(engine::Vec2 fromWorld, engine::Vec2 toWorld);
    void Swipe(engine::Vec2 fromWorld, engine::Vec2 toWorld) { Drag(fromWorld, toWorld); }

    // True when some log line of this type contains the fragment.
    bool Logged(engine::LogType type, const std::string& fragment) const;

private:
    std::unique_ptr<engine::Engine> _engine;
    engine::FakeClock* _clock = nullptr;
};

// Sets TZ for the life of the object (POSIX zone strings need no tz database).
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz);
    ~ScopedTimeZone();

private:
    std::string _old;
    bool _had = false;
};

// A fresh empty folder under the system temp folder, removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return _path; }

private:
    std::string _path;
};
