/*
 * Looks up languages by code through a map filled from LanguageList on the first call.
 */
#include "framework/LocalizationConfig.h"

LocalizationConfig::LocalizationConfig() {
    LanguageList.push_back(Language{"English", "en", LanguageFontData{}});
}

const Language* LocalizationConfig::GetLanguage(const std::string& code) const {
    if (!_indexed) {
        // The index is built once, so entries added to LanguageList after the first lookup are not
        // found.
        _indexed = true;
        for (const Language& language : LanguageList) {
            if (!_codeToLanguage.emplace(language.LangaugeCode, language).second) {
                engine::Engine::Get().log().Write(engine::LogType::Warning,
                                                  "LocalizationConfig: language code '" +
                                                      language.LangaugeCode +
                                                      "' is listed twice; the first entry is used");
            }
        }
    }
    auto it = _codeToLanguage.find(code);
    // Points at the map's own copy, not at the list's entry; map nodes don't move, so the pointer
    // stays valid as long as the config and its index do.
    return it == _codeToLanguage.end() ? nullptr : &it->second;
}
