#include "framework/LocalizedText.h"

#include "engine/GameObject.h"
#include "framework/LocalizationEvent.h"
#include "framework/LocalizationExtention.h"

namespace {
bool IsBlank(const std::string& s) {
    return s.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}
}  // namespace

void LocalizedText::SetTag(std::string tag) {
    _txtTag = std::move(tag);
    SetLocalizedText();
}

void LocalizedText::SetLocalizedText() {
    if (IsBlank(_txtTag)) return;
    if (engine::Component* label = _thisText.Get())
        LocalizationExtention::SetLocalizedTextByTag(*label, _txtTag);
}

void LocalizedText::Awake() {
    _thisText = engine::MakeWeak(LocalizationExtention::FindLabel(gameObject()));
}

void LocalizedText::OnEnable() {
    _languageHandler = LocalizationEvent::OnLanguageChangedEvent.Add(
        [this](const std::string&) { SetLocalizedText(); });
    StartCoroutine(ShowAfterDelay());
}

void LocalizedText::OnDisable() {
    LocalizationEvent::OnLanguageChangedEvent.Remove(_languageHandler);
    _languageHandler = 0;
}

// Screens fill their labels in the frame they open; the tag's text lands just after.
engine::Routine LocalizedText::ShowAfterDelay() {
    co_await engine::Wait::Seconds(0.01f);
    SetLocalizedText();
}
