/*
 * Keeps the current language code, its configuration entry and the tag-to-text table, and answers
 * lookups from them. The constructor only picks a code, from storage or the English default; the
 * table is filled later by LoadAllText, directly or through SetLanguage. SetLanguage also stores
 * the code and raises the language event once everything else is in place. The locale helpers
 * serve just to name the device language in a log line.
 */
#include "framework/LocalizationModel.h"

#include <cstdlib>

#include <pugixml.hpp>

#include "engine/Engine.h"
#include "framework/LDebug.h"
#include "framework/LocalizationEvent.h"
#include "framework/Storage.h"

namespace {

// Names as phone platforms report the device language.
std::string LanguageNameOfLocale(std::string locale) {
    // Drops the encoding and modifier: "zh_TW.UTF-8" becomes "zh_TW", whose language part is "zh"
    // and whose "TW" makes it ChineseTraditional. "de_DE@euro" becomes "de_DE" and gives German.
    if (auto cut = locale.find_first_of(".@"); cut != std::string::npos) locale.resize(cut);
    if (locale.empty() || locale == "C" || locale == "POSIX") return "Unknown";
    const std::string lang = locale.substr(0, locale.find_first_of("_-"));
    if (lang == "zh") {
        // Chinese is told apart by region or script, so a plain "zh" or "zh_CN" counts as
        // simplified.
        const bool traditional =
            locale.find("TW") != std::string::npos || locale.find("HK") != std::string::npos ||
            locale.find("MO") != std::string::npos || locale.find("Hant") != std::string::npos;
        return traditional ? "ChineseTraditional" : "ChineseSimplified";
    }
    static const std::unordered_map<std::string, const char*> kNames = {
        {"en", "English"},    {"de", "German"},     {"fr", "French"},     {"es", "Spanish"},
        {"pt", "Portuguese"}, {"it", "Italian"},    {"ja", "Japanese"},   {"ko", "Korean"},
        {"ru", "Russian"},    {"nl", "Dutch"},      {"pl", "Polish"},     {"tr", "Turkish"},
        {"ar", "Arabic"},     {"sv", "Swedish"},    {"da", "Danish"},     {"fi", "Finnish"},
        {"nb", "Norwegian"},  {"no", "Norwegian"},  {"cs", "Czech"},      {"el", "Greek"},
        {"he", "Hebrew"},     {"hu", "Hungarian"},  {"id", "Indonesian"}, {"th", "Thai"},
        {"uk", "Ukrainian"},  {"vi", "Vietnamese"}, {"ro", "Romanian"},   {"bg", "Bulgarian"}};
    auto it = kNames.find(lang);
    return it == kNames.end() ? "Unknown" : it->second;
}

std::string LocaleLanguageName() {
    // The first variable that yields a non-empty name wins. "de:en" in LANGUAGE gives "de"; a
    // value starting with ':' gives an empty name and the next variable is tried.
    for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        if (!value || !*value) continue;
        std::string locale = value;
        locale = locale.substr(0, locale.find(':'));  // LANGUAGE is a priority list
        if (!locale.empty()) return LanguageNameOfLocale(locale);
    }
    return "Unknown";
}

}  // namespace

// A stored code is taken as it is, without checking that it is offered or has a table; the manager
// deals with that when it loads.
LocalizationModel::LocalizationModel() : _currentLangSaveKey("CurrentLangSaveKey") {
    auto& storage = Storage::Instance();
    if (storage.HasKey(_currentLangSaveKey)) {
        _currentLanguageCode = storage.GetString(_currentLangSaveKey, DefaultLanguageCode);
    } else {
        _currentLanguageCode = GetSystemLanguageCode();
    }
}

// Stores a copy, so the entry passed in need not outlive the call. A pointer or font name
// reference obtained earlier from this model should not be kept across it.
void LocalizationModel::SetCurrentLanguage(const Language* language) {
    if (language) {
        _currentLanguage = *language;
    } else {
        _currentLanguage.reset();
    }
}

const std::string& LocalizationModel::CurrentFontName() const {
    // The result is a reference, so the empty name must be an object that outlives the call.
    static const std::string kDefaultFont;
    return _currentLanguage ? _currentLanguage->FontData.Font : kDefaultFont;
}

std::string LocalizationModel::GetTextByTag(const std::string& tag,
                                            const std::vector<FormatArg>& param) const {
    auto it = _tagToText.find(tag);
    if (it == _tagToText.end()) return UnsetTagText;
    return FormatWith(it->second, param);
}

void LocalizationModel::TextByTagInto(const std::string& tag, std::string& out,
                                      const std::vector<FormatArg>& param) const {
    auto it = _tagToText.find(tag);
    if (it == _tagToText.end()) {
        // Assigning into `out` reuses its buffer when that is large enough, which is why this path
        // does not go through GetTextByTag.
        out.assign(UnsetTagText);
        return;
    }
    FormatInto(out, it->second, param);
}

// The order matters: the event comes last, so handlers that look up tags or the current code
// already get the new language. An empty `rootElement` is allowed and leaves an empty table, where
// every lookup gives the unset text.
void LocalizationModel::SetLanguage(const std::string& code, const pugi::xml_node& rootElement,
                                    const Language* language, const std::string& fileName) {
    SetCurrentLanguage(language);
    _currentLanguageCode = code;
    Storage::Instance().SetString(_currentLangSaveKey, code);
    LoadAllText(rootElement, fileName);
    LocalizationEvent::OnLanguageChangedEvent.Invoke(code);
}

void LocalizationModel::LoadAllText(const pugi::xml_node& rootElement,
                                    const std::string& fileName) {
    _tagToText.clear();
    auto& log = engine::Engine::Get().log();
    int index = 0;
    for (pugi::xml_node entry : rootElement.children()) {
        // Comments and other non-element nodes are passed over before counting, so the entry
        // number in a log line is the position among the elements, starting at 1 and including
        // skipped ones.
        if (entry.type() != pugi::node_element) continue;
        ++index;
        const pugi::xml_attribute name = entry.attribute("name");
        const pugi::xml_attribute text = entry.attribute("text");
        // This tests whether the attributes exist, not whether they have content: text="" is a
        // valid entry with an empty text.
        if (!name || !text) {
            std::string what = !name && !text
                                   ? "neither a \"name\" nor a \"text\" attribute"
                                   : (!name ? "no \"name\" attribute" : "no \"text\" attribute");
            std::string element("<");
            element += entry.name();
            if (name) element.append(" name=\"").append(name.value()).append("\"");
            element += ">";
            log.Write(engine::LogType::Error, fileName + ": entry " + std::to_string(index) + " " +
                                                  element + " has " + what + "; skipped");
            continue;
        }
        // emplace leaves an existing key alone, which is what makes the first text of a repeated
        // tag win.
        if (!_tagToText.emplace(name.value(), text.value()).second) {
            log.Write(engine::LogType::Warning, fileName + ": tag '" + name.value() +
                                                    "' repeated at entry " + std::to_string(index) +
                                                    "; the first text is kept");
        }
    }
}

std::string LocalizationModel::GetSystemLanguageCode() const {
    // An installed source takes precedence over the locale settings. The name goes to the log only
    // and does not affect the returned code.
    const std::string name = SystemLanguageName ? SystemLanguageName() : LocaleLanguageName();
    LDebug::Log("Localization", "Current systemlanguageName : " + name);
    return EnglishLanguageCode;
}
