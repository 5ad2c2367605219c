/*
 * Writes one line per frame in two halves: the begin-frame hook prints clock, scene, pointer and
 * generator without a newline, and the end-frame hook adds what the frame left behind and ends the
 * line. Both halves share one open file, which the object owns and closes once its hooks are
 * removed.
 */
#include "main/FrameTrace.h"

#include <cstdlib>

#include <unistd.h>

#include "app/App.h"
#include "app/SceneManager.h"
#include "battle/ActorSystem.h"
#include "battle/GameActor.h"
#include "engine/Engine.h"

namespace {
// The generator's next draw, taken from a copy so that the run's own draws are untouched.
std::uint32_t NextDraw(const engine::Random& random) {
    // Drawing moves a generator on; tracing must not change the battle it traces.
    engine::Random copy = random;
    return copy.NextU32();
}
}  // namespace

std::unique_ptr<FrameTrace> FrameTrace::FromEnvironment(engine::Engine& engine, const char* kind) {
    const char* path = std::getenv("LINEHOLDS_FRAME_TRACE");
    if (!path || !*path) return nullptr;
    std::FILE* file = std::fopen(path, "a");
    if (!file) {
        std::fprintf(stderr, "game: LINEHOLDS_FRAME_TRACE: cannot write %s\n", path);
        return nullptr;
    }
    // Written before the object exists, so the run line precedes this run's frames.
    std::fprintf(file, "run %s %ld\n", kind, static_cast<long>(getpid()));
    return std::make_unique<FrameTrace>(engine, file);
}

FrameTrace::FrameTrace(engine::Engine& engine, std::FILE* file) : _engine(engine), _file(file) {
    _begin = _engine.onBeginFrame.Add([this] { OnBeginFrame(); });
    _end = _engine.onEndFrame.Add([this] { OnEndFrame(); });
}

// The hooks go first: they write to the file that is closed last.
FrameTrace::~FrameTrace() {
    _engine.onBeginFrame.Remove(_begin);
    _engine.onEndFrame.Remove(_end);
    std::fclose(_file);
}

void FrameTrace::OnBeginFrame() {
    engine::Time& t = _engine.time();
    const engine::Input& in = _engine.input();
    // 17 significant digits bring a double back exactly, so two traces print the same clock text
    // only for the same value.
    std::fprintf(_file,
                 "frame %lld scene %s dt %.17g time %.17g unscaled %.17g real %.6f utc %lld "
                 "paused %d pointer %g,%g,%d rng %08x",
                 static_cast<long long>(t.frameCount()), _engine.world().ActiveSceneName().c_str(),
                 t.unscaledDeltaSeconds(), t.time(), t.unscaledTime(), t.realtimeSinceStartup(),
                 static_cast<long long>(t.RunningUtcMilliseconds()), _engine.Paused() ? 1 : 0,
                 static_cast<double>(in.mousePosition().x),
                 static_cast<double>(in.mousePosition().y), in.GetMouseButton(0) ? 1 : 0,
                 NextDraw(_engine.random()));
}

void FrameTrace::OnEndFrame() {
    std::fprintf(_file, " -> rng %08x objects %zu", NextDraw(_engine.random()),
                 _engine.world().ObjectCount());
    // The battle as it stands: each building's owner and power, and the troops afoot.
    if (App::HasInstance() && _engine.world().ActiveSceneName() == SceneManager::GameStageScene) {
        const auto& actors = App::Instance().GetSystem<ActorSystem>();
        std::fprintf(_file, " troops %zu actors", actors.NowLevelActorChilds().size());
        for (const GameActor* a : actors.NowLevelActors()) {
            // An actor without data is left out of the list, so the entries are not a count of
            // actors.
            if (!a->ownActorData) continue;
            std::fprintf(_file, " %d:%d:%d", a->ownActorData->actorID, static_cast<int>(a->Owner()),
                         a->ownActorData->level);
        }
    }
    std::fputc('\n', _file);
    // Flushed every frame, so a run that ends abruptly keeps its finished lines.
    std::fflush(_file);
}
