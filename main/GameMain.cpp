/*
 * Takes the command line to a finished run: the flags are parsed and checked against each other,
 * the account server and the asset folders are settled, and then one of four runs is played: art
 * sheet, editor, headless or window. The last three build an engine, open what they need around
 * it, check the core assets, play, and then shut the engine down and reset the static state, in
 * that order. Locals are declared so that whatever holds a reference is destroyed before what it
 * refers to. Exit code 2 mostly means unusable input or setup, 1 a display, font or output that
 * could not be had.
 */
#include "main/GameMain.h"

#include <unistd.h>
#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "BuildInfo.h"
#include "app/App.h"
#include "app/GameConfig.h"
#include "app/LocalUserSystem.h"
#include "battle/LevelSystem.h"
#include "editor/EditorScene.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "engine/MainLoop.h"
#include "engine/OffscreenBackend.h"
#include "engine/Renderer.h"
#include "engine/UI.h"
#include "features/RemoteControlSystem.h"
#include "framework/GameConst.h"
#include "framework/LocalizationConfig.h"
#include "framework/LocalizationEvent.h"
#include "framework/LocalizationManager.h"
#include "framework/Log.h"
#include "framework/LogSetting.h"
#include "framework/NoticeBoard.h"
#include "framework/StaticReset.h"
#include "framework/StringFormat.h"
#include "main/BattleRecorder.h"
#include "main/ConsoleMailSender.h"
#include "main/CoreAssets.h"
#include "main/FrameTrace.h"
#include "main/GameOptions.h"
#include "main/LevelToolCheck.h"
#include "main/PlaySession.h"
#include "main/Screenshots.h"
#include "main/TesterOverlay.h"
#include "main/TesterSettings.h"
#include "platform/AdOverlay.h"
#include "platform/AppsFlyer.h"
#include "platform/AudioDevice.h"
#include "platform/Device.h"
#include "platform/EventLogFile.h"
#include "platform/Facebook.h"
#include "platform/Firebase.h"
#include "platform/GameWindow.h"
#include "platform/ImGuiLayer.h"
#include "platform/Letterbox.h"
#include "platform/MaxSdk.h"
#include "platform/MixerOutput.h"
#include "platform/NotificationService.h"
#include "platform/PngFile.h"
#include "platform/TtfText.h"
#include "platform/UrlOpener.h"
#include "platform/WindowDriver.h"
#include "platform/WindowLibraries.h"
#include "scenes/BattleArt.h"
#include "scenes/GameScenes.h"
#include "scenes/GameWiring.h"
#include "services/AES.h"
#include "services/LocalNotificationManager.h"
#include "services/LogEmailSender.h"
#include "services/NetworkManager.h"
#include "services/NetworkSetting.h"

namespace fs = std::filesystem;

// The first answer wins: the flag as given, then XDG_DATA_HOME, then .local/share under HOME, then
// a hidden folder in the current directory. A variable that is set but empty counts as unset,
// otherwise the path would start at the game's name and depend on where the run was started. The
// folder is only named here, not created.
fs::path UserDataFolder(const std::string& saveFlag) {
    if (!saveFlag.empty()) return fs::path(saveFlag);
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / LINEHOLDS_GAME_NAME;
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / LINEHOLDS_GAME_NAME;
    return fs::current_path() / ("." LINEHOLDS_GAME_NAME);
}

namespace {

// The stored key of the font chosen with --font.
constexpr const char* FontSettingKey = "Platform_FontFile";
// Fills the window outside the game's view, and the view itself in a headless screenshot when the
// scene has no camera.
const engine::Color BarColor = engine::Color::RGBA8(16, 20, 18);

// The proc link names the running binary even when the game was started by a bare name found
// through PATH, where argv[0] holds no folder. Only when the link cannot be read is argv[0] used,
// taken relative to the current directory. The editor looks for its level tool in this folder, and
// the asset search starts from it too.
fs::path ExecutableDir(const char* argv0) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) self = fs::absolute(argv0, ec);
    return self.parent_path();
}

// Every field is padded with zeros to a fixed width, so the 15 characters sort by name in the
// order of time. The resolution is one second: two files stamped within the same second get the
// same name.
std::string FileTimeStamp(const engine::DateTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.Year(), t.Month(), t.Day(),
                  t.Hour(), t.Minute(), t.Second());
    return buf;
}

// The asset folders to use, or an exit code when there are none.
int FindAssets(const GameOptions& opt, const fs::path& exeDir, std::vector<fs::path>& roots) {
    // The candidates come back in order of preference; folders that do not exist are still among
    // them here, so that the message below can list every place that was looked in.
    roots = engine::Resources::DefaultRoots(opt.dataDir, exeDir);
    std::error_code ec;
    // A folder named by the player must exist, even when another candidate would do: falling back
    // quietly would run the game on other data than was asked for.
    if (!opt.dataDir.empty() && !fs::is_directory(opt.dataDir, ec)) {
        std::fprintf(stderr,
                     "game: the asset folder '%s' does not exist; point --data at the game's "
                     "assets folder\n",
                     opt.dataDir.c_str());
        return 2;
    }
    // One existing folder is enough to go on. The loop has no early exit, but the short circuit
    // stops asking the disk after the first hit.
    bool anyRoot = false;
    for (auto& r : roots) anyRoot = anyRoot || fs::is_directory(r, ec);
    if (!anyRoot) {
        std::fprintf(stderr, "game: no asset folder found (looked in");
        for (auto& r : roots) std::fprintf(stderr, " %s", r.c_str());
        std::fprintf(stderr, "); point --data at the game's assets folder\n");
        return 2;
    }
    // An asset folder does not appear while the game runs: each lookup of each asset would
    // otherwise look for the missing ones again.
    std::erase_if(roots, [&ec](const fs::path& r) { return !fs::is_directory(r, ec); });
    return 0;
}

// The player's settings file. What went wrong with it stays on screen for the run.
// `keepUnchanged`: the run reads the settings but leaves the file as it was (a test
// level must not move the player's progress). `logSaves`: each committed value is
// acknowledged on standard error.
void OpenSettings(engine::Engine& eng, const fs::path& dataFolder, bool reset, bool keepUnchanged,
                  bool logSaves) {
    // One key for all save notices: the message from opening and those reported later in the run
    // share the same place on the board.
    constexpr const char* SaveNotice = "save";
    auto store = engine::SqliteSettingsStore::Open(dataFolder / "settings.db", eng.log(),
                                                   FileTimeStamp(eng.time().Now()));
    // Without a store the function returns before SetSettings, so the engine keeps the settings it
    // already had and neither the reset nor the save log applies.
    if (!store) {
        // Play on with settings in memory rather than not at all; the error line says why.
        NoticeBoard::Instance().Set(SaveNotice,
                                    "Not saving this run: the save folder cannot be used");
        std::fprintf(stderr, "game: settings in %s are unavailable; this run will not be saved\n",
                     dataFolder.c_str());
        return;
    }
    // What was wrong at opening is fetched once here, as the handler for later problems is
    // attached only on the next lines.
    NoticeBoard::Instance().Set(SaveNotice, store->Problem());
    store->onProblem = [](const std::string& problem) {
        NoticeBoard::Instance().Set(SaveNotice, problem);
    };
    if (logSaves) {
        // Straight to the descriptor, so a line is out before the next write can begin.
        store->onWrite = [](const std::string& key, const engine::SettingValue* value,
                            bool committed) {
            // A null value means the key was removed, and the text stays "deleted". Otherwise the
            // value holds an int32, a float or a string, tried in that order, so the last branch
            // can take the string without asking. Strings are dumped as JSON: quotes and line
            // breaks are escaped, which keeps each value on one line, and bytes that are not valid
            // UTF-8 are replaced instead of throwing.
            std::string text = "deleted";
            if (auto* i = value ? std::get_if<std::int32_t>(value) : nullptr)
                text = std::to_string(*i);
            else if (auto* f = value ? std::get_if<float>(value) : nullptr)
                text = NumberToString(*f, true);
            else if (value)
                text = nlohmann::json(std::get<std::string>(*value))
                           .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            // The same handler runs before and after the commit, so each value gives a "saving"
            // and then a "saved" line; a "saving" line with no partner marks a value whose commit
            // was never reported.
            const std::string line =
                std::string(committed ? "save: saved " : "save: saving ") + key + " " + text + "\n";
            // write may take only part of what it is given: if 10 of 40 bytes go out, done becomes
            // 10 and the next round offers the other 30. An error or a zero count gives up on the
            // rest of this line, so a closed standard error cannot hold up the save.
            for (std::size_t done = 0; done < line.size();) {
                const ssize_t n = write(STDERR_FILENO, line.data() + done, line.size() - done);
                if (n <= 0) break;
                done += static_cast<std::size_t>(n);
            }
        };
    }
    // Moved into the base type so that the overlay can take the plain store's place. The handlers
    // above had to be set while the concrete type was still at hand.
    std::unique_ptr<engine::SettingsStore> settings = std::move(store);
    if (keepUnchanged)
        settings = std::make_unique<engine::OverlaySettingsStore>(std::move(settings));
    // The reset comes after the wrapping, so with keepUnchanged it is the overlay that is asked to
    // forget, and the player's file keeps its values.
    if (reset) settings->DeleteAll();
    // Handed over last, so the engine's first look at the settings already sees the overlay and
    // the reset.
    eng.SetSettings(std::move(settings));
}

// Switches to --language if given, and keeps the text face that of the current
// language (Chinese and Japanese name a CJK font, used when it is installed).
class LanguageFace {
public:
    // The order matters: the language is switched before the subscription exists, so the switch
    // does not reach Apply through the event, and the direct call below sets the face once for the
    // language now in force. From then on each change of language goes through the event.
    LanguageFace(const GameOptions& opt, platform::TtfTextRasterizer* text) : _text(text) {
        if (!opt.language.empty()) LocalizationManager::Instance().SetLanguage(opt.language);
        // Each language's name is written in its own script, whatever the language shown:
        // the other languages' faces draw what the shown one cannot.
        if (_text) {
            // The first listed face that can be loaded ends the search, so at most one fallback is
            // added. Languages without a face of their own, or with the default one, have nothing
            // to add and are passed over.
            for (const Language& language : LocalizationConfig::Instance().LanguageList) {
                const std::string& face = language.FontData.Font;
                if (face.empty() || face == "DejaVuSans") continue;
                if (_text->UseFallbackFace(face)) break;
            }
        }
        Apply();
        _sub =
            LocalizationEvent::OnLanguageChangedEvent.Add([this](const std::string&) { Apply(); });
    }
    // The handler captures this, and the event is static and outlives this object, so the
    // subscription must go here.
    ~LanguageFace() { LocalizationEvent::OnLanguageChangedEvent.Remove(_sub); }
    LanguageFace(const LanguageFace&) = delete;
    LanguageFace& operator=(const LanguageFace&) = delete;

private:
    // Brings the face and the notice in line with the current language. With no rasterizer, as in
    // a headless run without screenshots, there is no text to draw and nothing to report.
    void Apply() {
        if (!_text) return;
        const auto& model = LocalizationManager::Instance().Model();
        const std::string& face = model.CurrentFontName();
        // UseFace is called first and has its effect whatever the name is; an empty name means
        // that the language asks for no special face, so a refusal is no problem then. Either way
        // the notice is emptied, which takes away one left by the language before.
        if (_text->UseFace(face) || face.empty()) {
            NoticeBoard::Instance().Set(FontNotice, "");
            return;
        }
        Tessel::Log::Warning(StringFormat(
            "Font {0} of this language is not installed; the default font is used", face));
        // The name can be a list separated by commas, and the player is told only the first: "A,B"
        // gives "A". With no comma find returns npos, and substr then yields the whole name.
        const std::string first = face.substr(0, face.find(','));
        // Null when no package is known for the face; the notice then names the font without an
        // install command.
        const char* package = platform::FontPackage(first);
        NoticeBoard::Instance().Set(
            FontNotice,
            "Texts in " + model.CurrentLanguageCode() + " need the font " + first +
                (package ? std::string(": sudo apt install ") + package : std::string()));
    }
    static constexpr const char* FontNotice = "font";
    platform::TtfTextRasterizer* _text;
    engine::EventId _sub = 0;
};

// The font for labels: --font, else the stored choice, else DejaVu Sans. Null after
// printing why when there is none; a --font that works is remembered.
std::unique_ptr<platform::TtfTextRasterizer> OpenFont(engine::Engine& eng, const GameOptions& opt) {
    // The flag and the stored choice are both handed to the resolver, so the settings must be open
    // before this runs. A warning still leaves a usable file and only goes to the log; with no
    // file, or one that cannot be opened, the reason is printed and the caller ends its run.
    std::string error, warning;
    const std::string stored = eng.settings().GetString(FontSettingKey).value_or("");
    auto file = platform::ResolveFont(opt.font, stored, error, warning);
    if (!warning.empty()) eng.log().Write(engine::LogType::Warning, warning);
    if (!file) {
        std::fprintf(stderr, "game: %s\n", error.c_str());
        return nullptr;
    }
    auto text = platform::TtfTextRasterizer::Open(*file, error);
    if (!text) {
        std::fprintf(stderr, "game: %s\n", error.c_str());
        return nullptr;
    }
    // Stored only after the font has been opened, so a broken file is not remembered. The path is
    // made absolute because a later run may start in another directory, where a relative one would
    // point elsewhere.
    if (!opt.font.empty()) eng.settings().SetString(FontSettingKey, fs::absolute(*file).string());
    eng.log().Write(engine::LogType::Log, "Font: " + file->string());
    return text;
}

// "KEY=VALUE" of --remote-config: true and false are switches, a number is a number;
// the key and the value's range are checked as any remote value is.
bool ParseRemoteValue(const std::string& text, std::pair<std::string, nlohmann::json>& out,
                      std::string& error) {
    const std::string source = "--remote-config " + text;
    // Only the first equals sign splits, so a value may contain more of them: "k=a=b" is key "k"
    // with value "a=b". A sign at position 0 leaves no key and is refused here, while an empty
    // value goes on to the check below as an empty string.
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) {
        error = source + ": expected KEY=VALUE, for example free_coin_duration=900";
        return false;
    }
    const std::string key = text.substr(0, eq), value = text.substr(eq + 1);
    nlohmann::json v;
    char* end = nullptr;
    // strtod leaves end at the first character it could not use. "900" is read to its end and
    // becomes a number, "9x" stops at the x and stays text. The test for an empty value is needed
    // because strtod would leave end on the terminator there too, and nothing at all would pass
    // for zero.
    const double number = std::strtod(value.c_str(), &end);
    if (value == "true" || value == "false") {
        v = value == "true";
    } else if (!value.empty() && end && *end == '\0') {
        v = number;
    } else {
        v = value;
    }
    // Checked while the arguments are being read, before any engine or App exists, so a wrong key
    // ends the run at once; out is written only when the value has passed.
    if (!RemoteControlSystem::CheckRemoteValue(key, v, "--remote-config", error)) return false;
    out = {key, v};
    return true;
}

// Stores the switches given with --remote-config (kept across runs when the save is).
void ApplyRemoteValues(const GameOptions& opt) {
    // Needs the App, so it runs after App::Instance() in each run that uses it. A value refused at
    // this point is logged and the ones after it are still applied.
    auto& remote = App::Instance().GetSystem<RemoteControlSystem>();
    for (const auto& [key, value] : opt.remoteValues) {
        std::string error;
        if (!remote.SetRemoteValue(key, value, "--remote-config", error)) Tessel::Log::Error(error);
    }
}

// In place of the game when it cannot start: what is wrong, until the window closes.
// Asked-for screenshots are taken as in a game (seconds since the window opened).
void ShowFault(engine::Engine& eng, platform::WindowDriver& driver, const std::string& fault,
               const std::vector<ScreenshotRequest>& screenshots) {
    // The builder is kept by the world and called when the scene is loaded, so the message is
    // captured by value. The inner helper captures by reference, which is enough because it is
    // used only while the builder runs.
    eng.world().RegisterScene("Fault", [fault](engine::World& w) {
        engine::GameObject* canvasObj = engine::CreateUIObject(w, "Fault", nullptr);
        canvasObj->AddComponent<engine::Canvas>();
        auto* back = canvasObj->AddComponent<engine::Image>();
        back->color = engine::Color::RGBA8(24, 20, 28);
        auto line = [&](const std::string& text, float y, float height, float size,
                        engine::Color color) {
            engine::GameObject* go = engine::CreateUIObject(w, "Text", canvasObj);
            go->GetComponent<engine::RectTransform>()->SetFixed({0.5f, 0.5f}, {0, y},
                                                                {960, height});
            auto* label = go->AddComponent<engine::Text>();
            label->text = text;
            label->fontSize = size;
            label->color = color;
            return label;
        };
        line(LINEHOLDS_GAME_TITLE " cannot start", 360, 120, 64,
             engine::Color::RGBA8(255, 140, 120))
            ->bold = true;
        line(fault, 0, 520, 40, engine::Color::RGBA8(235, 235, 240));
        line("Close the window to quit.", -360, 80, 40, engine::Color::RGBA8(170, 170, 180));
    });
    eng.world().LoadSceneNow("Fault");
    // Screenshot times count from this moment, not from the engine's start: if the clock stands at
    // 2 here, a picture asked for at 5 seconds is due at clock time 7.
    ScreenshotPlan shots(screenshots);
    const double opened = eng.time().time();
    bool asked = false;
    // The driver asks this before it hands over a frame, and the answer is kept in asked for
    // onFrame, which can also be called for a frame that no request wanted. Such frames are
    // ignored here.
    driver.wantFrame = [&] {
        asked = shots.Due(eng.time().time() - opened);
        return asked;
    };
    driver.onFrame = [&](const engine::PaintCanvas& frame) {
        if (!asked) return;
        std::string why;
        if (!shots.Save(eng.time().time() - opened, frame, why))
            std::fprintf(stderr, "game: %s\n", why.c_str());
        // Reached only for a frame that was asked for, so a run without screenshot requests stays
        // open until the player closes the window.
        if (shots.Missed().empty()) eng.RequestQuit();
    };
    engine::RunMainLoop(eng, driver);
}

// What a run plays and pulses: the device's outputs when there are any, written to the
// audio log first when one is asked for. The engine is handed back its silent outputs
// before these go.
class RunAudio {
public:
    // Only the engine is kept at first; until Open succeeds the engine's outputs are left as they
    // were.
    explicit RunAudio(engine::Engine& eng) : _eng(eng) {}
    ~RunAudio() {
        _eng.audio().SetOutput(nullptr);
        _eng.audio().SetHaptics(nullptr);
    }
    RunAudio(const RunAudio&) = delete;
    RunAudio& operator=(const RunAudio&) = delete;

    // False (with a message) when the log file cannot be written.
    bool Open(const std::string& logFile, std::unique_ptr<engine::AudioOutput> output,
              std::unique_ptr<engine::Haptics> haptics) {
        // Null is allowed for either part and then stands for silence: the null objects below take
        // its place, so the engine and the log are always given something to call.
        _output = std::move(output);
        _haptics = std::move(haptics);
        engine::AudioOutput* out = _output ? _output.get() : &_nullOutput;
        engine::Haptics* pulses = _haptics ? _haptics.get() : &_nullHaptics;
        if (!logFile.empty()) {
            _file.open(logFile, std::ios::out | std::ios::trunc);
            // Failing here returns before the engine has been given any output, so nothing needs
            // to be undone; the destructor's reset does no harm then.
            if (!_file) {
                std::fprintf(stderr, "game: cannot write the audio log to %s\n", logFile.c_str());
                return false;
            }
            // The log takes both roles at once. It sits between the engine and the outputs, noting
            // each call in the file and knowing both targets, and from here on the engine talks to
            // it alone.
            _log = std::make_unique<engine::AudioLog>(_file, *out, *pulses);
            out = _log.get();
            pulses = _log.get();
        }
        _eng.audio().SetOutput(out);
        _eng.audio().SetHaptics(pulses);
        return true;
    }

private:
    engine::Engine& _eng;
    std::unique_ptr<engine::AudioOutput> _output;
    std::unique_ptr<engine::Haptics> _haptics;
    engine::NullAudioOutput _nullOutput;
    engine::NullHaptics _nullHaptics;
    std::ofstream _file;
    // Declared last, so it is destroyed first: it holds references to the file and to both outputs
    // above, which must outlive it.
    std::unique_ptr<engine::AudioLog> _log;
};

// --log-file: every line of the run as `[Type] text`, from the first one on, whatever
// reaches standard error.
class RunLogFile {
public:
    explicit RunLogFile(engine::Engine& eng) : _eng(eng) {}
    // The id stays 0 when no file was asked for or it could not be opened, and then there is no
    // subscription to remove.
    ~RunLogFile() {
        if (_subscription) _eng.log().OnLog.Remove(_subscription);
    }
    RunLogFile(const RunLogFile&) = delete;
    RunLogFile& operator=(const RunLogFile&) = delete;

    // False (with a message) when the file cannot be written.
    bool Open(const std::string& file) {
        if (file.empty()) return true;
        _file.open(file, std::ios::out | std::ios::trunc);
        if (!_file) {
            std::fprintf(stderr, "game: --log-file %s: cannot write\n", file.c_str());
            return false;
        }
        // The lines logged so far are copied first and the subscription follows, so the file holds
        // each line once and in order. Subscribing before the copy could write a line twice.
        for (const engine::LogLine& line : _eng.log().Lines()) Write(line);
        _subscription = _eng.log().OnLog.Add([this](const engine::LogLine& l) { Write(l); });
        return true;
    }

private:
    // Flushed line by line: a run that ends abruptly keeps what it logged.
    void Write(const engine::LogLine& line) {
        // The file gets plain text: the markup that colours lines in the console is stripped.
        _file << '[' << engine::LogTypeName(line.type) << "] " << engine::StripRichText(line.text)
              << std::endl;
    }

    engine::Engine& _eng;
    std::ofstream _file;
    engine::EventId _subscription = 0;
};

// Raises the exit code to 1 for a missed picture but never lowers it, so a failure noted earlier
// in the run is kept. The end time shows how far the run fell short of the time asked for.
void ReportMissedShots(const ScreenshotPlan& plan, double endedAt, int& exitCode) {
    for (const ScreenshotRequest& r : plan.Missed()) {
        std::fprintf(stderr, "game: no screenshot at %.3f s for %s: the run ended at %.3f s\n",
                     r.at, r.file.c_str(), endedAt);
        exitCode = 1;
    }
}

// What the attribution and social stand-ins answer this run. A conversion-data file
// that cannot be used makes an organic install, with one line saying why.
void ApplyInstallSource(const GameOptions& opt) {
    // GameMain refuses both flags together, so at most one of the two branches runs and neither
    // can overwrite the other's answer.
    std::string error;
    if (!opt.installSource.empty()) platform::AppsFlyer::SetInstallSource(opt.installSource, error);
    if (!opt.conversionData.empty()) {
        const std::string source = "--conversion-data " + opt.conversionData;
        auto text = engine::ReadWholeFile(opt.conversionData);
        if (!text) {
            std::fprintf(stderr, "game: %s: cannot read; playing an organic install\n",
                         source.c_str());
        } else if (!platform::AppsFlyer::SetConversionData(*text, source, error)) {
            std::fprintf(stderr, "game: %s; playing an organic install\n", error.c_str());
        }
    }
    // Set in every case, so a run without the flag passes on an empty link.
    platform::FB::SetDeferredAppLink(opt.deepLink);
}

// Forgets the stand-ins' state of this run, as a new process would start.
void ForgetStandIns() {
    // This state is held statically and not by the engine, so shutting the engine down leaves it
    // as it is. Without these calls a second GameMain in the same process would start with the
    // first one's folder, network state and install source.
    platform::EventLogFile::SetFolder({});
    platform::Device::SetSimulatedReachability(std::nullopt);
    platform::AppsFlyer::Reset();
    platform::FB::Reset();
    platform::FirebaseMessaging::Reset();
}

// Points the network at the account server of the flags, or at none.
bool ConfigureServer(const GameOptions& opt, std::string& error) {
    // Host and key are reset before anything is read, so neither a run without a server nor one
    // whose key file is refused goes on with the host of an earlier run in this process.
    Configs::apiHost.clear();
    AES::SetKey("");
    if (opt.offline || opt.server.empty()) return true;
    std::ifstream in(opt.serverKeyFile, std::ios::binary);
    if (!in) {
        error = "--server-key-file " + opt.serverKeyFile + ": cannot read";
        return false;
    }
    // Read as raw bytes. Editors end a file with a line break, so trailing CR and LF characters
    // are dropped before the check: 32 characters and a newline make 33 bytes and would be
    // refused. Spaces are not dropped and count as part of the key.
    std::string key((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r')) key.pop_back();
    if (!AES::IsValidKey(key)) {
        error = "--server-key-file " + opt.serverKeyFile +
                ": the key must be 32 printable ASCII characters";
        return false;
    }
    AES::SetKey(key);
    // An empty server has returned above, so back() has a character to look at. The host always
    // ends in one slash, whether or not the flag had it.
    Configs::apiHost = opt.server.back() == '/' ? opt.server : opt.server + "/";
    return true;
}

// Headless: the login is finished before the battle, so the run's report never depends
// on when the network answers. Bounded by the request time-out.
void LoginBeforeBattle() {
    LocalUserSystem& users = App::Instance().GetSystem<LocalUserSystem>();
    // Twenty rounds for each unit of the time-out and twenty on top: a time-out of 10 gives 220
    // rounds of Pump(50). The extra rounds leave room for the answer to be handled once the
    // request itself has timed out.
    const int rounds = NetworkSetting::Instance().NetConnectTimeout * 20 + 20;
    NetworkManager& network = *NetworkManager::Instance();
    // Ends as soon as the guest login is done, whichever way it went, or when the rounds are used
    // up. The battle goes on in each case; the user record read below tells which of the two lines
    // is printed.
    for (int i = 0; i < rounds && !users.IsGuestLoginDone(); ++i) {
        // The run's clock stands still until the battle, so a request the server put
        // off (429) would never come due: it ends now, and the run plays offline.
        if (network.InFlight() > 0 && network.InFlight() == network.WaitingRetries())
            network.GiveUpRetries();
        network.Pump(50);
    }
    const User& user = App::Instance().LocalUser().User;
    if (user.IsFetchFormService)
        std::fprintf(stderr, "game: logged in as %s (user %d)\n", user.username.c_str(),
                     user.user_id);
    else
        std::fprintf(stderr, "game: playing offline as %s\n", user.username.c_str());
}

// Plays one battle on a clock that only the runner moves, and turns it into a JSON report. The
// steps are: engine and log file, settings if a save folder was given, outputs, core assets, App,
// and then the runner with its optional screenshots. 2 is returned when the run cannot be set up,
// 1 when a picture or the report could not be made, and a later 1 does not stop the report from
// being written.
int RunHeadless(GameOptions& opt, const std::vector<fs::path>& roots, GameEnd end) {
    engine::EngineConfig config;
    config.clock = std::make_unique<engine::FakeClock>();
    config.dataRoots = roots;
    engine::Engine eng(std::move(config));
    // Standard error carries the report's problems; the services' chatter goes to the
    // log (and to --log-file).
    eng.log().SetEchoProblemsOnly(true);
    // Declared after the engine, so it is destroyed before it and can still remove its
    // subscription. It is opened ahead of the settings, so that their messages reach the file as
    // they come.
    RunLogFile logFile(eng);
    if (!logFile.Open(opt.logFile)) return 2;
    // The view the screenshots show; the battle itself does not depend on it.
    const engine::Rect view = platform::GameViewRect(opt.windowWidth, opt.windowHeight);
    // The same rectangle is used for the pictures below, so the layout the game sees and the part
    // of the image it is drawn into agree in size.
    eng.screen() = {static_cast<int>(view.width), static_cast<int>(view.height), 160};

    if (!opt.saveDir.empty()) {
        OpenSettings(eng, UserDataFolder(opt.saveDir), opt.resetSave, !opt.battle.levelFile.empty(),
                     opt.logSaves);
        platform::EventLogFile::SetFolder(
            UserDataFolder(opt.saveDir));  // analytics files beside the save
    }

    RunAudio audio(eng);
    if (!audio.Open(opt.audioLog, nullptr, nullptr)) return 2;
    ScreenshotPlan shots(opt.screenshots);
    std::unique_ptr<platform::TtfTextRasterizer> text;
    // The window libraries and the font are loaded only when a picture will be drawn, so an
    // ordinary headless run works on a machine that has neither. The rasterizer then stays null,
    // which the renderer and the language face are both given.
    if (!shots.Empty()) {
        if (std::string error; !platform::LoadWindowLibraries(error)) {
            std::fprintf(stderr, "game: cannot take screenshots: %s\n", error.c_str());
            return 1;
        }
        text = OpenFont(eng, opt);
        if (!text) return 1;
    }
    BattleArt art;
    // Keeps pointers to the art and the text, which is why both are declared above it.
    engine::SceneRenderer scene(&art, text.get(), eng.log());
    engine::OffscreenBackend offscreen;

    RegisterGameContent(eng.world());
    // The scenes and types must be registered before the assets are read. On failure the same
    // clean-up as at the end of a full run follows, because the content and the static state are
    // already in place.
    if (auto fault = CheckCoreAssets(eng)) {
        std::fprintf(stderr, "game: cannot start: %s\n", fault->c_str());
        eng.Shutdown();
        Tessel::StaticReset::ResetAll();
        ForgetStandIns();
        return 2;
    }
    // Called for its effect: it brings the App into being, on which ApplyRemoteValues and the
    // runner then rely.
    App::Instance();
    ApplyRemoteValues(opt);
    // Headless runs are never offline unless asked: nobody would confirm the notice.
    platform::Device::SetSimulatedReachability(
        opt.noNetwork ? platform::NetworkReachability::NotReachable
                      : platform::NetworkReachability::ReachableViaLocalAreaNetwork);
    int exitCode = 0;
    {
        // The inner block ends before the engine is shut down, so the trace, the runner and the ad
        // overlay can still detach from a living engine.
        const auto trace = FrameTrace::FromEnvironment(eng, "headless");
        // Given a login step only when a server was named or offline play was asked for; with
        // neither flag the battle does not wait for a login.
        HeadlessRunner runner(eng);
        // The loading scene starts the login; with an account server the battle waits
        // for it, so the report never depends on when the network answers.
        if (!opt.server.empty() || opt.offline) runner.beforeBattle = LoginBeforeBattle;
        std::string error;
        // A battle that cannot be prepared leaves no report at all: the run prints the reason and
        // goes straight to the clean-up with exit code 2.
        if (!runner.Prepare(opt.battle, error)) {
            std::fprintf(stderr, "game: %s\n", error.c_str());
            exitCode = 2;
        } else {
            double lastTime = 0;
            // Declared outside the branch so that the overlay lives through the whole run, as it
            // must still be there when a frame is rendered from the callback.
            std::unique_ptr<platform::AdOverlay> ads;
            LanguageFace face(opt, text.get());
            if (!shots.Empty()) {
                ads = std::make_unique<platform::AdOverlay>(platform::MaxSdk::Instance(), scene);
                // Called after each simulated frame but renders only when a picture is due, since
                // drawing every frame would cost far more than the battle itself. The last battle
                // time is noted before that test, so that the report on missed pictures knows when
                // the run ended.
                runner.afterFrame = [&](double battleTime) {
                    lastTime = battleTime;
                    if (!shots.Due(battleTime)) return;
                    engine::FrameSetup setup;
                    setup.targetWidth = opt.windowWidth;
                    setup.targetHeight = opt.windowHeight;
                    setup.view = view;
                    setup.bars = BarColor;
                    const engine::Camera* camera = engine::Camera::Main();
                    // Without a main camera the scene brings no background of its own, and the
                    // view is filled like the bars around it.
                    setup.background = camera ? camera->BackgroundColor() : BarColor;
                    scene.Render(eng.world(), camera, offscreen, setup);
                    std::string why;
                    if (!shots.Save(battleTime, offscreen.Target(), why)) {
                        std::fprintf(stderr, "game: %s\n", why.c_str());
                        exitCode = 1;
                    }
                };
            }
            runner.Run();
            ReportMissedShots(shots, lastTime, exitCode);
            // Indented by two spaces and ended with a newline, so it reads well on a terminal and
            // ends like a text file.
            const std::string report = runner.Report().dump(2) + "\n";
            if (opt.report == "-") {
                // A single dash sends the report to standard output; messages of the run go to
                // standard error, so a caller can pipe the JSON as it is. Any other name is a
                // file, replaced in one piece, so a reader never meets half a report.
                std::fwrite(report.data(), 1, report.size(), stdout);
            } else if (std::string why; !engine::WriteFileAtomically(opt.report, report, why)) {
                std::fprintf(stderr, "game: cannot write the report to %s\n", opt.report.c_str());
                exitCode = 1;
            }
            // The report tells the run as it was; the save keeps what it earned.
            KeepProgressOnQuit();
            // Nothing of this run outlives it but the report and the output already out.
            if (end == GameEnd::ExitProcess && opt.saveDir.empty() && opt.audioLog.empty() &&
                opt.server.empty()) {
                // _Exit runs no destructors and flushes no C streams, so the report would be lost
                // in its buffer without this call. The shortcut is taken only when the caller's
                // process may end here and there is no save folder, audio log or server whose
                // objects still have work to do on destruction. The log file needs no such
                // condition, since it is flushed line by line.
                std::fflush(nullptr);
                std::_Exit(exitCode);
            }
        }
    }
    // The engine goes first, while the static objects its scenes may still reach are there; then
    // the statics are reset, and last the platform state.
    eng.Shutdown();
    Tessel::StaticReset::ResetAll();
    ForgetStandIns();
    return exitCode;
}

// Plays the game in a window until it is closed. Everything that can fail without a window
// (libraries, display, log file, font) is tried before one is opened, so a failure does not flash
// an empty window. 1 is returned when display or font are missing, 2 when a log cannot be written,
// a core asset is unusable or the session does not start.
int RunWindowed(GameOptions& opt, const std::vector<fs::path>& roots) {
    platform::WindowOptions wopt;
    wopt.width = opt.windowWidth;
    wopt.height = opt.windowHeight;
    wopt.fullscreen = opt.fullscreen;
    wopt.title = LINEHOLDS_GAME_TITLE;
    std::string error;
    if (!platform::LoadWindowLibraries(error)) {
        std::fprintf(stderr, "game: cannot open the window: %s\n", error.c_str());
        return 1;
    }
    // Asked before the engine and the settings are opened, so a start without a display leaves the
    // player's save folder untouched.
    if (!platform::GameWindow::CheckDisplay(error)) {
        std::fprintf(stderr,
                     "game: no display to open a window on (%s); run with --headless to play "
                     "without a window\n",
                     error.c_str());
        return 1;
    }

    engine::EngineConfig config;
    // Read once a frame, so that a recorded battle replays on the fake clock as it went.
    config.clock = std::make_unique<engine::FrameClock>();
    config.dataRoots = roots;
    engine::Engine eng(std::move(config));
    RunLogFile logFile(eng);
    if (!logFile.Open(opt.logFile)) return 2;
    const fs::path dataFolder = UserDataFolder(opt.saveDir);
    // Unlike a headless level file, play in the window always moves the player's own progress,
    // hence the fixed false.
    OpenSettings(eng, dataFolder, opt.resetSave, false, opt.logSaves);
    platform::EventLogFile::SetFolder(dataFolder);

    // Comes after the settings because the font remembered from an earlier run is stored in them.
    auto text = OpenFont(eng, opt);
    if (!text) return 1;
    auto window = platform::GameWindow::Open(wopt, error);
    if (!window) {
        std::fprintf(stderr,
                     "game: no display to open a window on (%s); run with --headless to play "
                     "without a window\n",
                     error.c_str());
        return 1;
    }
    eng.log().Write(engine::LogType::Log, "Window renderer: " + window->RendererName());
    std::unique_ptr<platform::AudioDevice> device;
    // Stays null with --nosound or when no device could be opened; the game then runs on the null
    // output instead of stopping.
    if (!opt.noSound) device = platform::AudioDevice::Open(eng.log());
    // Declared after the device, since the mixer output it will own refers to that device and must
    // be destroyed first.
    RunAudio audio(eng);
    if (!audio.Open(opt.audioLog,
                    device ? std::make_unique<platform::MixerOutput>(*device) : nullptr,
                    platform::SdlHaptics::Open(eng.log())))
        return 2;
    // Only a player at the window may have a mail program or browser opened for them.
    platform::UrlOpener::Install(platform::UrlOpener::OpenWithSdl);
    // Takes the opener away again on every way out of this function, the early returns below
    // included.
    struct ForgetOpener {
        ~ForgetOpener() { platform::UrlOpener::Install(nullptr); }
    } forgetOpener;

    // Reminders go to the desktop; libnotify is loaded when the first one comes due.
    platform::LibnotifyService notices(LINEHOLDS_GAME_TITLE, [&eng](const std::string& line) {
        eng.log().Write(engine::LogType::Warning, line);
    });
    // The click handler reaches the window by reference; the window is declared earlier, so it
    // outlives the service.
    notices.onClicked = [&window] { window->Raise(); };
    LocalNotificationManager::SetPlatformFactory(
        [&notices] { return std::make_unique<LocalNotificationDesktop>(notices); });

    BattleArt art;
    engine::SceneRenderer scene(&art, text.get(), eng.log());
    platform::WindowDriver driver(*window, scene);
    driver.barColor = BarColor;
    driver.ApplyScreen(eng);

    RegisterGameContent(eng.world());
    if (auto fault = CheckCoreAssets(eng)) {
        std::fprintf(stderr, "game: cannot start: %s\n", fault->c_str());
        // The message starts with a small letter because it follows "cannot start:" on standard
        // error. On screen it stands alone, so it gets a capital here and a full stop below. The
        // cast is needed as toupper is undefined for negative char values.
        std::string shown = *fault;
        shown[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(shown[0])));
        ShowFault(eng, driver, shown + ".", opt.screenshots);
        // ShowFault's callbacks refer to its own locals, which are gone once it has returned, so
        // they must not stay on the driver.
        driver.wantFrame = nullptr;
        driver.onFrame = nullptr;
        eng.Shutdown();
        Tessel::StaticReset::ResetAll();
        ForgetStandIns();
        return 2;
    }
    App::Instance();
    ApplyRemoteValues(opt);
    if (opt.noNetwork)
        platform::Device::SetSimulatedReachability(platform::NetworkReachability::NotReachable);
    // Changes the stored level, so the level stays chosen for later runs too. It needs the App's
    // level system, which is why it is not done while parsing.
    if (opt.battle.level)
        App::Instance().GetSystem<LevelSystem>().LevelID().SetValue(*opt.battle.level);
    // The generator is seeded only on request. The same seed is passed to the recorder further
    // down for the first battle.
    if (opt.battle.seed) eng.random().InitState(*opt.battle.seed);

    int exitCode = 0;
    {
        PlaySession session(eng);
        ScreenshotPlan shots(opt.screenshots);
        bool asked = false;
        driver.wantFrame = [&] {
            // Times are the session's seconds, not the engine's, and the save below asks the same
            // clock, so both sides mean the same moment.
            asked = shots.Due(session.Seconds());
            return asked;
        };
        // Serves two kinds of picture. When asked is set the frame belongs to --screenshot-at and
        // goes to the named file; otherwise it is the player's own and is saved in the data folder
        // under the current time.
        driver.onFrame = [&](const engine::PaintCanvas& frame) {
            std::string why;
            if (asked) {
                // Cleared at once, so that the next frame to arrive is not taken for a requested
                // one unless wantFrame says so again.
                asked = false;
                if (!shots.Save(session.Seconds(), frame, why))
                    std::fprintf(stderr, "game: %s\n", why.c_str());
                // A run asked for pictures ends once it has them all.
                if (shots.Missed().empty()) eng.RequestQuit();
                return;
            }
            const fs::path file = dataFolder / "screenshots" /
                                  ("lineholds-" + FileTimeStamp(eng.time().Now()) + ".png");
            if (platform::SavePng(frame, file, why)) {
                eng.log().Write(engine::LogType::Log, "Screenshot saved to " + file.string());
            } else {
                eng.log().Write(engine::LogType::Error, "Screenshot not saved: " + why);
            }
        };
        platform::AdOverlay ads(platform::MaxSdk::Instance(), scene);
        LanguageFace face(opt, text.get());
        // A shown ad takes the presses on it (all of them for a full-screen one).
        driver.takePress = [](engine::Vec2 pixel) {
            return platform::MaxSdk::Instance().HandlePointerDown(pixel);
        };
        // The tester tools: ImGui is made only here, never in a headless run.
        std::unique_ptr<platform::ImGuiLayer> imgui;
        // Declared after the ImGui layer, so it is destroyed before the layer it draws through.
        std::unique_ptr<TesterOverlay> tester;
        if (opt.tester || GameConfig::Instance().DebugObjectsOpen) {
            std::string fontError, fontWarning;
            // ImGui loads the font file itself, so the path is worked out once more. Messages are
            // not repeated, since OpenFont has already given them, and an empty name is passed
            // when no file is found.
            const std::string storedFont = eng.settings().GetString(FontSettingKey).value_or("");
            const auto font = platform::ResolveFont(opt.font, storedFont, fontError, fontWarning);
            imgui =
                std::make_unique<platform::ImGuiLayer>(*window, font ? font->string() : "", 16.f);
            tester = std::make_unique<TesterOverlay>(
                eng, (dataFolder / LogSetting::Instance().ExportFileSavePath).string(),
                opt.testerOpen);
            driver.onEvent = [&imgui](const SDL_Event& e) { return imgui->ProcessEvent(e); };
            // The order is ImGui's rule: a frame must be begun before widgets are submitted and
            // rendered after them. The frame time is added first, so the overlay shows it in the
            // same frame.
            driver.drawOverlay = [&imgui, &tester, &driver] {
                tester->AddFrameTime(driver.LastFrameSeconds());
                imgui->NewFrame();
                tester->Draw();
                imgui->Render();
            };
        }
        // When the session cannot start, neither recorder nor main loop is made, and control falls
        // through to the clearing of the callbacks.
        if (!session.Start(error)) {
            std::fprintf(stderr, "game: %s\n", error.c_str());
            exitCode = 2;
        } else {
            const TesterSettings testerSettings = ReadTesterSettings(dataFolder, eng.log());
            BattleRecorder::Options record;
            record.folder = dataFolder / "replays";
            record.keep = testerSettings.replaysKept;
            record.recordFile = opt.record;
            // A dash means standard output only for headless runs; here the name is left empty and
            // no report file is asked of the recorder.
            if (opt.report != "-") record.reportFile = opt.report;
            record.seed = opt.battle.seed;
            const auto trace = FrameTrace::FromEnvironment(eng, "window");
            BattleRecorder recorder(eng, record);
            // The console's "Mail Export" goes out over the tester settings' SMTP server,
            // with the last battle's replay attached.
            struct ForgetMailSender {
                ~ForgetMailSender() { LogEmailSender::Install(nullptr); }
            } forgetMailSender;
            if (testerSettings.mail)
                LogEmailSender::Install(std::make_unique<ConsoleMailSender>(
                    eng, *testerSettings.mail,
                    [&recorder] { return recorder.LastReplay().string(); }));
            engine::RunMainLoop(eng, driver);
            // Closed mid-battle or over a result: nothing earned is lost.
            KeepProgressOnQuit();
        }
        // The driver outlives this block but its callbacks capture the block's locals by
        // reference, so all five are cleared before those go. The tester overlay follows once
        // nothing can draw it any more.
        driver.wantFrame = nullptr;
        driver.onFrame = nullptr;
        driver.takePress = nullptr;
        driver.onEvent = nullptr;
        driver.drawOverlay = nullptr;
        tester.reset();
    }
    eng.Shutdown();
    Tessel::StaticReset::ResetAll();
    ForgetStandIns();
    return exitCode;
}

// The level editor in the window. It writes no file but the levels it is told to save:
// the settings stay in memory, no analytics file is kept and no account is reached.
int RunEditor(GameOptions& opt, const std::vector<fs::path>& roots, const fs::path& exeDir) {
    platform::WindowOptions wopt;
    wopt.width = opt.windowWidth;
    wopt.height = opt.windowHeight;
    wopt.fullscreen = opt.fullscreen;
    wopt.title = LINEHOLDS_GAME_TITLE " level editor";
    std::string error;
    if (!platform::LoadWindowLibraries(error)) {
        std::fprintf(stderr, "game: cannot open the editor's window: %s\n", error.c_str());
        return 1;
    }
    if (!platform::GameWindow::CheckDisplay(error)) {
        std::fprintf(stderr, "game: no display to open the editor's window on (%s)\n",
                     error.c_str());
        return 1;
    }
    // An explicit --levels folder is taken as it is. Without one the first asset root that has a
    // Level folder supplies it, so with several roots the order of preference decides which levels
    // are edited.
    fs::path levels = opt.levelsDir;
    std::error_code ec;
    if (levels.empty()) {
        for (const fs::path& root : roots) {
            if (fs::is_directory(root / "Level", ec)) {
                levels = root / "Level";
                break;
            }
        }
    }
    // Covers both an unusable flag and roots without levels; tested before the engine and the
    // window are made.
    if (levels.empty() || !fs::is_directory(levels, ec)) {
        std::fprintf(stderr, "game: --levels %s: not a folder of levels\n",
                     levels.empty() ? "(assets' Level folder)" : levels.c_str());
        return 2;
    }

    engine::EngineConfig config;
    // Nothing in the editor is recorded for replay, so it does without the once-a-frame clock of
    // the windowed game.
    config.clock = std::make_unique<engine::SystemClock>();
    config.dataRoots = roots;
    engine::Engine eng(std::move(config));
    RunLogFile logFile(eng);
    if (!logFile.Open(opt.logFile)) return 2;
    // OpenFont stores a --font choice as usual, but into settings held in memory, so the choice
    // ends with the editor.
    auto text = OpenFont(eng, opt);
    if (!text) return 1;
    auto window = platform::GameWindow::Open(wopt, error);
    if (!window) {
        std::fprintf(stderr, "game: no display to open the editor's window on (%s)\n",
                     error.c_str());
        return 1;
    }
    std::unique_ptr<platform::AudioDevice> device;
    if (!opt.noSound) device = platform::AudioDevice::Open(eng.log());
    RunAudio audio(eng);
    // No haptics are passed: RunAudio puts its silent ones in their place.
    if (!audio.Open(opt.audioLog,
                    device ? std::make_unique<platform::MixerOutput>(*device) : nullptr, nullptr))
        return 2;
    BattleArt art;
    engine::SceneRenderer scene(&art, text.get(), eng.log());
    platform::WindowDriver driver(*window, scene);
    driver.barColor = BarColor;
    driver.ApplyScreen(eng);

    RegisterGameContent(eng.world());
    if (auto fault = CheckCoreAssets(eng)) {
        std::fprintf(stderr, "game: cannot start the editor: %s\n", fault->c_str());
        eng.Shutdown();
        Tessel::StaticReset::ResetAll();
        return 2;
    }
    App::Instance();
    // Expected beside the game's own executable, not searched for in PATH.
    const fs::path levelTool = exeDir / "leveltool";
    const std::string dataFlag = opt.dataDir;
    EditorSetup setup;
    setup.levelsDir = levels;
    // Path and flag are captured by value, because the setup is handed on and the check runs
    // later, whenever a level is to be checked. The tool gets the --data flag as typed, which may
    // be empty.
    setup.checkLevel = [levelTool, dataFlag](const fs::path& file) {
        return RunLevelToolCheck(levelTool, dataFlag, file);
    };
    // --level opens that level in the editor; past the last level file there is none.
    if (opt.battle.level) {
        // The command line accepts numbers up to LevelSystem::MaxLevelNumber, while the editor
        // needs one that has a file, so the upper limit is tested again here.
        if (*opt.battle.level > GameConst::MaxLevelID) {
            std::fprintf(stderr, "game: --level with --editor wants a level from 1 to %d\n",
                         GameConst::MaxLevelID);
            eng.Shutdown();
            Tessel::StaticReset::ResetAll();
            return 2;
        }
        setup.startLevel = *opt.battle.level;
    }
    // The setup must be complete by now, start level included, since the scene is loaded on the
    // next line.
    RegisterEditorScene(eng.world(), setup);
    eng.world().LoadSceneNow(EditorSceneName);
    eng.log().Write(engine::LogType::Log, "Level editor on " + levels.string());

    int exitCode = 0;
    {
        ScreenshotPlan shots(opt.screenshots);
        const double opened = eng.time().time();
        bool asked = false;
        driver.wantFrame = [&] {
            asked = shots.Due(eng.time().time() - opened);
            return asked;
        };
        driver.onFrame = [&](const engine::PaintCanvas& frame) {
            // Only asked-for pictures: the editor keeps no screenshot of its own.
            if (!asked) return;
            // A picture that cannot be saved sets exit code 1 and the run still goes on to the
            // next one.
            asked = false;
            std::string why;
            if (!shots.Save(eng.time().time() - opened, frame, why)) {
                std::fprintf(stderr, "game: %s\n", why.c_str());
                exitCode = 1;
            }
            if (shots.Missed().empty()) eng.RequestQuit();
        };
        engine::RunMainLoop(eng, driver);
        driver.wantFrame = nullptr;
        driver.onFrame = nullptr;
    }
    eng.Shutdown();
    Tessel::StaticReset::ResetAll();
    return exitCode;
}

// A number flag from lo to hi (lo itself only when `withLow`). CLI11's own range lets
// "nan" through, since every comparison with it is false: a run would never end.
CLI::Validator FiniteIn(double lo, double hi, bool withLow) {
    // Prints the limits in their shortest form, so 1000.0 appears as 1000 in the help and in the
    // message.
    auto show = [](double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v);
        return std::string(buf);
    };
    const std::string range = (withLow ? "from " : "above ") + show(lo) + " to " + show(hi);
    // Captures by value, since the validator is kept by the option long after this function has
    // returned. An empty result tells CLI11 that the text is accepted, any other is the error
    // shown.
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            // The first two tests refuse text without a number and text with something after it,
            // such as "5x"; isfinite stops nan and inf. For limits of 0 and 1e7 without the low
            // end, "0" is refused and "0.5" passes.
            if (end == text.c_str() || *end != '\0' || !std::isfinite(v) || v > hi || v < lo ||
                (!withLow && v == lo))
                return "wants a number " + range + " (got '" + text + "')";
            return {};
        },
        "NUMBER " + range);
}

// Works without an engine, assets or a window: only the libraries are loaded, and the stored font
// is not looked up because no settings are open.
int RunArtSheet(const GameOptions& opt) {
    engine::LogSink log;
    std::string error, warning;
    if (!platform::LoadWindowLibraries(error)) {
        std::fprintf(stderr, "game: cannot draw the art sheet: %s\n", error.c_str());
        return 1;
    }
    auto file = platform::ResolveFont(opt.font, "", error, warning);
    std::unique_ptr<platform::TtfTextRasterizer> text;
    // A missing font costs the sheet its labels, not the run. The error text comes from whichever
    // of the two steps failed.
    if (file) text = platform::TtfTextRasterizer::Open(*file, error);
    if (!text) std::fprintf(stderr, "game: %s; the sheet has no labels\n", error.c_str());
    BattleArt art;
    if (!WriteArtSheet(art, text.get(), opt.artSheet, BattleArt::SpriteNames(),
                       BattleArt::MaterialNames(), error)) {
        std::fprintf(stderr, "game: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

// Parsing only fills the options. The checks then run from single values to combinations, and each
// failure prints one line and returns 2 before anything is opened. ending is passed on to the
// headless run alone, which may end the process itself when it is allowed to.
int GameMain(int argc, char** argv, GameEnd ending) {
    GameOptions opt;
    CLI::App cli{LINEHOLDS_GAME_TITLE " - a real-time strategy puzzle game", "game"};
    cli.set_version_flag("--version", std::string(LINEHOLDS_GAME_TITLE " ") + LINEHOLDS_VERSION);
    cli.add_flag("--headless", opt.headless,
                 "Play without a window on a fixed-step clock and print a JSON report");
    cli.add_option("--data", opt.dataDir, "Asset folder to load the game's data from");
    cli.add_option("--save", opt.saveDir,
                   "Folder for saves (default $XDG_DATA_HOME/" LINEHOLDS_GAME_NAME
                   "; headless runs keep nothing without it)");
    cli.add_flag("--reset-save", opt.resetSave, "Forget every stored setting before starting");
    cli.add_flag("--log-saves", opt.logSaves,
                 "Write 'save: saving KEY VALUE' before and 'save: saved KEY VALUE' after each "
                 "value is committed to the save, on standard error");
    // Held in a plain number and copied to the optional after parsing, only if the flag was
    // present. That keeps "not given" apart from every value that can be given.
    int level = 0;
    auto* levelOpt =
        cli.add_option("--level", level, "Level to play (also stored as the level to play next)")
            ->check(CLI::Range(1, LevelSystem::MaxLevelNumber));
    std::string windowSize;
    cli.add_option("--window", windowSize,
                   "Window size WxH in points (default 540x960); headless: the screenshot size");
    cli.add_flag("--fullscreen", opt.fullscreen, "Start in full screen (F11 switches)");
    cli.add_flag("--nosound", opt.noSound, "Do not open the audio device");
    cli.add_option("--log-file", opt.logFile,
                   "Write every log line to FILE as [Type] text (headless runs print only "
                   "warnings and errors on standard error)")
        ->type_name("FILE");
    cli.add_option("--audio-log", opt.audioLog,
                   "Write a JSON line per music change, sound effect and haptic pulse to FILE")
        ->type_name("FILE");
    cli.add_option("--font", opt.font,
                   "Font file for the labels (default DejaVu Sans); remembered for later runs");
    cli.add_option("--language", opt.language,
                   "Language of the texts: en, de, fr, es, zh or jp; remembered");
    // Each use adds two strings and TakeAll keeps those of every use, so two pictures arrive as
    // one flat list: time, file, time, file. The pairs are put together after parsing.
    std::vector<std::string> shotArgs;
    cli.add_option("--screenshot-at", shotArgs,
                   "Save the frame at battle time T seconds as a PNG (repeatable)")
        ->type_name("T FILE")
        ->expected(2)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    cli.add_option("--art-sheet", opt.artSheet,
                   "Write every sprite and line material on one PNG sheet and exit");
    cli.add_option("--level-file", opt.battle.levelFile,
                   "Headless: a level file to play instead of the shipped one");
    // The button table ends with a null pointer. The help text is built from it, so it follows the
    // table without being edited.
    std::string buttons;
    for (const char* const* b = kScriptButtons; *b; ++b)
        buttons += std::string(buttons.empty() ? "" : ", ") + *b;
    cli.add_option("--script", opt.battle.script,
                   "Headless: a JSON script of steps: drag, swipe, tap [x, y] (a map position), "
                   "chest (tap the flying chest), pointer [x, y] with down (view pixels, as "
                   "--record writes them), "
                   "prop (101, 102, 103) and button, one of: " +
                       buttons);
    cli.add_flag("--autoplay", opt.battle.autoplay, "Headless: a built-in player bot plays");
    std::uint32_t seed = 0;
    auto* seedOpt = cli.add_option("--seed", seed, "Seed of the random generator");
    cli.add_option("--fps", opt.battle.fps,
                   "Headless: frames per second of the fixed-step clock (default 60)")
        ->check(FiniteIn(1.0, 1000.0, true));
    // The option's pointer is kept because the number alone cannot tell the default from the same
    // value typed by hand.
    auto* maxSecondsOpt =
        cli.add_option("--max-seconds", opt.battle.maxSeconds,
                       "Headless: battle seconds before the run stops (default 300)")
            ->check(FiniteIn(0.0, 1e7, false));
    cli.add_option("--report", opt.report,
                   "Headless: where to write the report (- for standard output); in the window, "
                   "where the --record battle's report goes");
    cli.add_option("--record", opt.record,
                   "Window: record the first battle as a script for --headless --script")
        ->type_name("FILE");
    std::vector<std::string> remoteArgs;
    cli.add_option("--remote-config", remoteArgs,
                   std::string("Set a remote feature switch as the remote configuration would: ") +
                       RemoteControlSystem::FreeCoinDurationKey + "=SECONDS (0 to " +
                       std::to_string(RemoteControlSystem::MaxFreeCoinDuration) + ") or " +
                       RemoteControlSystem::IsOpenIOSCheckKey +
                       "=true|false; stored at once in the saved settings (keys "
                       "RemoteControlSystem_FreeCoinDuration, "
                       "RemoteControlSystem_IsOpenIOSCheck) and kept with the save (repeatable)")
        ->type_name("KEY=VALUE")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    cli.add_option("--server", opt.server,
                   "Base URL of the account server, for example http://127.0.0.1:8125/ (needs "
                   "--server-key-file); without it the game plays offline");
    cli.add_option("--server-key-file", opt.serverKeyFile,
                   "File with the account server's 32-character AES key");
    cli.add_flag("--tester", opt.tester,
                 "Window: the tester tools (log console, debug console, frame rate) over the game");
    cli.add_option("--tester-open", opt.testerOpen,
                   "Window, with --tester: open the log console (log) or the debug console at a "
                   "page (Player, AD, GoldenKey, Level) at the start")
        ->type_name("NAME");
    cli.add_flag("--offline", opt.offline,
                 "Play without the account server (the offline user); also works headless");
    cli.add_flag("--editor", opt.editor,
                 "Open the level editor: lay out, play-test and save levels");
    cli.add_option("--levels", opt.levelsDir,
                   "Editor: the folder of level files N.json to load and save (default: the "
                   "assets' Level folder)")
        ->type_name("DIR");
    cli.add_option("--conversion-data", opt.conversionData,
                   "A JSON file of the attribution's conversion data: af_status (Organic or "
                   "Non-organic), media_source, referrerUID; a bad file plays as organic")
        ->type_name("FILE");
    cli.add_option("--install-source", opt.installSource,
                   "Play a non-organic install from this media source (organic: an organic one)")
        ->type_name("SOURCE");
    cli.add_option("--deep-link", opt.deepLink,
                   "The deferred app link the social SDK reports, for example lineholds://level/12")
        ->type_name("URL");
    cli.add_flag("--no-network", opt.noNetwork,
                 "The device reports no internet: the loading screen shows its offline notice");
    cli.add_flag("--skip-loading-wait", opt.battle.skipLoadingWait,
                 "Headless: the loading scene does its work without its fixed waits and fades");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit prints the text that belongs to the exception and returns 0 for --help and
        // --version, which also end parsing this way. CLI11's various codes for real mistakes are
        // folded into 2, the code of every other bad argument.
        const int code = cli.exit(e);
        return code == 0 ? 0 : 2;
    }
    if (*levelOpt) opt.battle.level = level;
    if (*seedOpt) opt.battle.seed = seed;
    opt.battle.maxSecondsGiven = maxSecondsOpt->count() > 0;
    // With no flag the options' own default size stays in force.
    if (!windowSize.empty() &&
        !platform::ParseWindowSize(windowSize.c_str(), opt.windowWidth, opt.windowHeight)) {
        std::fprintf(stderr, "game: --window wants WIDTHxHEIGHT, for example 540x960 (got '%s')\n",
                     windowSize.c_str());
        return 2;
    }
    // Steps through the flat list two at a time; the bound i + 1 keeps the file name inside it.
    // Writing the time test as !(at >= 0) refuses nan as well, since any comparison with nan is
    // false, and infinity is caught by isfinite.
    for (std::size_t i = 0; i + 1 < shotArgs.size(); i += 2) {
        char* end = nullptr;
        const double at = std::strtod(shotArgs[i].c_str(), &end);
        if (end == shotArgs[i].c_str() || *end != '\0' || !(at >= 0) || !std::isfinite(at)) {
            std::fprintf(stderr,
                         "game: --screenshot-at wants seconds and a file, for example 5 shot.png "
                         "(got '%s')\n",
                         shotArgs[i].c_str());
            return 2;
        }
        opt.screenshots.push_back({at, shotArgs[i + 1]});
    }
    // Every value is parsed and checked now but only stored; it reaches the remote system once a
    // run has created the App.
    for (const std::string& arg : remoteArgs) {
        std::pair<std::string, nlohmann::json> value;
        std::string error;
        if (!ParseRemoteValue(arg, value, error)) {
            std::fprintf(stderr, "game: %s\n", error.c_str());
            return 2;
        }
        opt.remoteValues.push_back(std::move(value));
    }
    if (!opt.server.empty()) {
        const bool web =
            opt.server.rfind("http://", 0) == 0 || opt.server.rfind("https://", 0) == 0;
        if (!web || opt.server.size() > 2048 ||
            opt.server.find_first_of(" \t\r\n") != std::string::npos) {
            std::fprintf(stderr,
                         "game: --server wants an http:// or https:// URL of at most 2048 "
                         "characters (got '%s')\n",
                         opt.server.c_str());
            return 2;
        }
        // Both flags decide where the user comes from, and ConfigureServer would let --offline win
        // without a word, so the pair is refused.
        if (opt.offline) {
            std::fprintf(stderr, "game: --server and --offline exclude each other\n");
            return 2;
        }
        if (opt.serverKeyFile.empty()) {
            std::fprintf(stderr, "game: --server needs --server-key-file\n");
            return 2;
        }
    }
    if (!opt.conversionData.empty() && !opt.installSource.empty()) {
        std::fprintf(stderr, "game: --conversion-data and --install-source exclude each other\n");
        return 2;
    }
    // Letters, digits, underscore, dot and dash are the whole alphabet; a single other character,
    // a space for instance, refuses the name.
    if (!opt.installSource.empty() &&
        (opt.installSource.size() > 100 ||
         opt.installSource.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                             "0123456789_.-") != std::string::npos)) {
        std::fprintf(stderr,
                     "game: --install-source wants a media source of 1 to 100 letters, digits, "
                     "_ . or - (got '%s')\n",
                     opt.installSource.c_str());
        return 2;
    }
    // A scheme must come before the "://", so a link that starts with it is refused, as is one
    // without it. What follows the scheme is not examined.
    if (!opt.deepLink.empty() &&
        (opt.deepLink.size() > 2048 || opt.deepLink.find("://") == std::string::npos ||
         opt.deepLink.find("://") == 0 ||
         opt.deepLink.find_first_of(" \t\r\n") != std::string::npos)) {
        std::fprintf(stderr,
                     "game: --deep-link wants a URL such as lineholds://level/12 of at most 2048 "
                     "characters (got '%s')\n",
                     opt.deepLink.c_str());
        return 2;
    }
    // Runs once the server flags have been checked, so a server given here comes with a key file
    // name. It is also called with no server, to clear what an earlier run left.
    if (std::string error; !ConfigureServer(opt, error)) {
        std::fprintf(stderr, "game: %s\n", error.c_str());
        return 2;
    }
    if (!opt.testerOpen.empty() && !TesterOverlay::IsOpenName(opt.testerOpen)) {
        std::fprintf(stderr,
                     "game: --tester-open wants log, Player, AD, GoldenKey or Level (got '%s')\n",
                     opt.testerOpen.c_str());
        return 2;
    }
    if (!opt.testerOpen.empty() && !opt.tester) {
        std::fprintf(stderr, "game: --tester-open needs --tester\n");
        return 2;
    }
    if (opt.headless && opt.tester) {
        std::fprintf(stderr, "game: --tester draws over the window; it has no headless form\n");
        return 2;
    }
    if (opt.headless && !opt.record.empty()) {
        std::fprintf(stderr,
                     "game: --record records a battle played in the window; a headless run "
                     "is already a script's\n");
        return 2;
    }
    // Returns before the asset search, so the sheet can be drawn on a machine without the game's
    // data.
    if (!opt.artSheet.empty()) return RunArtSheet(opt);
    if (opt.editor && opt.headless) {
        std::fprintf(stderr, "game: --editor opens a window; it does not run --headless\n");
        return 2;
    }
    if (!opt.levelsDir.empty() && !opt.editor) {
        std::fprintf(stderr, "game: --levels is for the editor (--editor)\n");
        return 2;
    }

    std::vector<fs::path> roots;
    // Any code but 0 ends the run; on success roots holds only folders that exist, in order of
    // preference.
    if (int code = FindAssets(opt, ExecutableDir(argv[0]), roots)) return code;
    if (opt.editor) return RunEditor(opt, roots, ExecutableDir(argv[0]));
    // Placed after the editor's branch, which has no use for an install source and leaves this
    // state alone.
    ApplyInstallSource(opt);
    return opt.headless ? RunHeadless(opt, roots, ending) : RunWindowed(opt, roots);
}
