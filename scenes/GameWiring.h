#pragma once

// Joins the layers where the program is put together: what the ads and the
// analytics read from the app and the battle above them. Runs before the
// application root is first built.
void WireGame();
