/*
 * Writes text into whichever component of an object counts as a text label. Labels are recognised
 * through one shared list of kinds, each pairing a type test with a setter, and the first kind
 * that accepts the component does the writing. Overloads that take an object look up its label
 * first and do nothing when there is none. The SetLocalizedTextByTag overloads fetch the text from
 * LocalizationManager and end in SetText, while SetTag hands the tag to the object's LocalizedText
 * instead.
 */
#include "framework/LocalizationExtention.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "engine/TypeName.h"
#include "framework/LocalizationManager.h"
#include "framework/LocalizedText.h"

namespace {

struct LabelKind {
    std::type_index type;
    std::function<bool(const engine::Component&)> matches;
    std::function<void(engine::Component&, const std::string&)> setText;
};

// A function-local static is built on the first call, so a module can register its kind at any
// point of start-up and find TextRenderer already in the list.
std::vector<LabelKind>& Kinds() {
    static std::vector<LabelKind> kinds = {{typeid(engine::TextRenderer),
                                            [](const engine::Component& c) {
                                                return dynamic_cast<const engine::TextRenderer*>(
                                                           &c) != nullptr;
                                            },
                                            [](engine::Component& c, const std::string& text) {
                                                // The cast needs no check because SetText reaches a
                                                // setter only after the same kind's `matches` has
                                                // accepted the component.
                                                static_cast<engine::TextRenderer&>(c).SetText(text);
                                            }}};
    return kinds;
}

// The pointer refers into the list, so use it at once: an AddLabelKind that appends may move the
// entries.
const LabelKind* KindOf(const engine::Component& c) {
    for (const LabelKind& kind : Kinds()) {
        if (kind.matches(c)) return &kind;
    }
    return nullptr;
}

}  // namespace

// Registering a type a second time swaps its functions in place, so the list holds one entry per
// type and the kind keeps its position in the matching order.
void LocalizationExtention::AddLabelKind(std::type_index type, MatchFn matches, SetTextFn setText) {
    for (LabelKind& kind : Kinds()) {
        if (kind.type == type) {
            kind.matches = std::move(matches);
            kind.setText = std::move(setText);
            return;
        }
    }
    Kinds().push_back({type, std::move(matches), std::move(setText)});
}

bool LocalizationExtention::IsLabel(const engine::Component& component) {
    return KindOf(component) != nullptr;
}

engine::Component* LocalizationExtention::FindLabel(const engine::GameObject& obj) {
    for (auto& c : obj.Components()) {
        if (c->IsAlive() && IsLabel(*c)) return c.get();
    }
    return nullptr;
}

void LocalizationExtention::SetTag(engine::Component& label, const std::string& tag) {
    if (auto* localized = label.gameObject().GetComponent<LocalizedText>()) localized->SetTag(tag);
}

void LocalizationExtention::SetTag(engine::GameObject& obj, const std::string& tag) {
    if (engine::Component* label = FindLabel(obj)) SetTag(*label, tag);
}

void LocalizationExtention::SetLocalizedTextByTag(engine::Component& label,
                                                  const std::string& tag) {
    SetText(label, LocalizationManager::Instance().GetTextByTag(tag));
}

void LocalizationExtention::SetLocalizedTextByTag(engine::GameObject& obj, const std::string& tag) {
    if (engine::Component* label = FindLabel(obj)) SetLocalizedTextByTag(*label, tag);
}

void LocalizationExtention::SetLocalizedTextByTag(
    engine::Component& label, const std::string& tag,
    const std::vector<SpecialTagReplacer>& specialTagsToReplace) {
    SetText(label, ReplaceSpecialTags(LocalizationManager::Instance().GetTextByTag(tag),
                                      specialTagsToReplace));
}

void LocalizationExtention::SetLocalizedTextByTag(
    engine::GameObject& obj, const std::string& tag,
    const std::vector<SpecialTagReplacer>& specialTagsToReplace) {
    if (engine::Component* label = FindLabel(obj))
        SetLocalizedTextByTag(*label, tag, specialTagsToReplace);
}

// A component of an unknown kind is left untouched and a warning names its type and object.
void LocalizationExtention::SetText(engine::Component& label, const std::string& text) {
    if (const LabelKind* kind = KindOf(label)) {
        kind->setText(label, text);
        return;
    }
    engine::Engine::Get().log().Write(
        engine::LogType::Warning, "LocalizationExtention: " + engine::ShortTypeName(typeid(label)) +
                                      " on '" + label.gameObject().Name() +
                                      "' is not a text label");
}

std::string LocalizationExtention::ReplaceSpecialTags(
    std::string text, const std::vector<SpecialTagReplacer>& specialTagsToReplace) {
    for (const SpecialTagReplacer& replacer : specialTagsToReplace) {
        // An empty placeholder matches everywhere and would never finish.
        if (replacer.specialTag.empty()) continue;
        std::size_t at = 0;
        while ((at = text.find(replacer.specialTag, at)) != std::string::npos) {
            text.replace(at, replacer.specialTag.size(), replacer.replaceValue);
            // Continuing after the inserted value keeps a value that contains its own placeholder
            // from being replaced forever: with "{x}" -> "{x}{x}", "a{x}b" matches at 1, becomes
            // "a{x}{x}b", and the search resumes at 7. A later replacer still sees the inserted
            // text.
            at += replacer.replaceValue.size();
        }
    }
    return text;
}
