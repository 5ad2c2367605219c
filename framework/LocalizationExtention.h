#pragma once
#include <functional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "framework/SpecialTagReplacer.h"

namespace engine {
class Component;
class GameObject;
}  // namespace engine

// Puts localized text into text labels. A label is a component of a kind known here:
// the engine's world-space TextRenderer from the start; other kinds (the UI toolkit's
// text label) are made known with AddLabelKind when their module starts.
class LocalizationExtention {
public:
    template <class Label>
    static void AddLabelKind(std::function<void(Label&, const std::string&)> setText) {
        AddLabelKind(
            typeid(Label),
            [](const engine::Component& c) { return dynamic_cast<const Label*>(&c) != nullptr; },
            [setText = std::move(setText)](engine::Component& c, const std::string& text) {
                setText(static_cast<Label&>(c), text);
            });
    }
    static bool IsLabel(const engine::Component& component);
    // The object's first label, or null.
    static engine::Component* FindLabel(const engine::GameObject& obj);

    // When the label's object carries a LocalizedText, gives it the tag and refreshes it.
    static void SetTag(engine::Component& label, const std::string& tag);
    static void SetTag(engine::GameObject& obj, const std::string& tag);
    // The tag's text without arguments.
    static void SetLocalizedTextByTag(engine::Component& label, const std::string& tag);
    static void SetLocalizedTextByTag(engine::GameObject& obj, const std::string& tag);
    // The tag's text with every placeholder of each replacer replaced, in list order.
    static void SetLocalizedTextByTag(engine::Component& label, const std::string& tag,
                                      const std::vector<SpecialTagReplacer>& specialTagsToReplace);
    static void SetLocalizedTextByTag(engine::GameObject& obj, const std::string& tag,
                                      const std::vector<SpecialTagReplacer>& specialTagsToReplace);
    // The text as given.
    static void SetText(engine::Component& label, const std::string& text);

    // Replaces, for each replacer in order, every occurrence of its placeholder. A
    // replacer with an empty placeholder is skipped.
    static std::string ReplaceSpecialTags(
        std::string text, const std::vector<SpecialTagReplacer>& specialTagsToReplace);

private:
    using MatchFn = std::function<bool(const engine::Component&)>;
    using SetTextFn = std::function<void(engine::Component&, const std::string&)>;
    static void AddLabelKind(std::type_index type, MatchFn matches, SetTextFn setText);
};
