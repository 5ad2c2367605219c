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

    static constexpr const char* SWITCH_ANDROID_DEFAULT = "SDK_MAX";
    static constexpr const char* FILENAME_ANDROID_DEFAULT = "DEFAULT";
};
