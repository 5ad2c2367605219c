#pragma once

namespace engine {

// Keys as the game reads them through Input::GetKey (the platform maps its own codes
// onto these). Letters and digits are their lowercase ASCII codes.
enum class KeyCode : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Delete = 127,
    Alpha0 = 48,
    Alpha9 = 57,
    A = 97,
    Z = 122,
    UpArrow = 273,
    DownArrow = 274,
    RightArrow = 275,
    LeftArrow = 276,
    LeftAlt = 308,
    F1 = 282,
    F11 = 292,
    F12 = 293,
};

}  // namespace engine
