#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/Event.h"
#include "engine/Object.h"

// Shows the text of a tag in the text label of the same object, a hundredth of a
// second after it becomes active and again at once on every language switch.
class LocalizedText : public engine::Component {
public:
    explicit LocalizedText(std::string tag = {});

    const std::string& Tag() const { return _txtTag; }
    // Sets the tag and shows its text at once.
    void SetTag(std::string tag);
    // A tag that is blank leaves the label's text alone.
    void SetLocalizedText();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine ShowAfterDelay();
    void MakeRoom();

    std::string _txtTag;
    std::string _text;                          // the tag's text, room made when the label is made
    engine::Weak<engine::Component> _thisText;  // the label of this object, found when created
    engine::EventId _languageHandler = 0;
};
