/*
 * Judges a set of played levels, listing each one won too rarely and then testing whether the
 * median winning time rises with the level number.
 */
#include "tools/leveltool/LevelBalance.h"

#include <cstdio>

BalanceVerdict JudgeBalance(const std::vector<LevelPlayStats>& levels, const BalanceRules& rules) {
    BalanceVerdict v;
    std::vector<double> number, median;
    for (const auto& l : levels) {
        if (l.Wins() < rules.minWins) {
            char buf[160];
            std::snprintf(buf, sizeof buf, ": level %d won %d of %zu games, fewer than %d",
                          l.levelID, l.Wins(), l.runs.size(), rules.minWins);
            v.failures.push_back(l.file + buf);
        }
        // A level without a median is left out of both lists, which keeps them paired by index.
        // One that failed minWins but has a median still counts towards rho.
        if (auto m = l.MedianWinSeconds()) {
            number.push_back(l.levelID);
            median.push_back(*m);
        }
    }
    v.wonLevels = number.size();
    v.rho = RankCorrelation(number, median);
    if (v.rho < rules.minRho) {
        char buf[200];
        std::snprintf(buf, sizeof buf,
                      "rank correlation of level number and median time to win %.3f over %zu won "
                      "levels, under %.3f",
                      v.rho, v.wonLevels, rules.minRho);
        v.failures.push_back(buf);
    }
    return v;
}
