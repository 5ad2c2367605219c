#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "tools/leveltool/LevelPlay.h"

// What balance over many seeds asks of a folder of levels: every level won often enough,
// and later levels taking the bot longer.
struct BalanceRules {
    int minWins = 6;      // games a level must be won in, of those played
    double minRho = 0.9;  // least rank correlation of level number and median time to win
};

struct BalanceVerdict {
    std::vector<std::string> failures;  // one line per level won too rarely, then one for the curve
    double rho = 0;                     // over the levels won at least once
    std::size_t wonLevels = 0;
    bool Passed() const { return failures.empty(); }
};

BalanceVerdict JudgeBalance(const std::vector<LevelPlayStats>& levels, const BalanceRules& rules);
