// Whole frames as a player sees them: the battle's simulation and the drawing of the
// frame with the off-screen backend at 540 x 960, with the game's art and labels.
// Each iteration is one frame on the fixed-step clock; the median and the 99th
// percentile of the frame times are reported as counters (milliseconds).
//
//   LargestLevel  the shipped level with the most actors (74), played by the built-in player bot
//   Showcase  every actor type and owner on one map (tests/fixtures/levels), bot play
//   Stress    500 buildings and 20,000 troops under way, all on screen
//   PeakMemory  the windowless play path on level 3 in a child process: its peak
//               resident size (getrusage ru_maxrss), untouched by the other runs
//   Window    shipped levels drawn by SDL's software renderer into memory, as the window
//             draws them with SDL_RENDER_DRIVER=software: the whole frame (the game's
//             frame and the drawing) and the drawing alone, per level and window size;
//             with LINEHOLDS_BENCH_SHOTS=DIR each one's last frame is saved there as a PNG
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "BuildInfo.h"
#include "app/App.h"
#include "battle/ActorSystem.h"
#include "battle/GameFightActor.h"
#include "battle/GameManager.h"
#include "battle/LevelSystem.h"
#include "battle/LineSystem.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "engine/Gestures.h"
#include "engine/OffscreenBackend.h"
#include "engine/Renderer.h"
#include "framework/StaticReset.h"
#include "main/PlaySession.h"
#include "main/PlayerBot.h"
#include "platform/Letterbox.h"
#include "platform/PngFile.h"
#include "platform/SdlBackend.h"
#include "platform/SoftwareTarget.h"
#include "platform/TtfText.h"
#include "scenes/BattleArt.h"
#include "scenes/GameScenes.h"

// The shipped level with the most actors; `leveltool` can tell when that changes.
#define LARGEST_LEVEL "74"

namespace {

constexpr double Step = 1.0 / 60.0;

std::string ReadFile(const std::string& path) {
    return engine::ReadWholeFile(path).value_or("");
}

// 500 camps in a 20 x 25 grid: the player's in the lower half, ai_a's above. The
// computer sleeps and its buildings are too strong to fall, so the frame stays the
// same kind of frame for the whole run.
std::string StressLevel() {
    nlohmann::json actors = nlohmann::json::array();
    int id = 0;
    for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 20; ++col) {
            const bool player = row < 12 || (row == 12 && col < 10);
            actors.push_back({{"actorID", ++id},
                              {"actorType", 0},
                              {"actorGroupType", player ? 1 : 2},
                              {"actorAIType", 0},
                              {"level", player ? 40 : 100000},
                              {"levelMax", 100000},
                              {"beginWaitTime", 1e6},
                              {"actorPos", {-6.2 + 0.65 * col, -7.8 + 0.65 * row, 0}}});
        }
    }
    return nlohmann::json{{"levelID", 1}, {"levelActorDatas", actors}}.dump();
}

// The engine with the game, the art, labels and the off-screen target.
class Frames {
public:
    Frames(int width = 540, int height = 960) {
        Tessel::StaticReset::ResetAll();
        engine::EngineConfig config;
        auto clock = std::make_unique<engine::FakeClock>();
        _clock = clock.get();
        config.clock = std::move(clock);
        config.dataRoots = {LINEHOLDS_SOURCE_ASSETS};
        config.echoLog = false;
        _engine = std::make_unique<engine::Engine>(std::move(config));
        _engine->screen() = {width, height, 160};
        std::string error, warning;
        if (auto font = platform::ResolveFont("", "", error, warning))
            _text = platform::TtfTextRasterizer::Open(*font, error);
        _scene = std::make_unique<engine::SceneRenderer>(&_art, _text.get(), _engine->log());
        RegisterGameContent(_engine->world());
        App::Instance();
        _setup.targetWidth = width;
        _setup.targetHeight = height;
        _setup.view = platform::GameViewRect(width, height);
    }
    ~Frames() {
        _scene.reset();
        _engine->Shutdown();
        Tessel::StaticReset::ResetAll();
    }

    void Load(const std::string& levelText, bool start = true, int id = 1) {
        _engine->resources().SetOverride("Level/" + std::to_string(id), levelText);
        App::Instance().GetSystem<LevelSystem>().LevelID().SetValue(id);
        _engine->world().LoadSceneNow("Game");
        Tick();
        if (start && GameManager::Instance()->NowGameState() == GameState::Ready)
            GameManager::Instance()->StartGame();
    }
    // Draws with this backend from now on instead of the off-screen one.
    void DrawWith(engine::RenderBackend& backend) { _target = &backend; }
    void Tick() {
        if (_bot) _playerBot.Update(_battleTime, _gestures);
        _gestures.FeedFrame(*_engine);
        _engine->Tick();
        _clock->Advance(Step);
        _battleTime += Step;
    }
    void Draw() {
        const engine::Camera* camera = engine::Camera::Main();
        _setup.background = camera ? camera->BackgroundColor() : engine::Color{0, 0, 0, 1};
        _scene->Render(_engine->world(), camera, _target ? *_target : _backend, _setup);
    }
    void Frame() {
        Tick();
        Draw();
    }
    void UseBot() { _bot = true; }
    engine::Engine& eng() { return *_engine; }
    bool HasText() const { return _text != nullptr; }

private:
    std::unique_ptr<engine::Engine> _engine;
    engine::FakeClock* _clock = nullptr;
    BattleArt _art;
    std::unique_ptr<platform::TtfTextRasterizer> _text;
    std::unique_ptr<engine::SceneRenderer> _scene;
    engine::OffscreenBackend _backend;
    engine::RenderBackend* _target = nullptr;
    engine::FrameSetup _setup;
    engine::GestureQueue _gestures;
    PlayerBot _playerBot;
    bool _bot = false;
    double _battleTime = 0;
};

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Times each iteration's frame and reports median and 99th percentile.
template <class F>
void TimeFrames(benchmark::State& state, F&& frame) {
    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        frame();
        const auto t1 = std::chrono::steady_clock::now();
        const double d = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(d);
        ms.push_back(d * 1000.0);
    }
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) return;
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["max_ms"] = ms.back();
}

// The play path without a window on the largest shipped level: battle after battle
// through the play session, drawn every frame, for 90 s of game time. Registered
// first, so that the child starts from a parent that has not yet held a stress level.
void BM_PeakMemory_PlayLargestLevel(benchmark::State& state) {
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            {
                Frames f;
                // Every level after the third is the third again.
                const std::string largest = ReadFile(std::string(LINEHOLDS_SOURCE_ASSETS) +
                                                     "/Level/" LARGEST_LEVEL ".json");
                for (int id = 4; id <= 40; ++id)
                    f.eng().resources().SetOverride("Level/" + std::to_string(id), largest);
                App::Instance().GetSystem<LevelSystem>().LevelID().SetValue(3);
                PlaySession session(f.eng());
                std::string error;
                session.Start(error);
                f.UseBot();
                for (int i = 0; i < 90 * 60; ++i) f.Frame();
            }
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            const long kb = usage.ru_maxrss;
            (void)!write(fds[1], &kb, sizeof kb);
            _exit(0);
        }
        close(fds[1]);
        long kb = 0;
        (void)!read(fds[0], &kb, sizeof kb);
        close(fds[0]);
        waitpid(child, nullptr, 0);
        state.counters["peak_rss_MB"] = static_cast<double>(kb) / 1024.0;
    }
}
BENCHMARK(BM_PeakMemory_PlayLargestLevel)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Frame_LargestLevel(benchmark::State& state) {
    Frames f;
    f.Load(ReadFile(std::string(LINEHOLDS_SOURCE_ASSETS) + "/Level/" LARGEST_LEVEL ".json"));
    f.UseBot();
    for (int i = 0; i < 120; ++i) f.Frame();  // the first lines are laid and pictures painted
    auto& actors = App::Instance().GetSystem<ActorSystem>();
    std::size_t troops = 0;
    TimeFrames(state, [&] {
        f.Frame();
        troops += actors.NowLevelActorChilds().size();
    });
    state.counters["troops"] = static_cast<double>(troops) /
                               static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    if (!f.HasText()) state.SetLabel("no font: labels not drawn");
}
BENCHMARK(BM_Frame_LargestLevel)->UseManualTime()->Iterations(900)->Unit(benchmark::kMillisecond);

void BM_Frame_Showcase(benchmark::State& state) {
    Frames f;
    f.Load(
        ReadFile(std::string(LINEHOLDS_SOURCE_ASSETS) + "/../tests/fixtures/levels/Showcase.json"));
    f.UseBot();
    for (int i = 0; i < 120; ++i) f.Frame();
    TimeFrames(state, [&] { f.Frame(); });
}
BENCHMARK(BM_Frame_Showcase)->UseManualTime()->Iterations(900)->Unit(benchmark::kMillisecond);

void BM_Frame_Stress(benchmark::State& state) {
    Frames f;
    f.Load(StressLevel());
    auto& actors = App::Instance().GetSystem<ActorSystem>();
    auto& lines = App::Instance().GetSystem<LineSystem>();
    if (auto* cam = engine::Camera::Main())
        cam->SetOrthographicSize(12.f);  // the whole grid on screen
    // Every player camp sends down its column to the far end; the front row of the
    // computer sends back, so troops also meet head-on.
    std::vector<LineModelPtr> all;
    auto camp = [&](int row, int col) {
        return dynamic_cast<GameFightActor*>(actors.FindActorByID(row * 20 + col + 1));
    };
    for (int row = 0; row < 12; ++row) {
        for (int col = 0; col < 20; ++col) {
            auto line = std::make_shared<LineModel>(camp(row, col), camp(24 - row, col));
            lines.AddLine(line);
            all.push_back(line);
        }
    }
    for (int col = 0; col < 20; ++col)
        lines.AddLine(std::make_shared<LineModel>(camp(13, col), camp(0, col)));
    // Extra troops keep 20,000 under way.
    constexpr std::size_t Target = 20000;
    std::size_t next = 0;
    auto topUp = [&] {
        for (int k = 0; k < 80 && actors.NowLevelActorChilds().size() < Target; ++k) {
            const LineModelPtr& l = all[next++ % all.size()];
            actors.CreateMoveChild(l->beginGameActor->gameObject().Parent(), l->beginGameActor,
                                   l->endGameActor, l);
        }
    };
    for (int i = 0; i < 2000 && actors.NowLevelActorChilds().size() < Target; ++i) {
        topUp();
        f.Tick();
    }
    f.Draw();
    std::size_t troops = 0;
    TimeFrames(state, [&] {
        topUp();
        f.Frame();
        troops += actors.NowLevelActorChilds().size();
    });
    state.counters["buildings"] = static_cast<double>(actors.NowLevelActors().size());
    state.counters["troops"] = static_cast<double>(troops) /
                               static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_Frame_Stress)->UseManualTime()->Iterations(120)->Unit(benchmark::kMillisecond);

// A shipped level in the window with SDL's software renderer: in battle, played by the
// bot from its first line, or standing on its ready screen.
void BM_WindowFrame(benchmark::State& state, int level, int width, int height, bool battle) {
    auto target = platform::SoftwareTarget::Open(width, height);
    if (!target) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    platform::SdlBackend backend(target->renderer());
    Frames f(width, height);
    f.DrawWith(backend);
    f.Load(ReadFile(std::string(LINEHOLDS_SOURCE_ASSETS) + "/Level/" + std::to_string(level) +
                    ".json"),
           battle, level);
    if (battle) f.UseBot();
    for (int i = 0; i < 120; ++i) {
        f.Frame();
        SDL_RenderFlush(target->renderer());
    }
    std::vector<double> draws;
    draws.reserve(static_cast<std::size_t>(state.max_iterations));
    TimeFrames(state, [&] {
        f.Tick();
        const auto t0 = std::chrono::steady_clock::now();
        f.Draw();
        SDL_RenderFlush(target->renderer());
        draws.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
    });
    state.counters["draw_median_ms"] = Median(draws);
    if (!f.HasText()) state.SetLabel("no font: labels not drawn");
    if (const char* folder = std::getenv("LINEHOLDS_BENCH_SHOTS")) {
        const std::string file = std::string(folder) + "/window-" + std::to_string(level) +
                                 (battle ? "-battle-" : "-ready-") + std::to_string(width) + "x" +
                                 std::to_string(height) + ".png";
        std::string why;
        if (!platform::SavePng(target->ReadFrame(), file, why)) state.SkipWithError(why.c_str());
    }
}
BENCHMARK_CAPTURE(BM_WindowFrame, Level1_540x960, 1, 540, 960, true)
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowFrame, Level42_540x960, 42, 540, 960, true)
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowFrame, Level74_540x960, 74, 540, 960, true)
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowFrame, Level74_960x540, 74, 960, 540, true)
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowFrame, Level74Ready_540x960, 74, 540, 960, false)
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

}  // namespace
