/*
 * Fills labels for the language in use. Both components refresh when they are enabled and again
 * from a language-change handler, which they hold only while enabled. The text label looks up its
 * tag, takes the language's font and, with best fit on, works out a size from its box and that
 * language's character measures. The font-only component just swaps the font of the label beside
 * it.
 */
#include "widgets/SmartLocalizedText.h"

#include <algorithm>
#include <cmath>

#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "framework/LocalizationConfig.h"
#include "framework/LocalizationEvent.h"
#include "framework/LocalizationManager.h"

namespace {
// Counts UTF-8 characters, not bytes: continuation bytes have 10 as their top bits and are
// skipped, so a two-byte letter counts once.
std::size_t CodePoints(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}
const LanguageFontData* CurrentFont() {
    const Language* language = LocalizationManager::Instance().Model().CurrentLanguage();
    return language ? &language->FontData : nullptr;
}
}  // namespace

// Takes the tighter of the height and width limits. A 200 x 60 box with 10 characters and units of
// 0.5 by 1.2 gives 50 by height and 200 / 5 = 40 by width, so 40. A unit of zero drops its limit,
// and a maximum below the minimum counts as the minimum, since std::clamp needs ordered bounds.
int SmartLocalizedText::FitSize(float width, float height, std::size_t characters, float unitWidth,
                                float unitHeight, int minSize, int maxSize) {
    float size = unitHeight > 0 ? height / unitHeight : static_cast<float>(maxSize);
    if (characters > 0 && unitWidth > 0)
        size = std::min(size, width / (unitWidth * static_cast<float>(characters)));
    // A hair of slack: 60 / 1.2 in floats is a breath under 50.
    return std::clamp(static_cast<int>(std::floor(size + 1e-3f)), minSize,
                      std::max(minSize, maxSize));
}

void SmartLocalizedText::SetText(const std::string& value) {
    text = value;
    if (UseBestFit) FitBestSize();
}

void SmartLocalizedText::FitBestSize() {
    if (const LanguageFontData* data = CurrentFont()) FitFontSize(*data);
}

void SmartLocalizedText::FitFontSize(const LanguageFontData& fontData) {
    const engine::RectTransform* box = rect();
    if (!box) return;
    const engine::Vec2 size = box->Size();
    fontSize =
        static_cast<float>(FitSize(size.x, size.y, CodePoints(text), fontData.FontTextUnitWidth,
                                   fontData.FontTextUnitHeight, MinSize, MaxSize));
}

void SmartLocalizedText::SetLocalizedText() {
    if (Tag_Localized.empty()) return;
    if (const LanguageFontData* f = CurrentFont()) font = f->Font;
    SetText(LocalizationManager::Instance().GetTextByTag(Tag_Localized));
}

// Refreshes at once because language switches made while disabled were not heard.
void SmartLocalizedText::OnEnable() {
    engine::Text::OnEnable();
    SetLocalizedText();
    _language = LocalizationEvent::OnLanguageChangedEvent.Add(
        [this](const std::string&) { SetLocalizedText(); });
}

void SmartLocalizedText::OnDisable() {
    engine::Text::OnDisable();
    LocalizationEvent::OnLanguageChangedEvent.Remove(_language);
    _language = 0;
}

void LocalizedFontText::SetFont() {
    engine::Text* label = gameObject().GetComponent<engine::Text>();
    const LanguageFontData* f = CurrentFont();
    if (label && f) label->font = f->Font;
}

namespace {
engine::Routine FontAfterDelay(LocalizedFontText* self) {
    co_await engine::Wait::Seconds(0.01f);
    self->SetFont();
}
}  // namespace

void LocalizedFontText::OnEnable() {
    _language =
        LocalizationEvent::OnLanguageChangedEvent.Add([this](const std::string&) { SetFont(); });
    StartCoroutine(FontAfterDelay(this));
}

void LocalizedFontText::OnDisable() {
    LocalizationEvent::OnLanguageChangedEvent.Remove(_language);
    _language = 0;
}
