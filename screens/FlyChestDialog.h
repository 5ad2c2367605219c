#pragma once
#include <functional>
#include <vector>

#include "engine/Event.h"
#include "framework/Dialog.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine
class GoodsRewardEntry;

// The tapped chest: closed at first, opened for free the first time and for a
// rewarded video after that, paying its set of rewards. The battle waits meanwhile.
class FlyChestDialog : public Veyloft::Dialog::Dialog {
public:
    static constexpr float CloseDelay = 2.f;  // after opening, for the rewards to be seen

    engine::Button* btnClose = nullptr;
    engine::Button* btnOpenChest = nullptr;
    std::vector<engine::GameObject*> flyChestADObjs;    // shown when opening costs a video
    std::vector<engine::GameObject*> flyChestFreeObjs;  // shown when it does not
    engine::GameObject* chestClosePanel = nullptr;
    engine::GameObject* chestOpenPanel = nullptr;
    std::vector<GoodsRewardEntry*> goodsRewardEntrys;
    std::function<void()> OnHideAction;

    // Swaps the banner for the medium rectangle, pauses the battle and opens the
    // closed chest; `hideCallBack` runs when the dialog closes.
    void Show(std::function<void()> hideCallBack);
    void OnClickOpen();
    void OpenChest(bool byVideo);
    // Resumes the battle, runs the hide action, closes and puts the banner back.
    void Close();
    bool Opened() const { return _opened; }
    bool IsOpen() const { return _isOpen; }

    void OnEnable() override;
    void OnDisable() override;

private:
    engine::EventId _open = 0, _close = 0;
    bool _opened = false;
    bool _isOpen = false;        // between Show and Close
    bool _pausedBattle = false;  // the battle was playing when the dialog paused it
    int _shown = 0;  // shows so far: a late video or timer of an earlier one does nothing
};
