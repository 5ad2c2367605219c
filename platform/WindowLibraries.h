#pragma once
#include <string>

namespace platform {

// The game's program is linked without the window's shared libraries (SDL with its
// font, image and sound libraries and what they pull in), so that a headless battle
// starts without loading them. They are opened here, for the whole program, before
// the first window, font, sound or picture; a window-only library joins the list in
// CMakeLists.txt (LINEHOLDS_WINDOW_LIBRARIES). False, with the missing library named
// in `error`, when one cannot be opened. Programs that link them (tests, tools) find
// them open already.
bool LoadWindowLibraries(std::string& error);

}  // namespace platform
