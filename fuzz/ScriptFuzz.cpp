// Headless scripts: a refused script names why; an accepted one is sorted by time and
// holds only what the runner can play.
#include <cmath>
#include <cstdlib>

#include "FuzzSupport.h"
#include "main/HeadlessRunner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto steps = ParseScript(fuzz::Text(data, size), "fuzz.json", error);
    if (!steps) {
        if (error.empty()) std::abort();
        return 0;
    }
    double last = 0;
    for (const ScriptStep& step : *steps) {
        if (!(step.at >= last) || !std::isfinite(step.at)) std::abort();
        last = step.at;
        if (step.kind == ScriptStep::Kind::Tap &&
            (std::abs(step.from.x) > kTapMaxX || std::abs(step.from.y) > kTapMaxY))
            std::abort();
    }
    return 0;
}
