#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/LocalizationConfig.h"
#include "framework/StringFormat.h"

namespace pugi {
class xml_node;
}

// The current language and its string table. Lookups are pure reads; the table is
// replaced as a whole on every switch.
class LocalizationModel {
public:
    static constexpr const char* EnglishLanguageCode = "en";
    static constexpr const char* DefaultLanguageCode = "en";
    // What a lookup of a tag that the table lacks gives.
    static constexpr const char* UnsetTagText = "(unset tag)";

    // Takes the stored code, or on a fresh installation GetSystemLanguageCode().
    // The table stays empty until the manager loads one.
    LocalizationModel();

    const std::string& CurrentLanguageCode() const { return _currentLanguageCode; }
    // The configuration's entry for the current code; null when the code is not offered.
    const Language* CurrentLanguage() const {
        return _currentLanguage ? &*_currentLanguage : nullptr;
    }
    void SetCurrentLanguage(const Language* language);
    // Whether the last load found the table of the code that was asked for.
    bool IsReadSuccess() const { return _isReadSuccess; }
    void SetIsReadSuccess(bool success) { _isReadSuccess = success; }
    const std::string& CurrentLangSaveKey() const { return _currentLangSaveKey; }
    // The current language's font for the renderer; empty means its default font.
    const std::string& CurrentFontName() const;

    // The tag's text formatted with `param` ("{0}" holes, "{{" for a brace); texts are
    // formatted even without arguments. A tag the table lacks gives "(unset tag)".
    std::string GetTextByTag(const std::string& tag,
                             const std::vector<FormatArg>& param = {}) const;
    // The same into `out`, which keeps its room: a text shown in battle allocates nothing.
    void TextByTagInto(const std::string& tag, std::string& out,
                       const std::vector<FormatArg>& param = {}) const;
    bool HasTag(const std::string& tag) const { return _tagToText.count(tag) != 0; }
    std::size_t TextCount() const { return _tagToText.size(); }

    // Makes `code` current, stores it, loads the table from `rootElement` and raises
    // LocalizationEvent::OnLanguageChangedEvent(code). `fileName` only names the
    // table in log lines.
    void SetLanguage(const std::string& code, const pugi::xml_node& rootElement,
                     const Language* language, const std::string& fileName = "string table");
    // Replaces the table with the child elements of `rootElement` ("name" -> "text").
    // An entry without both attributes is logged and skipped; of a repeated tag the
    // first text is kept.
    void LoadAllText(const pugi::xml_node& rootElement,
                     const std::string& fileName = "string table");

    // Logs the device's language and answers English whatever it is: a fresh
    // installation always starts in English.
    std::string GetSystemLanguageCode() const;
    bool IsUsingEnglish() const { return _currentLanguageCode == EnglishLanguageCode; }

    // The device language's name ("ChineseSimplified"); the platform may install its
    // own source. Unset: read from the process's locale settings.
    static inline std::function<std::string()> SystemLanguageName;

private:
    std::string _currentLanguageCode;
    std::optional<Language> _currentLanguage;
    bool _isReadSuccess = false;
    std::string _currentLangSaveKey;
    std::unordered_map<std::string, std::string> _tagToText;
};
