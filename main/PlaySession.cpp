/*
 * Starts the game by loading its first scene, then watches the game state after each update to
 * count battles. Start must succeed before Seconds has a meaningful origin.
 */
#include "main/PlaySession.h"

#include "app/SceneManager.h"
#include "battle/GameManager.h"
#include "engine/Engine.h"
#include "framework/Log.h"

PlaySession::PlaySession(engine::Engine& engine) : _engine(engine) {}

PlaySession::~PlaySession() {
    _engine.onPostUpdate.Remove(_frameHook);
}

bool PlaySession::Start(std::string& error) {
    // The loading scene starts the SDKs and the login, then enters the game.
    if (!_engine.world().HasScene(::SceneManager::LoadingScene)) {
        error = "the \"Loading\" scene is not registered";
        return false;
    }
    ::SceneManager::LoadScene(::SceneManager::LoadingScene);
    _startedAt = _engine.time().time();
    _frameHook = _engine.onPostUpdate.Add([this] { OnFrame(); });
    return true;
}

double PlaySession::Seconds() const {
    return _engine.time().time() - _startedAt;
}

void PlaySession::OnFrame() {
    // IsInited comes first, so Instance is not asked for a manager before there is one.
    const bool playing =
        GameManager::IsInited() && GameManager::Instance()->NowGameState() == GameState::Play;
    // Only the change into Play counts: three frames of Play in a row add one.
    if (playing && !_playing) {
        ++_levelsStarted;
        Tessel::Log::InfoFormat("Battle {0} begins", _levelsStarted);
    }
    _playing = playing;
}
