#include "main/PlaySession.h"

#include "app/App.h"
#include "battle/GameManager.h"
#include "battle/LevelSystem.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "framework/Dialog.h"
#include "framework/JobUtils.h"
#include "framework/Log.h"

PlaySession::PlaySession(engine::Engine& engine) : _engine(engine) {}

PlaySession::~PlaySession() {
    _engine.onPostUpdate.Remove(_frameHook);
    if (App::HasInstance()) App::Instance().GetSystem<LevelSystem>().OnLevelResult.Remove(_resultHook);
}

bool PlaySession::Start(std::string& error) {
    if (!_engine.world().LoadSceneNow("Game")) {
        error = "the \"Game\" scene is not registered";
        return false;
    }
    // The window does not draw the battle's panels yet; switched off, their invisible
    // buttons cannot take presses meant for buildings beneath them.
    if (engine::GameObject* hud = _engine.world().Find("BattleHud")) hud->SetActive(false);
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
        // The result dialogs are not drawn in the window yet: close them rather than
        // leave an invisible mask over the battle.
        using Veyloft::Dialog::DialogManager;
        if (DialogManager::IsInited()) {
            auto open = DialogManager::Instance()->ListActiveDialog();
            for (auto& d : open) {
                if (d) d->DeactivateDirectly();
            }
        }
        GameManager::Instance()->GameReady();
        if (GameManager::Instance()->NowGameState() == GameState::Play) {
            ++_levelsStarted;
            _battleStart = _engine.time().time();
        }
    });
}
