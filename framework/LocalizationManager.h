#pragma once
#include <memory>
#include <string>
#include <vector>

#include "framework/LocalizationModel.h"
#include "framework/Singleton.h"
#include "framework/StringFormat.h"

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

// A string table as read from the assets. When the table asked for is missing or
// broken it holds the English table instead (or nothing, when that fails too).
class StringTableFile {
public:
    StringTableFile();
    ~StringTableFile();
    StringTableFile(StringTableFile&&) noexcept;
    StringTableFile& operator=(StringTableFile&&) noexcept;

    bool found = false;    // the table of the code asked for was read
    std::string fileName;  // the table that was read in the end, for log lines
    // The "Resources" element; an empty node when no table could be read.
    pugi::xml_node Root() const;

private:
    friend class LocalizationManager;
    std::unique_ptr<pugi::xml_document> _document;
};

// The global entry point of localisation: picks the language at start, answers tag
// lookups and switches the language on request, remembering the choice.
class LocalizationManager : public Tessel::Singleton<LocalizationManager> {
public:
    // Made on first use, which also loads the start language's table.
    static LocalizationManager& Instance();

    LocalizationModel& Model() { return *_model; }
    const LocalizationModel& Model() const { return *_model; }
    std::string GetTextByTag(const std::string& tag,
                             const std::vector<FormatArg>& param = {}) const {
        return _model->GetTextByTag(tag, param);
    }
    // Makes `code` current and stores it even when it has no table; the English
    // texts are used then.
    void SetLanguage(const std::string& code);
    bool IsAsianCharactor() const;

    // Reads "strings-" + the lower-cased code; falls back to "strings-en" when that
    // table is missing or not a well-formed table.
    static StringTableFile ReadFormXML(const std::string& code);

private:
    friend class Tessel::Singleton<LocalizationManager>;
    LocalizationManager();
    void LoadStartLanguage();

    std::unique_ptr<LocalizationModel> _model;
    bool _started = false;
};
