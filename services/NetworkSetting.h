#pragma once
#include <string>

#include "framework/ScriptableSingleton.h"

// The network's configuration asset: which user service runs, the time-out of every
// request and the addresses of the two IP lookups (empty: our own server's "ip/1" and
// "ip/2", which answer without the internet).
class NetworkSetting : public ScriptableSingleton<NetworkSetting> {
public:
    static constexpr int MinTimeout = 1;
    static constexpr int MaxTimeout = 300;

    bool OpenUserServiceStub = true;
    int NetConnectTimeout = 30;  // seconds
    std::string IpInfoUrl1;
    std::string IpInfoUrl2;

    template <class IO>
    void Fields(IO& io) {
        io.Field("OpenUserServiceStub", OpenUserServiceStub);
        io.Field("NetConnectTimeout", NetConnectTimeout);
        io.Field("IpInfoUrl1", IpInfoUrl1);
        io.Field("IpInfoUrl2", IpInfoUrl2);
    }

    // A time-out out of range is logged, naming the asset and field, and kept in range.
    void HandleOnEnable() override;
};

// The account server's deployment settings, set at start from flags or settings,
// never from code.
class Configs {
public:
    static constexpr int gameId = 125;
    static inline std::string apiHost;  // ends with "/"; empty: no server configured
    // The game's store page, where the rating prompt sends the player.
    static inline std::string publishUrl =
        "https://play.google.com/store/apps/details?id=io.lineholds.game";
};
