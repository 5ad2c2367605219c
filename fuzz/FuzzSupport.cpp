/*
 * Builds one engine on first use and shares it, with its fake clock, among all callers. The reset
 * clears state between inputs but does not turn the clock back.
 */
#include "FuzzSupport.h"

#include <memory>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "framework/StaticReset.h"

namespace fuzz {

namespace {
engine::FakeClock* clock = nullptr;
}

engine::Engine& QuietEngine() {
    // Never destroyed: the singletons that outlive a run still reach it at exit.
    static engine::Engine* eng = [] {
        engine::EngineConfig config;
        auto fake = std::make_unique<engine::FakeClock>();
        // Taken before the move below, which hands over ownership but leaves the clock at the same
        // address.
        clock = fake.get();
        config.clock = std::move(fake);
        config.dataRoots = {LINEHOLDS_SOURCE_ASSETS};
        config.echoLog = false;
        return new engine::Engine(std::move(config));
    }();
    return *eng;
}

engine::FakeClock& QuietClock() {
    QuietEngine();
    return *clock;
}

void ResetBetweenInputs() {
    Tessel::StaticReset::ResetAll();
    QuietEngine().resources().ClearOverrides();
    QuietEngine().log().Clear();
}

}  // namespace fuzz
