#pragma once

class GameManager;

// Joins the layers where the program is put together: the game systems the root
// registers, what the ads and the analytics read from the app and the battle above
// them, and where the battle's results go. Runs before the root is first built.
void WireGame();

// Hangs the analytics and the banner on a new battle's start.
void WireBattle(GameManager& gameManager);

// The game is closing (its window closed, or a run ended): progress a player has earned
// but not yet been given is stored now. A win whose level number had not moved on yet
// moves it, and the win's coins the victory dialog had not paid are paid.
void KeepProgressOnQuit();
