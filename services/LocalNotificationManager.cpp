/*
 * Schedules a reminder when the game goes to the background and withdraws it when the player
 * returns. The manager picks a text, gets an identifier from the platform implementation and
 * remembers it, so that the resume can cancel exactly that reminder. The desktop implementation
 * keeps reminders in its own list, and Update() shows those that are due, so it must be called
 * regularly. It also records clicks, which CheckLastNotification reports once per identifier.
 * Without a platform object the manager sends nothing and returns empty identifiers.
 */
#include "services/LocalNotificationManager.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "engine/Engine.h"
#include "framework/LDebug.h"
#include "framework/StaticReset.h"
#include "platform/NotificationService.h"
#include "services/StaticModule.h"

namespace {
constexpr const char* kLocalNotificationTitle = "LocalNotification";

std::string TimeText() {
    return engine::Engine::Get().time().Now().ToString();
}
}  // namespace

// ---- texts and identifiers ------------------------------------------------------------

const std::vector<LocalNotificationData>& LocalNotificationCommon::gamePushData() {
    // Built once. A text serves as both title and content of its entry.
    static const std::vector<LocalNotificationData> data = [] {
        std::vector<LocalNotificationData> d;
        for (const char* text : {
                 "Pass more levels to get extra bonus!",
                 "Collect your rewards quickly!",
                 "Get a chance to increase reward",
                 "Your buildings miss you: come back and take the map!",
                 "Make good use of it will bring you surprising result!",
                 "A new map is waiting for your lines",
                 "Your rivals are growing stronger. Strike first!",
                 "Watch out! A hot-air balloon is coming with gift :)",
                 "Play daily challenge for extra diamonds & coins, available now",
             })
            d.push_back({text, text});
        return d;
    }();
    return data;
}

std::string LocalNotificationCommon::GenerateChannelID() {
    const engine::DateTime now = engine::Engine::Get().time().Now();
    char stamp[40];
    // Two digits each for year, month, day, hour, minute and second, then the milliseconds times
    // 1000 in six digits: 2024-03-05 07:08:09.012 gives "240305070809012000". Two calls within the
    // same millisecond therefore give the same channel id.
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d%02d%02d%02d%06lld", now.Year() % 100,
                  now.Month(), now.Day(), now.Hour(), now.Minute(), now.Second(),
                  static_cast<long long>(now.Millisecond()) * 1000);
    // A 32-bit FNV-1a hash of the stamp; the unsigned multiplication wraps on overflow by design
    // of the hash.
    std::uint32_t h = 2166136261u;
    for (const char* c = stamp; *c; ++c) h = (h ^ static_cast<unsigned char>(*c)) * 16777619u;
    // The hash is read as a signed number and widened to 64 bits before abs, because the smallest
    // 32-bit value has no positive 32-bit counterpart. 4294967295 becomes -1 and gives "1";
    // 2147483648 stays "2147483648".
    return std::to_string(std::abs(static_cast<std::int64_t>(static_cast<std::int32_t>(h))));
}

// ---- the desktop implementation -------------------------------------------------------

LocalNotificationDesktop::LocalNotificationDesktop(platform::INotificationService& service)
    : _service(service) {}

std::optional<int> LocalNotificationDesktop::ParseId(const std::string& identifier) {
    int id = 0;
    const char* end = identifier.data() + identifier.size();
    const auto [ptr, ec] = std::from_chars(identifier.data(), end, id);
    // The whole text must be a number that fits an int: "12" gives 12, while "12a", an empty text
    // or a number too large gives nothing, and the cancel calls then do nothing.
    if (ec != std::errc() || ptr != end || identifier.empty()) return std::nullopt;
    return id;
}

std::string LocalNotificationDesktop::SendNotification(const std::string& channelID,
                                                       const std::string& title,
                                                       const std::string& bodyText,
                                                       const engine::DateTime& dateTime) {
    // This is the class's own number, given before anything is shown. The service's number exists
    // only after Show, and _shown links the two.
    const int id = _nextId++;
    _waiting.push_back({id, channelID, title, bodyText, dateTime});
    return std::to_string(id);
}

void LocalNotificationDesktop::CancelScheduledNotification(const std::string& identifier) {
    const auto id = ParseId(identifier);
    if (!id) return;
    // Affects reminders still waiting; one already on screen is closed by CancelNotification.
    std::erase_if(_waiting, [&](const Waiting& w) { return w.id == *id; });
}

void LocalNotificationDesktop::CancelNotification(const std::string& identifier) {
    const auto id = ParseId(identifier);
    if (!id) return;
    for (auto it = _shown.begin(); it != _shown.end(); ++it) {
        if (it->first != *id) continue;
        _service.Close(it->second);
        _shown.erase(it);
        return;
    }
}

bool LocalNotificationDesktop::GetLastRespondedNotification(std::string& identifier,
                                                            std::string& data) {
    // The last click is not cleared by reading it, so repeated calls give the same identifier.
    // Callers must filter out those they have already handled.
    if (!_responded) {
        identifier.clear();
        data.clear();
        return false;
    }
    identifier = std::to_string(*_responded);
    data.clear();
    std::string channel;
    for (const auto& [id, ch] : _channels)
        if (id == *_responded) channel = ch;
    LDebug::Log(kLocalNotificationTitle, "GetLastRespondedNotification Id:" + identifier +
                                             ",Channel:" + channel + ",data:" + data);
    return true;
}

void LocalNotificationDesktop::Update() {
    // Pumped first so that clicks already waiting in the service can be picked up by TakeClicked
    // below.
    _service.Pump();
    const engine::DateTime now = engine::Engine::Get().time().Now();
    // The iterator moves on by hand: ++it for a reminder that stays, erase's return value for one
    // that goes. A reminder due exactly now counts as due.
    for (auto it = _waiting.begin(); it != _waiting.end();) {
        if (it->fireAt > now) {
            ++it;
            continue;
        }
        // A service that is missing shows nothing; the reminder is gone all the same.
        if (const int shown = _service.Show(it->title, it->body)) {
            // The channel goes into a list of its own because CancelNotification removes the
            // _shown entry, and GetLastRespondedNotification can still look the channel up
            // afterwards.
            _shown.emplace_back(it->id, shown);
            _channels.emplace_back(it->id, it->channelID);
        }
        it = _waiting.erase(it);
    }
    // The click carries the service's number and is translated back to our own id. A click on a
    // notification no longer in _shown is ignored.
    if (const auto clicked = _service.TakeClicked()) {
        for (const auto& [id, shown] : _shown)
            if (shown == *clicked) _responded = id;
    }
}

// ---- the manager ----------------------------------------------------------------------

void LocalNotificationManager::SetPlatformFactory(Factory factory) {
    static bool registered = false;
    if (!registered) {
        registered = true;
        Tessel::StaticReset::Register([] {
            _factory = nullptr;
            registered = false;
        });
    }
    _factory = std::move(factory);
}

void LocalNotificationManager::Start() {
    // SetPlatformFactory must have been called before this; without a factory no platform object
    // is made here.
    if (_factory) platformNotification = _factory();
}

void LocalNotificationManager::Update() {
    if (platformNotification) platformNotification->Update();
}

std::string LocalNotificationManager::SendNotification(const std::string& title,
                                                       const std::string& bodyText) {
    // Due at once, so the desktop implementation shows it on its next Update.
    return SendNotification(title, bodyText, engine::Engine::Get().time().Now());
}

std::string LocalNotificationManager::SendNotification(const std::string& title,
                                                       const std::string& bodyText,
                                                       const engine::DateTime& dateTime) {
    // An empty identifier tells the caller that nothing was scheduled.
    if (!platformNotification) return {};
    return platformNotification->SendNotification(LocalNotificationCommon::GenerateChannelID(),
                                                  title, bodyText, dateTime);
}

void LocalNotificationManager::CancelScheduledNotification(const std::string& identifier) {
    auto it =
        std::find(scheduledNotificationInfo.begin(), scheduledNotificationInfo.end(), identifier);
    // An identifier that is not on the list is neither cancelled nor reported, so a repeated
    // cancel has no effect.
    if (it == scheduledNotificationInfo.end()) return;
    if (platformNotification) platformNotification->CancelScheduledNotification(identifier);
    scheduledNotificationInfo.erase(it);
    StaticModule::LocalNofificationCancel();
}

void LocalNotificationManager::OnApplicationPause(bool paused) {
    auto& eng = engine::Engine::Get();
    if (paused) {
        LDebug::Log(kLocalNotificationTitle, "暂停 time:" + TimeText());
        const auto& texts = LocalNotificationCommon::gamePushData();
        // Relies on Range leaving out its upper bound: with nine texts the index must stay within
        // 0 to 8.
        const LocalNotificationData& pick =
            texts[static_cast<std::size_t>(eng.random().Range(0, static_cast<int>(texts.size())))];
        // Due one minute after the pause. Leaving at 10:00:00 sets it for 10:01:00, and a return
        // at 10:00:30 cancels it first.
        const std::string identifier =
            SendNotification(pick.title, pick.content, eng.time().Now().AddMinutes(1));
        StaticModule::LocalNofificationScheduled();
        LDebug::Log(kLocalNotificationTitle, "SendNotification identifier:" + identifier);
        // Stored even when empty, which the resume branch reads as nothing to cancel.
        nowBackgroundNotificationIdentifier = identifier;
        if (!identifier.empty() &&
            std::find(scheduledNotificationInfo.begin(), scheduledNotificationInfo.end(),
                      identifier) == scheduledNotificationInfo.end())
            scheduledNotificationInfo.push_back(identifier);
        return;
    }
    LDebug::Log(kLocalNotificationTitle, "运行 time:" + TimeText());
    if (!nowBackgroundNotificationIdentifier.empty()) {
        CancelScheduledNotification(nowBackgroundNotificationIdentifier);
        // Cleared so that a second resume without a pause between them does not cancel again.
        nowBackgroundNotificationIdentifier.clear();
    }
    CheckLastNotification();
}

void LocalNotificationManager::CheckLastNotification() {
    if (!platformNotification) return;
    std::string id, data;
    if (!platformNotification->GetLastRespondedNotification(id, data)) return;
    // The platform keeps returning the last click, so handled identifiers are remembered;
    // otherwise every resume would report the same click again.
    if (std::find(lastRespondedNotificationInfo.begin(), lastRespondedNotificationInfo.end(), id) !=
        lastRespondedNotificationInfo.end())
        return;
    LDebug::Log(kLocalNotificationTitle,
                "CheckLastNotification identifier:" + id + ",data:" + data);
    StaticModule::LocalNofificationInvokeApp();
    platformNotification->CancelNotification(id);
    lastRespondedNotificationInfo.push_back(id);
}
