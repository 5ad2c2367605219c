#pragma once
#include <cstdint>
#include <string>

#include "engine/Event.h"
#include "engine/UI.h"

struct LanguageFontData;

// A text label that shows its tag's text in the current language's font, again on
// every language switch, and can fit its font size to its box.
class SmartLocalizedText : public engine::Text {
public:
    std::string Tag_Localized;  // empty: the text is set by code
    bool UseBestFit = false;
    std::int32_t MinSize = 10;
    std::int32_t MaxSize = 80;

    // Sets the text, fitting the size when UseBestFit.
    void SetText(const std::string& value);
    void FitBestSize();
    void FitFontSize(const LanguageFontData& fontData);
    // The largest whole size at which `characters` fit on one line of a w x h box,
    // within [minSize, maxSize].
    static int FitSize(float width, float height, std::size_t characters, float unitWidth,
                       float unitHeight, int minSize, int maxSize);
    void SetLocalizedText();

    void OnEnable() override;
    void OnDisable() override;

private:
    engine::EventId _language = 0;
};

// Gives the label of its object the current language's font, a hundredth of a second
// after it becomes active and at once on every language switch.
class LocalizedFontText : public engine::Component {
public:
    void SetFont();
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::EventId _language = 0;
};
