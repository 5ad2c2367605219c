#pragma once
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Math.h"
#include "framework/Dialog.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine
struct Language;
class ToggleButton;
class ToggleGroup;

// One language of the language dialog: its name, coloured while it is the current one.
class LocalizationLanguageButton : public engine::Component {
public:
    std::string LanguageCode = "en";
    ToggleButton* Toggle = nullptr;
    engine::Color _selectedColor{1.f, 0.84f, 0.31f, 1};
    engine::Color _unselectedColor{1, 1, 1, 1};
    engine::Text* _languageName = nullptr;

    void SetData(const Language& language);
    void Refresh();
    void OnToggleChange(bool isSelected);
    void Colour(bool selected);
};

// Lists the offered languages; picking one switches every shown text at once, the
// confirm button applies the pick and closes.
class LocalizationDialog : public Veyloft::Dialog::Dialog {
public:
    engine::Button* _btnSelected = nullptr;
    std::string _languagePrefab;  // template path of one language button
    engine::GameObject* _languageParent = nullptr;
    ToggleGroup* _group = nullptr;
    std::vector<LocalizationLanguageButton*> _languageButtons;
    int _selectedIndex = 0;

    void OnEnable() override;
    void OnDisable() override;

private:
    void Picked(int index);
    void Confirm();
    engine::EventId _groupSub = 0, _confirmSub = 0;
};
