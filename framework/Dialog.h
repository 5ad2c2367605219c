#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/TypeName.h"
#include "engine/UI.h"
#include "framework/ComponentSingleton.h"

namespace engine {
class Button;
class Camera;
class Image;
}  // namespace engine

namespace Veyloft::Dialog {

// Plays a dialog's "Show" and "Hide" looks: a short pop and fade of its panel.
class DialogAnimator : public engine::Component {
public:
    engine::RectTransform* panel = nullptr;  // what pops; the dialog's root when null
    void SetTrigger(const std::string& trigger);
    // The last trigger given, for tests and the debug pages.
    const std::string& LastTrigger() const { return _last; }

private:
    std::string _last;
};

// Base of every modal screen: opened on top of the others by raising its canvas's
// sort order, closed by its own code or its close button.
class Dialog : public engine::Component {
public:
    engine::Button* _closeButton = nullptr;
    DialogAnimator* _animator = nullptr;
    std::vector<engine::Image*> _allMask;
    bool _quickHide = false;
    bool _showTopside = false;
    std::function<void()> OnOpen;
    std::function<void()> OnClose;  // runs once per close, then is cleared

    // The camera last given to the dialog's canvas; null once that camera is gone.
    engine::Camera* Camera() const { return _camera.Get(); }

    virtual void Deactivate();
    virtual void Activate();
    virtual void AwakeHandle() {}
    void DeactivateDirectly();
    void SetCamera(engine::Camera* camera);
    engine::Canvas* FixedGetCanvas() const;
    void ShowMask();
    void HideMask();

    void Awake() override;

private:
    void SetSortingOrder(int order);
    void RunOnClose();
    engine::Weak<engine::Camera> _camera;
};

// Loads each dialog class once from "Dialogs/<ClassName>" and keeps it for reuse.
class DialogManager : public Tessel::ComponentSingleton<DialogManager> {
public:
    static constexpr const char* DialogResourcesPath = "Dialogs";
    static constexpr int MaxSortingOrder = 900;
    static constexpr int StartSortingOrder = 100;
    static constexpr std::size_t ActiveDialogRoom = 16;

    // Dialogs open or still playing their close, in opening order.
    std::vector<engine::Weak<Dialog>>& ListActiveDialog() { return _listActiveDialog; }
    bool IsListed(const Dialog* d) const;
    void Unlist(const Dialog* d);
    int NowSortingOrder = StartSortingOrder;

    template <class T>
    T* GetDialog() {
        const std::string& id = engine::TypeName<T>();
        if (!ContainDialog(id)) {
            _unannounced.erase(id);
            Dialog* d = LoadDialog(id);
            if (!d) return nullptr;
            d->gameObject().SetActive(false);
            _pool[id] = engine::MakeWeak(d);
        } else if (_unannounced.erase(id) > 0) {
            AnnounceLoad(id);
        }
        return dynamic_cast<T*>(_pool[id].Get());
    }
    // Builds a dialog ahead of its first use, so that opening it mid-battle builds
    // nothing; the log tells of its loading when it is first asked for, as ever.
    template <class T>
    void PreloadDialog() {
        const std::string& id = engine::TypeName<T>();
        _listActiveDialog.reserve(ActiveDialogRoom);
        if (ContainDialog(id)) return;
        Dialog* d = LoadDialog(id, false);
        if (!d) return;
        d->gameObject().SetActive(false);
        _pool[id] = engine::MakeWeak(d);
        _unannounced.insert(id);
    }
    template <class T>
    bool IsActive() const {
        auto it = _pool.find(engine::TypeName<T>());
        return it != _pool.end() && it->second && it->second->gameObject().activeSelf();
    }
    bool ContainDialog(const std::string& id) const;
    bool HaveActiveDialog() const;
    void ClearAllDialog();
    void AddSortOrder() { ++NowSortingOrder; }

private:
    Dialog* LoadDialog(const std::string& id, bool announce = true);
    static void AnnounceLoad(const std::string& id);
    std::set<std::string> _unannounced;  // preloaded, not yet asked for
    std::map<std::string, engine::Weak<Dialog>> _pool;
    std::vector<engine::Weak<Dialog>> _listActiveDialog;
};

// The camera that draws the UI canvases.
class UICamera : public Tessel::ComponentSingleton<UICamera> {
public:
    engine::Camera* Camera() const { return _camera; }
    void SetCamera(engine::Camera* c) { _camera = c; }

private:
    engine::Camera* _camera = nullptr;
};

// A question or notice with OK and, when a cancel action is given, No.
class YesNoDialog : public Dialog {
public:
    engine::Button* _btnOk = nullptr;
    engine::Button* _btnNo = nullptr;
    engine::Text* _text = nullptr;
    engine::Text* _okText = nullptr;
    engine::Text* _noText = nullptr;
    engine::Text* _titleText = nullptr;

    void Show(const std::string& title, const std::string& info, std::function<void()> onOk,
              const std::string& okText, std::function<void()> onNo, const std::string& noText);
    void Show(const std::string& title, const std::string& info, std::function<void()> onOk,
              const std::string& okText);
    void Show(const std::string& info, std::function<void()> onOk, std::function<void()> onCancel);

    void OnEnable() override;
    void OnDisable() override;

private:
    std::function<void()> _onOk, _onCancel;
    engine::EventId _okSub = 0, _noSub = 0;
    std::optional<float> _okPlace;  // the confirm button's x as laid out
};

// A full-screen colour fade between scenes.
class TransitionManager : public Tessel::ComponentSingleton<TransitionManager> {
public:
    engine::Image* _transitionImage = nullptr;
    engine::Color _white{1, 1, 1, 1};
    engine::Color _black{0, 0, 0, 1};
    float _fadeinDuration = 0.5f;

    void Transition(float fadeoutDuration, std::function<void()> onTransitionComplete,
                    float fadeinDuration, std::function<void()> onWaitComplete, bool useBlck);

private:
    std::function<void()> _onTransitionComplete, _onWaitComplete;
};

}  // namespace Veyloft::Dialog
