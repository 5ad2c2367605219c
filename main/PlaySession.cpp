#include "main/PlaySession.h"

#include "battle/GameManager.h"
#include "engine/Engine.h"
#include "framework/Log.h"
#include "services/SDKManager.h"

PlaySession::PlaySession(engine::Engine& engine) : _engine(engine) {}

PlaySession::~PlaySession() {
    _engine.onPostUpdate.Remove(_frameHook);
}

bool PlaySession::Start(std::string& error) {
    // What the loading screen does first: the ads must be loading before a battle ends.
    SDKManager::InitSDK();
    if (!_engine.world().LoadSceneNow("Game")) {
        error = "the \"Game\" scene is not registered";
        return false;
    }
    _startedAt = _engine.time().time();
    _frameHook = _engine.onPostUpdate.Add([this] { OnFrame(); });
    return true;
}

double PlaySession::Seconds() const {
    return _engine.time().time() - _startedAt;
}

void PlaySession::OnFrame() {
    const bool playing =
        GameManager::IsInited() && GameManager::Instance()->NowGameState() == GameState::Play;
    if (playing && !_playing) {
        ++_levelsStarted;
        Tessel::Log::InfoFormat("Battle {0} begins", _levelsStarted);
    }
    _playing = playing;
}
