#pragma once

// Joins the layers where the program is put together: the game systems the root
// registers, what the ads and the analytics read from the app and the battle above
// them. Runs before the root is first built.
void WireGame();

