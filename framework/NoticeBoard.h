#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "framework/Singleton.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

// Short lines the player must see for as long as they hold, such as a missing font
// or a save that is not being written. One line per topic; the strip at the top of
// every screen shows them all. Kept in English: a line about a missing font must
// not need that font.
class NoticeBoard : public Tessel::Singleton<NoticeBoard> {
public:
    // Puts up the line of `topic`, replacing its last one; an empty text takes it down.
    void Set(const std::string& topic, const std::string& text);
    const std::string& Get(const std::string& topic) const;
    // Every line in the order the topics first came up, one per row.
    std::string Text() const;
    bool Empty() const { return _lines.empty(); }
    const std::vector<std::pair<std::string, std::string>>& Lines() const { return _lines; }
    // Grows on every change, so that a view refreshes only when there is news.
    std::uint64_t Version() const { return _version; }

private:
    friend class Tessel::Singleton<NoticeBoard>;
    NoticeBoard() = default;
    std::vector<std::pair<std::string, std::string>> _lines;
    std::uint64_t _version = 0;
};

// The strip that shows the board, on the canvas of the objects that live through
// every scene. Hidden while the board is empty.
class NoticeStrip : public engine::Component {
public:
    engine::GameObject* panel = nullptr;
    engine::Text* text = nullptr;
    float rowHeight = 52;  // canvas units per line

    void Start() override { Refresh(); }
    void LateUpdate() override;
    // Canvas units from the top edge down to the strip's lower edge while it shows, 0
    // while it is hidden: what lies higher on the screen is under the strip.
    float Bottom() const;

private:
    void Refresh();
    std::uint64_t _shown = ~std::uint64_t{0};
};
