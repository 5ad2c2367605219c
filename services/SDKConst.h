/*
 * Holds the SDK identifiers and remote configuration keys as compile-time strings, so code such as
 * SDKManager's table of defaults can name a key by constant instead of repeating its text.
 */
#pragma once

// Deployment settings of the vendor SDKs. These values address our own stand-in
// mediation SDK; a store build replaces them.
struct SDKConst {
    static constexpr const char* MAX_SDK_KEY =
        "LhSimMaxKey0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abc";
    static constexpr const char* MAX_REWARDED_AD_UNIT_ID = "5e1f0a7c3b9d2e41";
    static constexpr const char* MAX_INTERSTITIAL_AD_UNIT_ID = "9c4a7e2b1f6d0835";
    static constexpr const char* MAX_BANNER_AD_UNIT_ID = "2b8d5f1e7a3c9046";
    static constexpr const char* MAX_MREC_AD_UNIT_ID = "7f3e9b0c4d1a6258";

    // The attribution SDK: developer key, invitation template and the iOS store id.
    static constexpr const char* APPSFLYER_DEV_KEY = "LhSimAfDevKey012345678";
    static constexpr const char* APPSFLYER_INVITE_ONELINK_ID = "Lh01";
    static constexpr const char* IOS_APP_ID = "1000000001";

    // Remote configuration keys.
    static constexpr const char* REMOTE_FREE_COIN_DURATION = "free_coin_duration";
    static constexpr const char* REMOTE_IS_OPEN_IOS_CHECK = "is_open_ios_check";
    static constexpr const char* REMOTE_TIME_ADS_INPLAYING_GAME = "time_ads_inplaying_game";
    // The string is what the defaults table uses as its key; the constant's own spelling matters
    // only to code that names it.
    static constexpr const char* REMOTE_COUNT_ADS_RESTART_GAEM = "count_ads_restart_game";
    static constexpr const char* REMOTE_IS_OPEN_FIRST_BG_UNLOCK_BACK_HOME =
        "is_open_first_bg_unlock_back_home";
    static constexpr const char* REMOTE_WIN_NEXT_BACK_HOME = "win_next_back_home";
    static constexpr const char* REMOTE_GAME_SKIN_DEFAULT_ID = "game_skin_default_id";
    // This key and the next two have no entry in SDKManager::firebaseRemoteConfigDefaults, so
    // InitSDK hands Firebase no default for them.
    static constexpr const char* REMOTE_IS_OPEN_LEVEL_JUMP_DEBUG = "is_open_level_jump_debug";
    static constexpr const char* REMOTE_IS_OPEN_AUTO_DIFFICULTY_IN_GAME =
        "is_open_auto_difficulty_in_game";
    static constexpr const char* REMOTE_WHICH_LEVEL_COPY_USED = "which_level_copy_used";

    // Unlike the constants above, these two are not remote configuration keys that SDKManager
    // supplies defaults for.
    static constexpr const char* SWITCH_ANDROID_DEFAULT = "SDK_MAX";
    static constexpr const char* FILENAME_ANDROID_DEFAULT = "DEFAULT";
};
