/*
 * Turns tagged and untagged messages into lines of the engine's log. Tagged lines first pass the
 * delegate's check, errors excepted, then get the prefix the delegate builds; untagged lines go
 * straight to Emit. The delegate is shared by all calls and can be replaced through Log::Init.
 */
#include "framework/Log.h"

#include "engine/Engine.h"

namespace Tessel {

namespace {
// The position is the tag's number, so the order must match the tag constants. A list shorter than
// Count would compile but leave null entries, from which GetTag would build a string.
const std::array<const char*, LogTag::Count> kTagNames = {
    "None",        "PvpEnter",     "PvpRacing", "PvpEnd",     "GamePlay",     "Pve",
    "BeforeLogin", "Character",    "Vehicle",   "Camera",     "Map",          "Powerup",
    "Tutorial",    "UI",           "Http",      "ButtonPath", "Chat",         "Waypoint",
    "HeadIcon",    "Announcement", "ServerLog", "LOD",        "Audio",        "Assets",
    "Other",       "MapRace",      "Inventory", "Looting",    "HoloCompound", "SDK",
    "HoloStar"};
}  // namespace

const std::array<const char*, LogTag::Count>& LogTag::_tagStrings() {
    return kTagNames;
}

std::string LogTag::GetTag(int tagInt) {
    if (tagInt < 0 || tagInt >= Count) return "";
    return _tagStrings()[static_cast<std::size_t>(tagInt)];
}

// Shows the tag's number rather than its name: tag 13 with "open" gives "<color=yellow>13</color>:
// open".
std::string DefaultCheckTagDelegate::GetTagFormatString(int tagInt, const std::string& value) {
    return StringFormat("<color=yellow>{0}</color>: {1}", tagInt, value);
}

std::string GizmoCheckTagDelegate::GetTagFormatString(int tagInt, const std::string& value) {
    auto* eng = engine::Engine::TryGet();
    const std::int64_t frame = eng ? eng->time().frameCount() : 0;
    // The holes are out of order because the frame stands before the message: tag 13 with "open"
    // in frame 120 gives "UI(120): open".
    return StringFormat("{0}({2}): {1}", LogTag::GetTag(tagInt), value, frame);
}

std::unique_ptr<ICheckTagDelegate>& Log::_delegate() {
    static std::unique_ptr<ICheckTagDelegate> d = std::make_unique<DefaultCheckTagDelegate>();
    return d;
}

std::string& Log::_stringBuilder() {
    static std::string sb;
    return sb;
}

void Log::Init(std::unique_ptr<ICheckTagDelegate> checkTagDelegate) {
    // Null is ignored, so the delegate is never null and the other methods use it unchecked.
    if (checkTagDelegate) _delegate() = std::move(checkTagDelegate);
}

ICheckTagDelegate& Log::Checker() {
    return *_delegate();
}

bool Log::Passes(Level level, int tagType) {
    // Errors short-circuit, so Check is not even called for them.
    return level == Level::Error || _delegate()->Check(tagType);
}

void Log::Emit(Level level, std::string_view line) {
    auto* eng = engine::Engine::TryGet();
    // Without a running engine there is no log to write to, and the line is dropped.
    if (!eng) return;
    switch (level) {
        case Level::Error:
            eng->log().Write(engine::LogType::Error, line);
            break;
        case Level::Warning:
            eng->log().Write(engine::LogType::Warning, line);
            break;
        // Info and Debug share the engine's plain log type.
        default:
            eng->log().Write(engine::LogType::Log, line);
            break;
    }
}

void Log::Write(Level level, int tagType, const std::string& msg) {
    if (!Passes(level, tagType)) return;
    Emit(level, _delegate()->GetTagFormatString(tagType, msg));
}

void Log::WriteFormat(Level level, int tagType, const std::string& formatted) {
    if (!Passes(level, tagType)) return;
    Emit(level, _delegate()->GetTagFormatString(tagType, "") + formatted);
}

void Log::WriteVars(Level level, int tagType, std::vector<FormatArg> args) {
    if (!Passes(level, tagType)) return;
    // The tag's prefix first, then each argument as text.
    std::string& sb = _stringBuilder();
    sb = _delegate()->GetTagFormatString(tagType, "");
    for (auto& a : args) sb += a.ToString();
    Emit(level, sb);
}

void Log::WriteUntagged(Level level, std::string_view msg) {
    Emit(level, msg);
}

}  // namespace Tessel
