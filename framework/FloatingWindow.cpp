/*
 * Shows a message panel by fading its canvas group in, waiting, fading it out and then switching
 * the panel off. A new Show stops the running tween and coroutine first, so two displays never
 * fight over the alpha.
 */
#include "framework/FloatingWindow.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/UI.h"

void FloatingWindow::Show(const std::string& text) {
    Show(text, _waitTime);
}

void FloatingWindow::Show(const std::string& text, float duration) {
    _lastText = text;
    if (_text) _text->text = text;
    if (!_mainPanel || !_mainGroup) return;
    // Set to zero before the panel is activated, so it can't appear for a moment at the alpha left
    // by an interrupted fade.
    _mainGroup->alpha = 0;
    _mainPanel->SetActive(true);
    _anim.Kill();
    if (_routine) StopCoroutine(_routine);
    _routine = StartCoroutine(Display(duration));
}

engine::Routine FloatingWindow::Display(float hold) {
    auto& tweens = engine::Engine::Get().tweens();
    engine::CanvasGroup* group = _mainGroup;
    _anim = tweens.Fade(*group, 1.f, _fadeTime).SetUpdate(true);
    // The hold counts from the start of the fade-in, not its end: with a hold of 2 and a fade time
    // of 0.5, the text stays fully visible for about 1.5 seconds.
    co_await engine::Wait::RealSeconds(hold);
    _anim = tweens.Fade(*group, 0.f, _fadeTime).SetUpdate(true);
    co_await engine::Wait::RealSeconds(_fadeTime);
    _mainPanel->SetActive(false);
}
