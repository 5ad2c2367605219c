/*
 * Declares the logging calls used throughout the game, in three styles: a finished message, a
 * format string with arguments, and a list of values joined together. Each public call fixes a
 * level and forwards to a private writer, which does the tag check and prefixing where a tag is
 * given. The type of the first argument picks the overload: an int means a tagged line, text means
 * an untagged one.
 */
#pragma once
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "framework/LogTag.h"
#include "framework/StringFormat.h"

namespace Tessel {

// The tag-based logger. Warning, Info and Debug lines pass the checker's Check
// first; Error lines are always written.
class Log {
public:
    enum class Level { Error, Warning, Info, Debug };

    // Takes ownership of the new checker and destroys the old one, so a reference from Checker()
    // must not be kept across this call.
    static void Init(std::unique_ptr<ICheckTagDelegate> checkTagDelegate);
    static ICheckTagDelegate& Checker();

    static void Error(int tagType, const std::string& msg) { Write(Level::Error, tagType, msg); }
    static void Warning(int tagType, const std::string& msg) {
        Write(Level::Warning, tagType, msg);
    }
    static void Info(int tagType, const std::string& msg) { Write(Level::Info, tagType, msg); }
    static void Debug(int tagType, const std::string& msg) { Write(Level::Debug, tagType, msg); }
    // Views: a line written as it stands is copied once, into the log.
    static void Error(std::string_view msg) { WriteUntagged(Level::Error, msg); }
    // Without a tag there is nothing to check, so these lines are written whatever the checker
    // would say about a tag.
    static void Warning(std::string_view msg) { WriteUntagged(Level::Warning, msg); }
    static void Info(std::string_view msg) { WriteUntagged(Level::Info, msg); }
    static void Debug(std::string_view msg) { WriteUntagged(Level::Debug, msg); }

    // With the default checker, tag 13, "hp {0}" and 5 give "<color=yellow>13</color>: hp 5". The
    // arguments are formatted before the tag is checked, so a line that the checker rejects still
    // costs its formatting.
    template <class... A>
    static void ErrorFormat(int tagType, std::string_view format, const A&... args) {
        WriteFormat(Level::Error, tagType, StringFormat(format, args...));
    }
    template <class... A>
    static void WarningFormat(int tagType, std::string_view format, const A&... args) {
        WriteFormat(Level::Warning, tagType, StringFormat(format, args...));
    }
    template <class... A>
    static void InfoFormat(int tagType, std::string_view format, const A&... args) {
        WriteFormat(Level::Info, tagType, StringFormat(format, args...));
    }
    template <class... A>
    static void DebugFormat(int tagType, std::string_view format, const A&... args) {
        WriteFormat(Level::Debug, tagType, StringFormat(format, args...));
    }
    // Chosen when the first argument is the format string itself; the result has no prefix and
    // skips the tag check.
    template <class... A>
    static void ErrorFormat(std::string_view format, const A&... args) {
        WriteUntagged(Level::Error, StringFormat(format, args...));
    }
    template <class... A>
    static void WarningFormat(std::string_view format, const A&... args) {
        WriteUntagged(Level::Warning, StringFormat(format, args...));
    }
    template <class... A>
    static void InfoFormat(std::string_view format, const A&... args) {
        WriteUntagged(Level::Info, StringFormat(format, args...));
    }
    template <class... A>
    static void DebugFormat(std::string_view format, const A&... args) {
        WriteUntagged(Level::Debug, StringFormat(format, args...));
    }

    // Joins the values with no separator, so any spacing must be part of them: tag 13, "hp " and 5
    // end in "hp 5". Braces in the values are not treated as holes.
    template <class... A>
    static void ErrorVars(int tagType, const A&... args) {
        WriteVars(Level::Error, tagType, {FormatArg(args)...});
    }
    template <class... A>
    static void WarningVars(int tagType, const A&... args) {
        WriteVars(Level::Warning, tagType, {FormatArg(args)...});
    }
    template <class... A>
    static void InfoVars(int tagType, const A&... args) {
        WriteVars(Level::Info, tagType, {FormatArg(args)...});
    }
    template <class... A>
    static void DebugVars(int tagType, const A&... args) {
        WriteVars(Level::Debug, tagType, {FormatArg(args)...});
    }

private:
    static void Write(Level level, int tagType, const std::string& msg);
    // Takes text that is already formatted and puts the prefix for an empty message in front of
    // it.
    static void WriteFormat(Level level, int tagType, const std::string& formatted);
    static void WriteVars(Level level, int tagType, std::vector<FormatArg> args);
    static void WriteUntagged(Level level, std::string_view msg);
    // The single exit to the engine's log; the other writers all end here.
    static void Emit(Level level, std::string_view line);
    static bool Passes(Level level, int tagType);
    static std::unique_ptr<ICheckTagDelegate>& _delegate();
    // One buffer shared by all WriteVars calls; each call overwrites it, so its content means
    // nothing between calls.
    static std::string& _stringBuilder();
};

}  // namespace Tessel
