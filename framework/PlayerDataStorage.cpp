/*
 * Keeps the player's progress, settings and time marks in the shared Storage under fixed keys.
 * Nothing is cached here, so a getter asks the store at every call. Numbers pass through
 * unchecked, with a fallback for an absent key, while switches go through ReadSwitch, which
 * repairs unusable values.
 */
#include "framework/PlayerDataStorage.h"

#include "framework/DataFormater.h"
#include "framework/Log.h"
#include "framework/Storage.h"

namespace {
// Saves already hold these keys; after a rename the getters would find nothing and give their
// fallbacks.
constexpr const char* kMaxOpenLevel = "MaxOpenLevelKey";
constexpr const char* kSumStar = "SumStarKey";
constexpr const char* kSoundOpen = "SoundOpenKey";
constexpr const char* kBGMOpen = "BGMOpenKey";
constexpr const char* kVibrationOpen = "VibrationOpenKey";
constexpr const char* kUserType = "UserTypeKey";
constexpr const char* kFirstStartGame = "FirstStartGameKey";
constexpr const char* kPassLevel = "PassLevel_GameStaticSaverKey";
constexpr const char* kFirstLoginTime = "FirstLoginTime_GameStaticSaverKey";
Storage& S() {
    return Storage::Instance();
}
// A switch is stored as 1 or 0. Anything else (another type, another number) is left
// from a broken or hand-edited save: the default is used and written back.
bool ReadSwitch(const char* key, bool defaultValue) {
    // An absent key gives no warning, and the default is not written.
    if (!S().HasKey(key)) return defaultValue;
    // Lies outside 0 and 1, so GetInt's fallback ends in the repair below; a 0 would read as
    // switched off.
    const int missing = -1;
    const int value = S().GetInt(key, missing);
    if (value == 0 || value == 1) return value == 1;
    Tessel::Log::WarningFormat(
        "Stored setting {0} is not a switch (1 or 0); the default {1} is used", key,
        defaultValue ? 1 : 0);
    // With the default stored, the next read finds a valid switch and does not warn again.
    S().SetBool(key, defaultValue);
    return defaultValue;
}
}  // namespace

int PlayerDataStorage::GetMaxOpenLevel() {
    return S().GetInt(kMaxOpenLevel, 0);
}
void PlayerDataStorage::SetMaxOpenLevel(int level) {
    S().SetInt(kMaxOpenLevel, level);
}
int PlayerDataStorage::GetSumStar() {
    return S().GetInt(kSumStar, 0);
}
void PlayerDataStorage::SetSumStar(int stars) {
    S().SetInt(kSumStar, stars);
}
bool PlayerDataStorage::GetSoundOpen() {
    return ReadSwitch(kSoundOpen, true);
}
void PlayerDataStorage::SetSoundOpen(bool open) {
    S().SetBool(kSoundOpen, open);
}
bool PlayerDataStorage::GetBGMOpen() {
    return ReadSwitch(kBGMOpen, true);
}
void PlayerDataStorage::SetBGMOpen(bool open) {
    S().SetBool(kBGMOpen, open);
}
bool PlayerDataStorage::GetVibrationOpen() {
    return ReadSwitch(kVibrationOpen, true);
}
void PlayerDataStorage::SetVibrationOpen(bool open) {
    S().SetBool(kVibrationOpen, open);
}
int PlayerDataStorage::GetUserType() {
    return S().GetInt(kUserType, 0);
}
void PlayerDataStorage::SetUserType(int type) {
    S().SetInt(kUserType, type);
}

int PlayerDataStorage::GetFirstStartGameTimestamp() {
    // Writes only when the key is absent, so later calls return the first stamp.
    if (!S().HasKey(kFirstStartGame)) S().SetInt(kFirstStartGame, DataFormater::NowTimeStamp());
    return S().GetInt(kFirstStartGame, 0);
}

void GameStaticSaver::SaveFields(int passLevelNum, int firstLoginTime) {
    S().SetInt(kPassLevel, passLevelNum);
    S().SetInt(kFirstLoginTime, firstLoginTime);
}

void GameStaticSaver::ReadFields(int& passLevelNum, int& firstLoginTime) {
    passLevelNum = S().GetInt(kPassLevel, 0);
    // The -1 marks a login time that was never saved, while a missing level count reads as 0.
    firstLoginTime = S().GetInt(kFirstLoginTime, -1);
}
