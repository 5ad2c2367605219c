#pragma once
#include "engine/Event.h"
#include "framework/Dialog.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

// After a win: pays the level's coins (three times for a video) and goes on.
class WinDialog : public Veyloft::Dialog::Dialog {
public:
    engine::Button* btnNextLevel = nullptr;
    engine::Button* btnAD = nullptr;
    engine::Text* textCoin = nullptr;
    bool showRewardAD = false;

    static constexpr float NextButtonDelay = 1.0f;
    static constexpr float LeaveDelay = 2.0f;

    // By the stored level number while the dialog is open (already the next level).
    static int GetWinCoinCount();
    // Adds the win's coins to the balance (the coin bar counts them in).
    static void PayWinCoins(int coins);
    bool CoinsPaid() const { return _coinsPaid; }
    // A game closed over the dialog keeps the win's coins it had not taken yet.
    void KeepUnpaidCoins();
    void OnClickNextLevel();
    void OnClickAD();
    void EnterNextLevel();

    void OnEnable() override;
    void OnDisable() override;

private:
    void Pay(int coins);
    engine::EventId _next = 0, _ad = 0;
    bool _coinsPaid = false;
};

// After a loss: retry, or a production booster for the retry for a video.
class FailDialog : public Veyloft::Dialog::Dialog {
public:
    engine::Button* btnRestart = nullptr;
    engine::Button* btnAD = nullptr;
    bool showRewardAD = false;

    void OnClickRestart() { HandleRestartLevel(); }
    void OnClickAD();
    void HandleRestartLevel();

    void OnEnable() override;
    void OnDisable() override;

private:
    engine::EventId _restart = 0, _ad = 0;
};
