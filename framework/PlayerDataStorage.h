#pragma once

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

// The two plain fields of GameStatic, under keys of their own. It takes any record
// with those two fields, since GameStatic lives in the app above the framework.
class GameStaticSaver {
public:
    template <class Origin>
    static void Save(const Origin& origin) {
        SaveFields(origin.PassLevelNum, origin.FirstLoginTime);
    }
    template <class Origin>
    static void Read(Origin& origin) {
        ReadFields(origin.PassLevelNum, origin.FirstLoginTime);
    }

private:
    static void SaveFields(int passLevelNum, int firstLoginTime);
    static void ReadFields(int& passLevelNum, int& firstLoginTime);
};
