#pragma once
#include <functional>
#include <string>

#include "framework/ComponentSingleton.h"
#include "platform/AppsFlyer.h"

// The attribution SDK's listener on the persistent SDK object: turns conversion data
// into the install-status analytics and the organic/referral completion.
class AppsFlyerManager : public Tessel::ComponentSingleton<AppsFlyerManager>,
                         public platform::IAppsFlyerConversionData {
public:
    using ConversionCallBack = std::function<void(bool isNormal, const std::string& referUser)>;
    using LinkCallBack = std::function<void(const std::string& link)>;

    bool InitSuccessFlag = false;
    ConversionCallBack receiveConversionDataCallBack;
    LinkCallBack inviteLinkCallBack;

    // Starts the SDK once; the mediation manager calls it when mediation is ready.
    void Init();
    void SetCallBack(ConversionCallBack conversion, LinkCallBack inviteLink);
    void GenerateInviteLink(const std::string& userName, const std::string& userID);

    void onConversionDataSuccess(const std::string& conversionData) override;
    void onConversionDataFail(const std::string& error) override;
    void onAppOpenAttribution(const std::string& attributionData) override;
    void onAppOpenAttributionFailure(const std::string& error) override;
    void onInviteLinkGenerated(const std::string& link);
};
