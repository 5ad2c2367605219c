#pragma once

// Game-wide constants. They sit this low because the ads read one as well as the
// battle and the features.
struct GameConst {
    static constexpr int MaxLevelID = 100;
    static constexpr int RandomLevelBeginID = 50;
    static constexpr int RatingShowLv = 10;
    static constexpr int ShowAutoADLv = 4;
    static constexpr int FlyChestBeginLv = 6;
    static constexpr float FlyChestOffsetTime = 60.0f;
};
