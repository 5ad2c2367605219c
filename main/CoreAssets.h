#pragma once
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

// The assets without which a battle means nothing: the actors' tuning and templates,
// the goods and props catalogue and the props' timings, and the behaviour trees of
// the computer's buildings and of towers. Every other asset has defaults that play.
const std::vector<std::string>& CoreAssetPaths();

// Reads every core asset once, before the game starts (the game content must be
// registered). Nothing when all can be used; else one message that names the first
// file that cannot, and why ("the core asset FILE is missing ..."). Writes no log line.
std::optional<std::string> CheckCoreAssets(engine::Engine& eng);
