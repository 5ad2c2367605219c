#include "main/PlaySession.h"

#include "app/App.h"
#include "battle/GameManager.h"
#include "battle/LevelLoader.h"
#include "battle/LevelSystem.h"
#include "engine/Engine.h"
#include "framework/JobUtils.h"
#include "framework/Log.h"

PlaySession::PlaySession(engine::Engine& engine) : _engine(engine) {}

PlaySession::~PlaySession() {
    _engine.onPostUpdate.Remove(_frameHook);
    if (App::HasInstance()) App::Instance().GetSystem<LevelSystem>().OnLevelResult.Remove(_resultHook);
}

bool PlaySession::Start(std::string& error) {
    StandInForMissingLevel();
    if (!_engine.world().LoadSceneNow("Game")) {
        error = "the \"Game\" scene is not registered";
        return false;
    }
    _frameHook = _engine.onPostUpdate.Add([this] { OnFrame(); });
    _resultHook = App::Instance().GetSystem<LevelSystem>().OnLevelResult.Add([this](bool won) { OnResult(won); });
    return true;
}

double PlaySession::BattleSeconds() const { return _engine.time().time() - _battleStart; }

void PlaySession::OnFrame() {
    if (!GameManager::IsInited()) return;
    GameManager* gm = GameManager::Instance();
    // No ready screen yet: a readied level starts at once, as its start button would.
    if (gm->NowGameState() == GameState::Ready) {
        gm->StartGame();
        ++_levelsStarted;
        _battleStart = _engine.time().time();
    } else if (_levelsStarted == 0 && gm->NowGameState() == GameState::Play) {
        ++_levelsStarted;  // level 1 starts itself
        _battleStart = _engine.time().time();
    }
}

void PlaySession::OnResult(bool won) {
    Tessel::Log::InfoFormat("Level {0} {1}; the next battle follows in {2} s",
                            App::Instance().GetSystem<LevelSystem>().LevelID().Value(), won ? "won" : "lost",
                            NextLevelDelay);
    JobUtils::Delay(NextLevelDelay, [this] {
        if (!GameManager::IsInited()) return;
        StandInForMissingLevel();
        GameManager::Instance()->GameReady();
        if (GameManager::Instance()->NowGameState() == GameState::Play) {
            ++_levelsStarted;
            _battleStart = _engine.time().time();
        }
    });
}

void PlaySession::StandInForMissingLevel() {
    // Only the first levels ship so far; past them the shipped ones come round again
    // rather than leaving the player on an empty field.
    const int id = LevelLoader::FixLevelID(App::Instance().GetSystem<LevelSystem>().LevelID().Value());
    const std::string path = "Level/" + std::to_string(id);
    auto& res = _engine.resources();
    if (res.Exists(path)) return;
    int shipped = 0;
    while (res.Exists("Level/" + std::to_string(shipped + 1))) ++shipped;
    if (shipped == 0) return;
    const std::string standIn = "Level/" + std::to_string((id - 1) % shipped + 1);
    if (auto text = res.LoadText(standIn)) {
        res.SetOverride(path, *text);
        Tessel::Log::WarningFormat("{0} is not shipped yet; playing {1} in its place", path, standIn);
    }
}
