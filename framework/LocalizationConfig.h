#pragma once
#include <map>
#include <string>
#include <vector>

#include "framework/ScriptableSingleton.h"

// How a language's texts are drawn. `Font` names a font file without its extension
// ("wqy-microhei"), or several, comma-separated, in the order they are preferred;
// the renderer uses the first one installed, and its default font when the field is
// empty or none of them is installed.
struct LanguageFontData {
    std::string Font;
    // Width and height of one character at font size 1, for labels that fit their text.
    float FontTextUnitWidth = 0.55f;
    float FontTextUnitHeight = 1.2f;

    template <class IO>
    void Fields(IO& io) {
        io.Field("Font", Font);
        io.Field("FontTextUnitWidth", FontTextUnitWidth, 0.05f, 10.f);
        io.Field("FontTextUnitHeight", FontTextUnitHeight, 0.05f, 10.f);
    }
};

struct Language {
    std::string LanguageName;  // in the language itself, for the language buttons
    std::string LangaugeCode;  // "en"; "zh" and "jp" are the Asian languages
    LanguageFontData FontData;

    template <class IO>
    void Fields(IO& io) {
        io.Field("LanguageName", LanguageName);
        io.Field("LangaugeCode", LangaugeCode);
        io.Field("FontData", FontData);
    }
};

// The languages the game offers, in the order the language dialog lists them.
class LocalizationConfig : public ScriptableSingleton<LocalizationConfig> {
public:
    // Without the asset the game still offers English.
    LocalizationConfig();

    std::vector<Language> LanguageList;

    // The language with exactly this code, or null. The index is built on the first
    // lookup; of two entries with one code the first is kept.
    const Language* GetLanguage(const std::string& code) const;

    template <class IO>
    void Fields(IO& io) {
        io.Field("LanguageList", LanguageList);
    }

private:
    mutable std::map<std::string, Language> _codeToLanguage;
    mutable bool _indexed = false;
};
