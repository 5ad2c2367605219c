#pragma once

class GameStatic;

// Fixed-key switches and counters of the player.
class PlayerDataStorage {
public:
    static int GetMaxOpenLevel();
    static void SetMaxOpenLevel(int level);
    static int GetSumStar();
    static void SetSumStar(int stars);
    static bool GetSoundOpen();
    static void SetSoundOpen(bool open);
    static bool GetBGMOpen();
    static void SetBGMOpen(bool open);
    static bool GetVibrationOpen();
    static void SetVibrationOpen(bool open);
    static int GetUserType();
    static void SetUserType(int type);
    // Records the current time on the very first call of the installation.
    static int GetFirstStartGameTimestamp();
};

// The two plain fields of GameStatic, under keys of their own.
class GameStaticSaver {
public:
    static void Save(const GameStatic& origin);
    static void Read(GameStatic& origin);
};
