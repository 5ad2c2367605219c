#pragma once
#include <cstdint>
#include <functional>
#include <string>

// Completion of an ad request: true on success. May be empty: it is then skipped.
using ADCallBack = std::function<void(bool)>;

enum class AdType : std::int32_t { Null = 0, Banner = 1, Interstitial = 2, Reward = 3 };

// Interstitial placements; the name is what travels down as the placement.
enum class InsertPos : std::int32_t { NextLevel = 0, Restart = 1, FailRestart = 2 };

// Rewarded placements.
enum class RewardPos : std::int32_t { Fail = 0, WinDouble = 1, FlyChest = 2, BuyProp = 3 };

// Why an interstitial stands in for something else; sent as its placement.
enum class InsertADType : std::int32_t {
    RandomShuffle = 0,
    WinningDeal = 1,
    Restart = 2,
    Replace = 3,
    Extra = 4,
    Fail = 5,
    WinAndBeginNewGame = 6,
};

// The value's name ("NextLevel"), or its number for a value outside the enumeration.
std::string ToString(InsertPos pos);
std::string ToString(RewardPos pos);
std::string ToString(InsertADType type);
