/*
 * Gives ad positions and types their text names; ADMudule passes the position names to the ad
 * service, so renaming one changes what that service receives.
 */
#include "services/ADTypes.h"

std::string ToString(InsertPos pos) {
    switch (pos) {
        case InsertPos::NextLevel:
            return "NextLevel";
        case InsertPos::Restart:
            return "Restart";
        case InsertPos::FailRestart:
            return "FailRestart";
    }
    // Reached only by a value that matches no case, which comes out as its decimal number: an
    // unlisted 99 gives "99".
    return std::to_string(static_cast<std::int32_t>(pos));
}

std::string ToString(RewardPos pos) {
    switch (pos) {
        case RewardPos::Fail:
            return "Fail";
        case RewardPos::WinDouble:
            return "WinDouble";
        case RewardPos::FlyChest:
            return "FlyChest";
        case RewardPos::BuyProp:
            return "BuyProp";
    }
    return std::to_string(static_cast<std::int32_t>(pos));
}

// Restart and Fail also occur among the position names, so the text alone does not tell which enum
// it came from.
std::string ToString(InsertADType type) {
    switch (type) {
        case InsertADType::RandomShuffle:
            return "RandomShuffle";
        case InsertADType::WinningDeal:
            return "WinningDeal";
        case InsertADType::Restart:
            return "Restart";
        case InsertADType::Replace:
            return "Replace";
        case InsertADType::Extra:
            return "Extra";
        case InsertADType::Fail:
            return "Fail";
        case InsertADType::WinAndBeginNewGame:
            return "WinAndBeginNewGame";
    }
    return std::to_string(static_cast<std::int32_t>(type));
}
