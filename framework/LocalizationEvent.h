#pragma once
#include <string>

#include "engine/Event.h"

// Announces a language switch to everything that shows text. Handlers receive the new
// code. It starts with one empty handler, as the game's class-wide events do.
class LocalizationEvent {
public:
    using LanguageChanged = engine::Event<const std::string&>;
    static inline LanguageChanged OnLanguageChangedEvent = [] {
        LanguageChanged e;
        e.Add([](const std::string&) {});
        return e;
    }();
};
