/*
 * Follows a reminder from the moment the player leaves to its cancellation or its click. Pausing
 * the engine schedules it, resuming cancels it, and LocalNotificationDesktop passes a due one to
 * the FakeNotifier, where a test can see it and click it. The events in the Firebase file tell how
 * often each step happened. The last cases drive LibnotifyService directly, first without a
 * session bus and then against a running daemon in a child process.
 */
#include "services/LocalNotificationManager.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "AnalyticsFixture.h"
#include "TestProcess.h"
#include "TestWorld.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "platform/NotificationService.h"

namespace {

// A desktop whose notifications a test can see and click.
class FakeNotifier : public platform::INotificationService {
public:
    bool Available() override { return true; }
    int Show(const std::string& title, const std::string&) override {
        // Counting up before use makes the first id 1, so 0 is never handed out; LibnotifyService
        // returns 0 when it could not show anything.
        shown[++lastId] = title;
        return lastId;
    }
    void Close(int id) override {
        shown.erase(id);
        closed.push_back(id);
    }
    bool IsShown(int id) const override { return shown.count(id) != 0; }
    void Pump() override {}
    // Hands a click over once and clears it, so asking again gives nothing until the next Click.
    std::optional<int> TakeClicked() override { return std::exchange(clicked, std::nullopt); }
    void Click(int id) {
        shown.erase(id);
        clicked = id;
    }

    std::map<int, std::string> shown;
    std::vector<int> closed;
    std::optional<int> clicked;
    int lastId = 0;
};

class LocalNotificationTest : public ::testing::Test {
protected:
    LocalNotificationTest() {
        // The members are already built here, so the reset in AnalyticsFolder's constructor comes
        // before this start and does not undo it.
        StartSdks(world);
        // Set before the manager is created, so that the platform it gets is bound to this
        // fixture's notifier.
        LocalNotificationManager::SetPlatformFactory(
            [this] { return std::make_unique<LocalNotificationDesktop>(notifier); });
        world.world().CreateGameObject("Notifications")->AddComponent<LocalNotificationManager>();
        world.Step();
    }
    std::size_t SentCount(const std::string& name) const {
        const ::EventLines events = files.Firebase();
        return static_cast<std::size_t>(
            std::count_if(events.begin(), events.end(),
                          [&](const std::string& e) { return e.rfind(name, 0) == 0; }));
    }
    void Leave() { world.engine().SetPaused(true); }
    void Return() { world.engine().SetPaused(false); }

    TestWorld world;
    AnalyticsFolder files;
    FakeNotifier notifier;
};

TEST_F(LocalNotificationTest, ReturningWithinTheMinuteCancelsTheReminder) {
    Leave();
    // One second short of the minute, so nothing may be on screen yet.
    world.RunFor(59);
    EXPECT_TRUE(notifier.shown.empty());
    Return();
    // Long enough for a reminder that survived the cancel to come due and be seen.
    world.RunFor(120);
    EXPECT_TRUE(notifier.shown.empty());
    EXPECT_EQ(SentCount("LocalNofification_Scheduled"), 1u);
    EXPECT_EQ(SentCount("LocalNofification_Cancel"), 1u);
    EXPECT_EQ(SentCount("LocalNofification_InvokeApp"), 0u);
    EXPECT_TRUE(LocalNotificationManager::Instance()->scheduledNotificationInfo.empty());
}

TEST_F(LocalNotificationTest, AReminderComesDueAfterAMinuteAndIsStillCancelledOnReturn) {
    Leave();
    world.RunFor(61);
    ASSERT_EQ(notifier.shown.size(), 1u);
    const auto& texts = LocalNotificationCommon::gamePushData();
    const std::string title = notifier.shown.begin()->second;
    // The test accepts any of the push texts, since it does not fix which one is picked.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [&](const LocalNotificationData& d) { return d.title == title; }));
    Return();
    // The reminder was already on screen, yet the return still counts as one cancel.
    EXPECT_EQ(SentCount("LocalNofification_Cancel"), 1u);
    EXPECT_EQ(SentCount("LocalNofification_InvokeApp"), 0u);
}

TEST_F(LocalNotificationTest, AnOpenThroughTheReminderCountsOnce) {
    Leave();
    world.RunFor(61);
    ASSERT_EQ(notifier.shown.size(), 1u);
    notifier.Click(notifier.shown.begin()->first);
    world.Step();  // the click arrives while the game is still away
    Return();
    EXPECT_EQ(SentCount("LocalNofification_InvokeApp"), 1u);
    // Away and back again, with no new click: no second open.
    Leave();
    world.RunFor(5);
    Return();
    EXPECT_EQ(SentCount("LocalNofification_InvokeApp"), 1u);
    EXPECT_EQ(SentCount("LocalNofification_Scheduled"), 2u);
    // Two departures and two returns give two of each, even though the first return came through a
    // click; the single click stays a single open.
    EXPECT_EQ(SentCount("LocalNofification_Cancel"), 2u);
}

TEST_F(LocalNotificationTest, IdentifiersThatAreNoIntegersAreIgnored) {
    LocalNotificationDesktop desktop(notifier);
    // Due at the present moment, so the next Update shows it.
    const std::string id = desktop.SendNotification("c", "t", "b", world.engine().time().Now());
    // The whole text must be a number. A parser that stops at the first odd character would read
    // "1x" as 1, and one that skips blanks would read " 1" as 1, and either could cancel a real
    // reminder.
    for (const char* bad : {"", "x", "1x", " 1"}) desktop.CancelScheduledNotification(bad);
    desktop.Update();
    EXPECT_EQ(notifier.shown.size(), 1u);
    desktop.CancelNotification(id);
    EXPECT_TRUE(notifier.shown.empty());
}

// No factory is set in this case, so the send returns no id and pausing adds nothing to the list.
TEST(LocalNotificationPlatformTest, WithoutAPlatformNothingIsScheduled) {
    TestWorld world;
    world.world().CreateGameObject("Notifications")->AddComponent<LocalNotificationManager>();
    world.Step();
    EXPECT_EQ(LocalNotificationManager::Instance()->SendNotification("t", "b"), "");
    world.engine().SetPaused(true);
    EXPECT_TRUE(LocalNotificationManager::Instance()->scheduledNotificationInfo.empty());
}

TEST(LocalNotificationPlatformTest, ChannelIdsDifferForDifferentMoments) {
    TestWorld world;
    const std::string a = LocalNotificationCommon::GenerateChannelID();
    // A step of one millisecond must be enough to give a new id.
    world.Step(0.001);
    const std::string b = LocalNotificationCommon::GenerateChannelID();
    EXPECT_NE(a, b);
    EXPECT_EQ(a.find_first_not_of("0123456789"), std::string::npos);
}

// Sets or clears environment variables for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : _name(name) {
        // Copied into a string because a later setenv or unsetenv may invalidate the pointer
        // getenv returned. The name is kept as a bare pointer and must outlive the object; the
        // callers pass literals.
        if (const char* old = std::getenv(name)) _old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        // A variable that was not set before is removed again, which is not the same as leaving it
        // empty.
        if (_old)
            setenv(_name, _old->c_str(), 1);
        else
            unsetenv(_name);
    }

private:
    const char* _name;
    std::optional<std::string> _old;
};

TEST(LibnotifyServiceTest, WithoutASessionBusItLogsOneLineAndShowsNothing) {
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    // With the address unset, GLib can still look for a bus socket in the runtime folder, so that
    // is pointed at a place that does not exist.
    ScopedEnv runtime("XDG_RUNTIME_DIR", "/nonexistent-lineholds-runtime");
    std::vector<std::string> lines;
    platform::LibnotifyService service("Lineholds test",
                                       [&](const std::string& l) { lines.push_back(l); });
    EXPECT_FALSE(service.Available());
    EXPECT_EQ(service.Show("t", "b"), 0);
    service.Pump();
    EXPECT_FALSE(service.TakeClicked());
    // Available and Show both meet the missing bus, yet it is reported once.
    ASSERT_EQ(lines.size(), 1u);
}

bool OnPath(const std::string& program) {
    // The lookup exits with 0 when the name resolves, and the program itself is not started.
    return RunProgram("command", "-v " + program, ErrorOutput::Dropped).exitCode == 0;
}

// Against a real notification daemon: dunst, started by D-Bus activation on a private
// session bus inside a private X display. The case re-runs itself in there.
TEST(LibnotifyServiceTest, ShowsAndClosesOnARealDaemon) {
    // The variable marks the inner run. Without this branch the child would start another child,
    // and so on without end.
    if (std::getenv("LINEHOLDS_NOTIFY_INNER")) {
        std::vector<std::string> lines;
        platform::LibnotifyService service("Lineholds test",
                                           [&](const std::string& l) { lines.push_back(l); });
        ASSERT_TRUE(service.Available()) << (lines.empty() ? "" : lines.front());
        const int id = service.Show("Lineholds", "A reminder");
        ASSERT_GT(id, 0) << (lines.empty() ? "" : lines.front());
        service.Pump();
        EXPECT_TRUE(service.IsShown(id));
        service.Close(id);
        EXPECT_FALSE(service.IsShown(id));
        EXPECT_TRUE(lines.empty());
        return;
    }
    // Loaded just to see whether the library is there, then closed; a machine without it skips the
    // case.
    void* lib = dlopen("libnotify.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) GTEST_SKIP() << "libnotify4 is not installed (scripts/deps.sh test installs it)";
    dlclose(lib);
    for (const char* tool : {"dbus-run-session", "dunst", "xvfb-run"}) {
        if (!OnPath(tool))
            GTEST_SKIP() << tool << " is not installed (scripts/deps.sh test installs it)";
    }
    char self[4096] = {};
    // readlink writes no terminator, so the last byte of the zeroed buffer is left alone.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    const ProgramRun run = RunProgram(
        "xvfb-run",
        // GLib keeps its types and main context to the end of the process by design.
        "-a dbus-run-session -- env LINEHOLDS_NOTIFY_INNER=1 ASAN_OPTIONS=detect_leaks=0 " +
            std::string(self) + " --gtest_filter=LibnotifyServiceTest.ShowsAndClosesOnARealDaemon",
        ErrorOutput::Merged);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    // An exit code of 0 is not enough: a skipped case gives it too. The summary must say that one
    // test passed.
    EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
}

}  // namespace
