/*
 * Loads string tables from XML assets and feeds them to the LocalizationModel. Instance() creates
 * the manager and, once, loads the table of the model's start language; later switches go through
 * SetLanguage. Both paths use ReadFormXML, which falls back to English and reports through `found`
 * whether the requested table was read. The model copies the texts, so the parsed document lives
 * only for the duration of a load.
 */
#include "framework/LocalizationManager.h"

#include <algorithm>
#include <cctype>

#include <pugixml.hpp>

#include "engine/Engine.h"
#include "framework/LDebug.h"
#include "framework/LocalizationConfig.h"

namespace {

// std::tolower is defined only for unsigned char values and EOF, so the lambda takes unsigned char
// to keep bytes above 127 from arriving as negative numbers.
std::string ToLower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

enum class TableRead { Missing, Broken, Read };

// Parses assets/<path>.xml into `doc`; a broken table logs one line naming the file.
TableRead ReadTable(const std::string& path, const std::string& fileName, pugi::xml_document& doc) {
    auto& eng = engine::Engine::Get();
    auto text = eng.resources().LoadText(path);
    if (!text) return TableRead::Missing;
    const pugi::xml_parse_result result = doc.load_buffer(text->data(), text->size());
    if (!result) {
        std::size_t line = 1, column = 1;
        const auto end = std::min(
            static_cast<std::size_t>(std::max<std::ptrdiff_t>(result.offset, 0)), text->size());
        for (std::size_t i = 0; i < end; ++i) {
            if ((*text)[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        eng.log().Write(engine::LogType::Error,
                        fileName + ":" + std::to_string(line) + ":" + std::to_string(column) +
                            ": not well-formed XML (" + result.description() +
                            "); the table is not used");
        // pugixml keeps what it parsed before the error, so without the reset Root() could hand
        // out half of a broken table.
        doc.reset();
        return TableRead::Broken;
    }
    if (!doc.child("Resources")) {
        eng.log().Write(engine::LogType::Error, fileName + ": the root element is <" +
                                                    std::string(doc.document_element().name()) +
                                                    ">, not <Resources>; the table is not used");
        doc.reset();
        return TableRead::Broken;
    }
    return TableRead::Read;
}

}  // namespace

// The special members are defined here because the header only forward-declares xml_document, and
// unique_ptr needs the complete type to destroy it.
StringTableFile::StringTableFile() : _document(std::make_unique<pugi::xml_document>()) {}
StringTableFile::~StringTableFile() = default;
StringTableFile::StringTableFile(StringTableFile&&) noexcept = default;
StringTableFile& StringTableFile::operator=(StringTableFile&&) noexcept = default;

// The node points into the document, so it must not outlive this object. A moved-from table has no
// document and gives an empty node.
pugi::xml_node StringTableFile::Root() const {
    return _document ? _document->child("Resources") : pugi::xml_node();
}

LocalizationManager& LocalizationManager::Instance() {
    // The start-up switch raises the language event, whose handlers may ask for the
    // manager: that must happen after the singleton's (non re-entrant) creation lock.
    LocalizationManager& manager = Singleton::Instance();
    if (!manager._started) {
        // Set before loading: if the English fallback raises the language event, a handler that
        // calls Instance() gets the manager back instead of starting a second load.
        manager._started = true;
        manager.LoadStartLanguage();
    }
    return manager;
}

LocalizationManager::LocalizationManager() : _model(std::make_unique<LocalizationModel>()) {}

void LocalizationManager::LoadStartLanguage() {
    const std::string code = _model->CurrentLanguageCode();
    auto& config = LocalizationConfig::Instance();
    _model->SetCurrentLanguage(config.GetLanguage(code));
    StringTableFile table = ReadFormXML(code);
    if (table.found) {
        // A start language whose table is found raises no event and stores nothing; only the texts
        // are filled in.
        _model->SetIsReadSuccess(true);
        _model->LoadAllText(table.Root(), table.fileName);
    } else {
        _model->SetIsReadSuccess(false);
        // Unlike a switch on request, a failed start changes the current code to English and
        // stores it, so the next start asks for English directly.
        _model->SetLanguage(LocalizationModel::EnglishLanguageCode, table.Root(),
                            config.GetLanguage(LocalizationModel::EnglishLanguageCode),
                            table.fileName);
    }
}

void LocalizationManager::SetLanguage(const std::string& code) {
    StringTableFile table = ReadFormXML(code);
    // The flag is set before the switch because the model raises the language event at its end,
    // and handlers may read it.
    _model->SetIsReadSuccess(table.found);
    _model->SetLanguage(code, table.Root(), LocalizationConfig::Instance().GetLanguage(code),
                        table.fileName);
}

bool LocalizationManager::IsAsianCharactor() const {
    const std::string& code = _model->CurrentLanguageCode();
    return code == "zh" || code == "jp";
}

StringTableFile LocalizationManager::ReadFormXML(const std::string& code) {
    const std::string lower = ToLower(code);
    StringTableFile table;
    table.fileName = "strings-" + lower + ".xml";
    const TableRead asked = ReadTable("strings-" + lower, table.fileName, *table._document);
    if (asked == TableRead::Read) {
        LDebug::Log("Localization", "Load data file " + lower + " success ");
        table.found = true;
        return table;
    }
    LDebug::LogWarning("Localization", "Load data file " + lower + " failed ");
    const std::string english = LocalizationModel::EnglishLanguageCode;
    table.fileName = "strings-" + english + ".xml";
    const TableRead englishRead =
        lower == english ? asked
                         : ReadTable("strings-" + english, table.fileName, *table._document);
    // Only a missing table is reported here; ReadTable has already logged a broken one. Either way
    // the document is empty and `found` stays false.
    if (englishRead == TableRead::Missing) {
        engine::Engine::Get().log().Write(
            engine::LogType::Error,
            "strings-en.xml: the English string table is missing; texts read " +
                std::string(LocalizationModel::UnsetTagText));
    }
    return table;
}
