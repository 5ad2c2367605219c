/*
 * Opens, stacks, closes and pools modal dialogs, and runs full-screen colour fades. Activate lists
 * a dialog with the manager, gives its canvas a sort order and starts its animation and mask;
 * Deactivate reverses this, and with an animator the dialog stays listed until a delayed job
 * switches it off. The manager's pool and open list hold weak handles, so a destroyed dialog reads
 * as null and is loaded again when next asked for. YesNoDialog stores its actions and texts first
 * and then goes through the same Activate.
 */
#include "framework/Dialog.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Tween.h"
#include "engine/UIControls.h"
#include "framework/GameFeedback.h"
#include "framework/JobUtils.h"
#include "framework/LDebug.h"
#include "framework/StringFormat.h"

namespace Veyloft::Dialog {

namespace {
constexpr float MaskAlpha = 0.8f;
}  // namespace

// ---- DialogAnimator ----------------------------------------------------------------

void DialogAnimator::SetTrigger(const std::string& trigger) {
    _last = trigger;
    engine::RectTransform* target =
        panel ? panel : gameObject().GetComponent<engine::RectTransform>();
    if (!target) return;
    auto& tweens = engine::Engine::Get().tweens();
    // An earlier pop or shrink could still be writing this scale, so tweens on the panel's object
    // end before a new one starts.
    tweens.KillTarget(&target->gameObject());
    engine::Transform& t = target->transform();
    if (trigger == "Show") {
        // Each showing starts from 0.85, whatever scale the last one left; OutBack then overshoots
        // 1 slightly before settling.
        t.SetLocalScale({0.85f, 0.85f, 1});
        tweens.Scale(t, 1.f, 0.25f).SetEase(engine::Ease::OutBack).SetUpdate(true);
    } else if (trigger == "Hide") {
        tweens.Scale(t, 0.85f, 0.2f).SetEase(engine::Ease::InQuad).SetUpdate(true);
    }
}

// ---- Dialog ------------------------------------------------------------------------

void Dialog::Awake() {
    // Deactivate is virtual, so the button runs a subclass's own version where there is one.
    if (_closeButton) _closeButton->onClick.Add([this] { Deactivate(); });
    AwakeHandle();
}

engine::Canvas* Dialog::FixedGetCanvas() const {
    if (auto* c = gameObject().GetComponentInChildren<engine::Canvas>(true)) return c;
    const auto& kids = gameObject().Children();
    return kids.empty() ? nullptr : kids.front()->GetComponent<engine::Canvas>();
}

void Dialog::SetSortingOrder(int order) {
    if (auto* c = FixedGetCanvas()) c->sortingOrder = order;
}

void Dialog::SetCamera(engine::Camera* camera) {
    engine::Canvas* canvas = FixedGetCanvas();
    // Without a canvas the remembered camera also stays as it was.
    if (!canvas) return;
    canvas->SetWorldCamera(camera);
    _camera = engine::MakeWeak(camera);
}

// Refuses a dialog that is still listed. That includes one whose delayed close is running, so
// reopening it in that time only logs a warning.
void Dialog::Activate() {
    DialogManager* manager = DialogManager::Instance();
    if (!manager) return;
    if (manager->IsListed(this)) {
        LDebug::LogWarning("Dialog", "Activate too many times.");
        return;
    }
    manager->ListActiveDialog().push_back(engine::MakeWeak(this));
    // The counter rises for a topside dialog too, though that one takes the fixed 900. From the
    // starting 100 the first ordinary dialog gets 101, the next 102; closing does not lower the
    // counter, ClearAllDialog resets it.
    manager->NowSortingOrder += 1;
    const int order = _showTopside ? DialogManager::MaxSortingOrder : manager->NowSortingOrder;
    SetSortingOrder(order);
    LDebug::LogJoined("Dialog", "Show dialog  canvas sorting order ", order);
    // Has to come before the trigger: while the dialog is off, its animator would fail the
    // isActiveAndEnabled test and no pop would play.
    gameObject().SetActive(true);
    if (_animator && _animator->isActiveAndEnabled()) _animator->SetTrigger("Show");
    ShowMask();
    SetCamera(UICamera::IsInited() ? UICamera::Instance()->Camera() : engine::Camera::Main());
    GameFeedback::Raise(FeedbackCue::ShowDialog);
    if (OnOpen) OnOpen();
}

// Empties the field before making the call, so a new OnClose set from inside the callback is kept
// for the next close.
void Dialog::RunOnClose() {
    auto close = std::move(OnClose);
    OnClose = nullptr;
    if (close) close();
}

void Dialog::Deactivate() {
    DialogManager* manager = DialogManager::IsInited() ? DialogManager::Instance() : nullptr;
    if (!manager || !manager->IsListed(this)) {
        LDebug::LogWarning("Dialog", "Deactivate no contain dialog.");
        return;
    }
    HideMask();
    if (_animator) {
        _animator->SetTrigger("Hide");
        // The dialog may be destroyed during the wait, so the job holds a weak handle and does
        // nothing once it is gone.
        engine::Weak<Dialog> self = engine::MakeWeak(this);
        // The quick delay of 0.2 s is just as long as the animator's shrink; the normal one leaves
        // a full second.
        JobUtils::Delay(_quickHide ? 0.2f : 1.f, [self] {
            Dialog* d = self.Get();
            if (!d) return;
            if (DialogManager::IsInited()) DialogManager::Instance()->Unlist(d);
            d->SetSortingOrder(0);
            d->gameObject().SetActive(false);
        });
    } else {
        SetSortingOrder(0);
        gameObject().SetActive(false);
        manager->Unlist(this);
    }
    // Runs at once in both branches, so with an animator OnClose is called while the dialog is
    // still visible and listed.
    RunOnClose();
}

// Closes without the delay or the mask fade: by the time it returns, the dialog is off and
// unlisted and OnClose has run.
void Dialog::DeactivateDirectly() {
    DialogManager* manager = DialogManager::IsInited() ? DialogManager::Instance() : nullptr;
    if (!manager || !manager->IsListed(this)) {
        LDebug::LogWarning("Dialog", "Deactivate no contain dialog.");
        return;
    }
    if (_animator) _animator->SetTrigger("Hide");
    SetSortingOrder(0);
    gameObject().SetActive(false);
    manager->Unlist(this);
    RunOnClose();
}

void Dialog::ShowMask() {
    auto& tweens = engine::Engine::Get().tweens();
    for (engine::Image* mask : _allMask) {
        if (!mask) continue;
        // Starting from clear makes each opening fade in fully, even if an earlier fade left some
        // alpha behind.
        mask->color.a = 0;
        tweens
            .To([mask] { return mask->color.a; }, [mask](float a) { mask->color.a = a; }, MaskAlpha,
                0.5f)
            .SetTarget(mask)
            .SetUpdate(true);
    }
}

void Dialog::HideMask() {
    auto& tweens = engine::Engine::Get().tweens();
    for (engine::Image* mask : _allMask) {
        if (!mask) continue;
        tweens
            .To([mask] { return mask->color.a; }, [mask](float a) { mask->color.a = a; }, 0.f, 1.f)
            .SetDelay(0.4f)
            .SetTarget(mask)
            .SetUpdate(true);
    }
}

// ---- DialogManager -----------------------------------------------------------------

bool DialogManager::IsListed(const Dialog* d) const {
    return std::any_of(_listActiveDialog.begin(), _listActiveDialog.end(),
                       [d](const auto& w) { return w.Get() == d; });
}

void DialogManager::Unlist(const Dialog* d) {
    // Handles of destroyed dialogs are swept out in the same pass, so they don't pile up in the
    // list.
    std::erase_if(_listActiveDialog, [d](const auto& w) { return !w || w.Get() == d; });
}

bool DialogManager::ContainDialog(const std::string& id) const {
    auto it = _pool.find(id);
    // An id whose dialog has been destroyed counts as absent, which makes GetDialog load a new
    // one.
    return it != _pool.end() && it->second;
}

bool DialogManager::HaveActiveDialog() const {
    // Asks the pooled objects, not the open list, so a dialog playing its close still counts until
    // it is switched off.
    return std::any_of(_pool.begin(), _pool.end(), [](const auto& kv) {
        return kv.second && kv.second->gameObject().activeSelf();
    });
}

void DialogManager::AnnounceLoad(const std::string& id) {
    LDebug::LogJoined("Veyloft", "Load ", id, " from ", DialogResourcesPath, "/", id);
}

// Returns the dialog switched on; GetDialog and PreloadDialog switch it off again and put it in
// the pool.
Dialog* DialogManager::LoadDialog(const std::string& id, bool announce) {
    const std::string path = StringFormat("{0}/{1}", DialogResourcesPath, id);
    if (announce) AnnounceLoad(id);
    auto& world = engine::Engine::Get().world();
    engine::GameObject* obj = world.Instantiate(path, &gameObject(), {}, false);
    if (!obj) return nullptr;
    // Any placement saved on the template's root is replaced, so the dialog sits at the manager's
    // origin at scale one.
    obj->transform().SetLocalPosition({});
    obj->transform().SetLocalRotation(0);
    obj->transform().SetLocalScale(engine::Vec3::One());
    obj->SetActive(true);  // runs the dialog's creation handling once
    auto* dialog = obj->GetComponent<Dialog>();
    if (!dialog) {
        engine::Engine::Get().log().Write(engine::LogType::Error,
                                          "Dialog template " + path + " has no Dialog on its root");
        // `dialog` is null here, so the caller gets null and pools nothing.
        world.Destroy(obj);
    }
    return dialog;
}

void DialogManager::ClearAllDialog() {
    // The loop has no step of its own because erase already returns the next entry; only a kept
    // dialog moves the iterator on.
    for (auto it = _pool.begin(); it != _pool.end();) {
        Dialog* d = it->second.Get();
        if (!d) {
            it = _pool.erase(it);
        } else if (!d->gameObject().activeSelf() && !_unannounced.count(it->first)) {
            // A dialog built ahead for the battle under way stays until it is used.
            engine::Engine::Get().world().Destroy(&d->gameObject());
            it = _pool.erase(it);
        } else {
            ++it;
        }
    }
    // Dialogs that remain may hold higher orders, so numbering restarts at 100 only when none is
    // left in the pool.
    if (_pool.empty()) NowSortingOrder = StartSortingOrder;
}

// ---- YesNoDialog -------------------------------------------------------------------

void YesNoDialog::Show(const std::string& title, const std::string& info,
                       std::function<void()> onOk, const std::string& okText,
                       std::function<void()> onNo, const std::string& noText) {
    if (_titleText) _titleText->text = title;
    if (_okText) _okText->text = okText;
    if (_noText) _noText->text = noText;
    Show(info, std::move(onOk), std::move(onNo));
}

void YesNoDialog::Show(const std::string& title, const std::string& info,
                       std::function<void()> onOk, const std::string& okText) {
    // The No label is left alone, since passing no cancel action hides that button.
    if (_titleText) _titleText->text = title;
    if (_okText) _okText->text = okText;
    Show(info, std::move(onOk), nullptr);
}

void YesNoDialog::Show(const std::string& info, std::function<void()> onOk,
                       std::function<void()> onCancel) {
    _onOk = std::move(onOk);
    _onCancel = std::move(onCancel);
    if (_btnNo) _btnNo->gameObject().SetActive(static_cast<bool>(_onCancel));
    // A lone confirm button sits in the middle; beside No it keeps its own place.
    if (auto* ok = _btnOk ? _btnOk->gameObject().GetComponent<engine::RectTransform>() : nullptr) {
        // Read only on the first Show, because a later x may be the 0 of a lone button. With a
        // laid-out x of 120, a notice moves it to 0 and the next question brings back 120.
        if (!_okPlace) _okPlace = ok->anchoredPosition.x;
        ok->anchoredPosition.x = _onCancel ? *_okPlace : 0.f;
    }
    if (_text) _text->text = info;
    Activate();
}

// Subscribes at each switch-on, and OnDisable removes the same ids. Without that pairing a reused
// dialog would run its action several times for one click.
void YesNoDialog::OnEnable() {
    if (_btnOk)
        _okSub = _btnOk->onClick.Add([this] {
            // The action runs while the dialog is still open; OnClose follows it, from Deactivate.
            if (_onOk) _onOk();
            Deactivate();
        });
    if (_btnNo)
        _noSub = _btnNo->onClick.Add([this] {
            if (_onCancel) _onCancel();
            Deactivate();
        });
}

void YesNoDialog::OnDisable() {
    if (_btnOk) _btnOk->onClick.Remove(_okSub);
    if (_btnNo) _btnNo->onClick.Remove(_noSub);
}

// ---- TransitionManager -------------------------------------------------------------

void TransitionManager::Transition(float fadeoutDuration,
                                   std::function<void()> onTransitionComplete, float fadeinDuration,
                                   std::function<void()> onWaitComplete, bool useBlck) {
    // Two chained tweens: `fadeoutDuration` times the colour covering the screen, `fadeinDuration`
    // its clearing. The first callback runs between them, the second after both.
    _onTransitionComplete = std::move(onTransitionComplete);
    _onWaitComplete = std::move(onWaitComplete);
    _fadeinDuration = fadeinDuration;
    engine::Image* image = _transitionImage;
    if (!image) {
        // With no image to fade, both callbacks still run, in order, so a caller that continues
        // from them isn't left waiting.
        if (_onTransitionComplete) _onTransitionComplete();
        if (_onWaitComplete) _onWaitComplete();
        return;
    }
    engine::Color c = useBlck ? _black : _white;
    // The stored colours are opaque by default and would cover the screen at once.
    c.a = 0;
    image->color = c;
    image->gameObject().SetActive(true);
    auto& tweens = engine::Engine::Get().tweens();
    auto get = [image] { return image->color.a; };
    auto set = [image](float a) { image->color.a = a; };
    tweens.To(get, set, 1.f, fadeoutDuration)
        .SetTarget(image)
        .SetUpdate(true)
        .OnComplete([this, get, set, image] {
            // The clearing tween is created only after this returns, so the callback's work is
            // done behind the full colour.
            if (_onTransitionComplete) _onTransitionComplete();
            engine::Engine::Get()
                .tweens()
                .To(get, set, 0.f, _fadeinDuration)
                .SetTarget(image)
                .SetUpdate(true)
                .OnComplete([this, image] {
                    if (_onWaitComplete) _onWaitComplete();
                    image->gameObject().SetActive(false);
                });
        });
}

}  // namespace Veyloft::Dialog
