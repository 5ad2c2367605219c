/*
 * Starts the AppsFlyer SDK and listens to its answers. Init registers this object as the listener;
 * conversion data then arrives as JSON, is reported to StaticModule and is reduced to a
 * normal-or-not flag plus a referrer for the stored callback. Invite links take a separate path,
 * from GenerateInviteLink to the second callback. Callbacks should be set before the answers come,
 * since an answer that finds none is not kept for later.
 */
#include "services/AppsFlyerManager.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "framework/LDebug.h"
#include "services/SDKConst.h"
#include "services/StaticModule.h"

namespace {
constexpr const char* kAppsFlyerTitle = "AppsFlyer";

// A missing field and one that is not a string both read as empty, so unexpected JSON does not
// throw here.
std::string StringOf(const nlohmann::json& doc, const char* name) {
    const auto it = doc.find(name);
    return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

void AppsFlyerManager::Init() {
    if (InitSuccessFlag) return;
    platform::AppsFlyer::setIsDebug(false);
    platform::AppsFlyer::initSDK(SDKConst::APPSFLYER_DEV_KEY, SDKConst::IOS_APP_ID, this);
    platform::AppsFlyer::startSDK();
    platform::AppsFlyer::setAppInviteOneLinkID(SDKConst::APPSFLYER_INVITE_ONELINK_ID);
    InitSuccessFlag = true;
}

// Replaces both callbacks together; passing an empty one turns that notification off.
void AppsFlyerManager::SetCallBack(ConversionCallBack conversion, LinkCallBack inviteLink) {
    receiveConversionDataCallBack = std::move(conversion);
    inviteLinkCallBack = std::move(inviteLink);
}

void AppsFlyerManager::GenerateInviteLink(const std::string& userName, const std::string& userID) {
    LDebug::Log(kAppsFlyerTitle,
                "Start GenerateInviteLink.userName:" + userName + ",userID:" + userID);
    platform::AppsFlyer::generateUserInviteLink(
        {{"channel", "channel_name"}, {"referrersName", userName}, {"referrerUID", userID}},
        [this](const std::string& link) { onInviteLinkGenerated(link); });
}

void AppsFlyerManager::onConversionDataSuccess(const std::string& conversionData) {
    LDebug::Log("didReceiveConversionData", conversionData);
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next check
    // catches along with valid JSON that is not an object.
    const nlohmann::json doc = nlohmann::json::parse(conversionData, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        LDebug::Log(kAppsFlyerTitle,
                    "onConversionDataSuccess conversionDataDictionary is null,conversionData:" +
                        conversionData);
        return;
    }
    const std::string mediaSource = StringOf(doc, "media_source");
    // The referrer counts only for installs that came from an app invite; for other sources it
    // stays empty even if the field is present.
    const std::string referUser = mediaSource == "af_app_invites" && doc.contains("referrerUID")
                                      ? StringOf(doc, "referrerUID")
                                      : std::string();
    const std::string status = StringOf(doc, "af_status");
    const auto first = doc.find("is_first_launch");
    // Only a JSON true counts; a missing field or the text "true" reads as not the first launch.
    const bool isFirstLaunch = first != doc.end() && first->is_boolean() && first->get<bool>();
    // Without a status nothing is reported and the conversion callback is not called.
    if (status.empty()) return;
    StaticModule::AppsFlyerInstallStatus(status);
    LDebug::Log(kAppsFlyerTitle, "onConversionDataSuccess data media_source:" + mediaSource +
                                     ",af_status:" + status + ",referUser:" + referUser +
                                     ",isFirstLaunch:" + (isFirstLaunch ? "True" : "False"));
    StaticModule::AppsFlyerMediaSource(mediaSource);
    std::string lower = mediaSource;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The source is matched in lower case anywhere in its name, so "GoogleAds" counts as normal,
    // while the status must be exactly "Organic". An empty source with another status is not
    // normal.
    const bool isNormal = lower.find("google") != std::string::npos ||
                          lower.find("facebook") != std::string::npos || status == "Organic";
    if (receiveConversionDataCallBack) receiveConversionDataCallBack(isNormal, referUser);
    // The player type is reported on the first launch only, whereas the callback above runs for
    // each conversion that has a status.
    if (isFirstLaunch) StaticModule::AppsFlyerPlayerType(isNormal ? "normal" : "cash");
}

void AppsFlyerManager::onConversionDataFail(const std::string& error) {
    LDebug::Log("didReceiveConversionDataWithError", error);
}

void AppsFlyerManager::onAppOpenAttribution(const std::string& attributionData) {
    LDebug::Log("onAppOpenAttribution", attributionData);
}

void AppsFlyerManager::onAppOpenAttributionFailure(const std::string& error) {
    LDebug::Log("onAppOpenAttributionFailure", error);
}

void AppsFlyerManager::onInviteLinkGenerated(const std::string& link) {
    LDebug::Log("onInviteLinkGenerated", link);
    if (inviteLinkCallBack) inviteLinkCallBack(link);
}
