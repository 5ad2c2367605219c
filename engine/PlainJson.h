#pragma once
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// A quick reader for the plain JSON our assets are written in: ASCII text, the short
// escapes, numbers, lists and objects. Whatever it gives equals what nlohmann::json::parse
// gives for the same text, value for value and number type for number type (a repeated
// key keeps its last value there too). For anything else (a \u escape, a byte above
// 127, a number out of range, very deep nesting, and every syntax error) it gives
// nothing, and the caller asks nlohmann, which also words the error. The library's own
// reader goes character by character through its general input; the assets a battle
// reads at start-up took a third of the program's time in it.
std::optional<nlohmann::json> ParsePlainJson(std::string_view text);

}  // namespace engine
