#pragma once
#include <string>

#include "engine/Coroutine.h"
#include "engine/Tween.h"
#include "framework/ComponentSingleton.h"

namespace engine {
class CanvasGroup;
class GameObject;
class Text;
}  // namespace engine

// A short message that fades in, stays, and fades out ("video not ready", etc.).
class FloatingWindow : public Tessel::ComponentSingleton<FloatingWindow> {
public:
    engine::GameObject* _mainPanel = nullptr;
    float _fadeTime = 0.5f;
    float _waitTime = 0.5f;
    engine::Text* _text = nullptr;
    engine::CanvasGroup* _mainGroup = nullptr;
    bool _isUseSetTime = false;
    float _setWaitTime = 0;

    void Show(const std::string& text);
    void Show(const std::string& text, float duration);
    void Test() { Show("功能暂未开放"); }
    // The text shown last (for tests and the headless report).
    const std::string& LastText() const { return _lastText; }

private:
    engine::Routine Display(float hold);
    engine::TweenHandle _anim;
    engine::RoutineId _routine = 0;
    std::string _lastText;
};
