#include "framework/LocalizedText.h"

#include "engine/GameObject.h"
#include "framework/LocalizationEvent.h"
#include "framework/LocalizationExtention.h"
#include "framework/LocalizationManager.h"

namespace {
bool IsBlank(const std::string& s) {
    return s.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}
}  // namespace

LocalizedText::LocalizedText(std::string tag) : _txtTag(std::move(tag)) {
    MakeRoom();
}

// Screens are built at load and shown in battle, where filling the text from empty would
// allocate.
void LocalizedText::MakeRoom() {
    if (LocalizationManager::HasInstance() && !IsBlank(_txtTag))
        LocalizationManager::Instance().Model().TextByTagInto(_txtTag, _text);
}

void LocalizedText::SetTag(std::string tag) {
    _txtTag = std::move(tag);
    MakeRoom();
    SetLocalizedText();
}

void LocalizedText::SetLocalizedText() {
    if (IsBlank(_txtTag)) return;
    if (engine::Component* label = _thisText.Get()) {
        LocalizationManager::Instance().Model().TextByTagInto(_txtTag, _text);
        LocalizationExtention::SetText(*label, _text);
    }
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
