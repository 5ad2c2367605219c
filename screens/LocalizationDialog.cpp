/*
 * Builds the language list and applies the player's choice. The first enabling creates one button
 * per configured language, and later ones only refresh the colours. A pick arrives from the toggle
 * group as an index into _languageButtons and switches the language at once; Confirm sets the
 * selected language again and closes.
 */
#include "screens/LocalizationDialog.h"

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/UIControls.h"
#include "engine/World.h"
#include "framework/LocalizationConfig.h"
#include "framework/LocalizationManager.h"
#include "widgets/ToggleButton.h"

namespace {
bool IsCurrent(const std::string& code) {
    return LocalizationManager::Instance().Model().CurrentLanguageCode() == code;
}
}  // namespace

void LocalizationLanguageButton::Colour(bool selected) {
    if (_languageName) _languageName->color = selected ? _selectedColor : _unselectedColor;
}

void LocalizationLanguageButton::SetData(const Language& language) {
    if (_languageName) {
        // Each name in its own script, whatever the current language's font.
        _languageName->text = language.LanguageName;
        _languageName->font = language.FontData.Font;
    }
    LanguageCode = language.LangaugeCode;
    const bool current = IsCurrent(LanguageCode);
    Colour(current);
    if (Toggle) Toggle->Reset(current);
}

void LocalizationLanguageButton::Refresh() {
    Colour(IsCurrent(LanguageCode));
}

// Switching off only recolours the name; the language changes through the button that is switched
// on.
void LocalizationLanguageButton::OnToggleChange(bool isSelected) {
    if (isSelected) LocalizationManager::Instance().SetLanguage(LanguageCode);
    Colour(isSelected);
}

void LocalizationDialog::OnEnable() {
    if (_languageButtons.empty() && _languageParent && _group) {
        for (const Language& language : LocalizationConfig::Instance().LanguageList) {
            engine::GameObject* go =
                gameObject().world().Instantiate(_languagePrefab, _languageParent);
            auto* button = go ? go->GetComponent<LocalizationLanguageButton>() : nullptr;
            if (!button) continue;
            // The toggle and its button are added in the same pass, and a failed instance adds
            // neither. This keeps the group's index equal to the index in _languageButtons,
            // provided the group starts empty.
            _group->AddToggle(button->Toggle);
            button->SetData(language);
            _languageButtons.push_back(button);
        }
    }
    for (std::size_t i = 0; i < _languageButtons.size(); ++i) {
        // The language may have changed while the dialog was closed, so the colours and the
        // selected index are taken from the current one.
        _languageButtons[i]->Refresh();
        // Confirming without a pick keeps the language shown as selected.
        if (IsCurrent(_languageButtons[i]->LanguageCode)) _selectedIndex = static_cast<int>(i);
    }
    // Subscribed after the list is set up, so toggle changes during the setup do not count as
    // picks.
    if (_group) _groupSub = _group->OnToggleChange.Add([this](int i) { Picked(i); });
    if (_btnSelected) _confirmSub = _btnSelected->onClick.Add([this] { Confirm(); });
}

void LocalizationDialog::OnDisable() {
    if (_group) _group->OnToggleChange.Remove(_groupSub);
    if (_btnSelected) _btnSelected->onClick.Remove(_confirmSub);
}

void LocalizationDialog::Picked(int index) {
    _selectedIndex = index;
    for (std::size_t i = 0; i < _languageButtons.size(); ++i) {
        const bool picked = static_cast<int>(i) == index;
        if (picked) LocalizationManager::Instance().SetLanguage(_languageButtons[i]->LanguageCode);
        _languageButtons[i]->Colour(picked);
    }
}

void LocalizationDialog::Confirm() {
    // With no buttons or an index outside the list no language is set, but the dialog still
    // closes.
    if (_selectedIndex >= 0 && _selectedIndex < static_cast<int>(_languageButtons.size()))
        LocalizationManager::Instance().SetLanguage(_languageButtons[_selectedIndex]->LanguageCode);
    Deactivate();
}
