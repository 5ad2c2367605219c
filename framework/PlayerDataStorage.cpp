#include "framework/PlayerDataStorage.h"

#include "framework/DataFormater.h"
#include "framework/Storage.h"

namespace {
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
    return S().GetBool(kSoundOpen, true);
}
void PlayerDataStorage::SetSoundOpen(bool open) {
    S().SetBool(kSoundOpen, open);
}
bool PlayerDataStorage::GetBGMOpen() {
    return S().GetBool(kBGMOpen, true);
}
void PlayerDataStorage::SetBGMOpen(bool open) {
    S().SetBool(kBGMOpen, open);
}
bool PlayerDataStorage::GetVibrationOpen() {
    return S().GetBool(kVibrationOpen, true);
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
    if (!S().HasKey(kFirstStartGame)) S().SetInt(kFirstStartGame, DataFormater::NowTimeStamp());
    return S().GetInt(kFirstStartGame, 0);
}

void GameStaticSaver::SaveFields(int passLevelNum, int firstLoginTime) {
    S().SetInt(kPassLevel, passLevelNum);
    S().SetInt(kFirstLoginTime, firstLoginTime);
}

void GameStaticSaver::ReadFields(int& passLevelNum, int& firstLoginTime) {
    passLevelNum = S().GetInt(kPassLevel, 0);
    firstLoginTime = S().GetInt(kFirstLoginTime, -1);
}
