/*
 * Keeps one line of text per topic and shows the lines in a strip that sizes itself to them. Set
 * raises the version only on a real change, and LateUpdate calls Refresh when that version differs
 * from the one last shown.
 */
#include "framework/NoticeBoard.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/UI.h"

void NoticeBoard::Set(const std::string& topic, const std::string& text) {
    auto it =
        std::find_if(_lines.begin(), _lines.end(), [&](const auto& l) { return l.first == topic; });
    if (it == _lines.end()) {
        if (text.empty()) return;
        _lines.emplace_back(topic, text);
    } else if (text.empty()) {
        // A topic taken down loses its place; when set again it goes to the end.
        _lines.erase(it);
    } else if (it->second == text) {
        return;
    } else {
        it->second = text;
    }
    ++_version;
}

const std::string& NoticeBoard::Get(const std::string& topic) const {
    // A static empty text, because the result is a reference and must outlive the call.
    static const std::string none;
    for (const auto& [t, text] : _lines) {
        if (t == topic) return text;
    }
    return none;
}

std::string NoticeBoard::Text() const {
    std::string all;
    for (const auto& [topic, text] : _lines) all += (all.empty() ? "" : "\n") + text;
    return all;
}

void NoticeStrip::LateUpdate() {
    if (!NoticeBoard::HasInstance()) {
        if (_shown != 0 && panel) panel->SetActive(false);
        // 0 is also the version of a new, empty board, so only its first line triggers a refresh.
        _shown = 0;
        return;
    }
    if (NoticeBoard::Instance().Version() != _shown) Refresh();
}

void NoticeStrip::Refresh() {
    const NoticeBoard* board = NoticeBoard::HasInstance() ? &NoticeBoard::Instance() : nullptr;
    _shown = board ? board->Version() : 0;
    if (!panel || !text) return;
    const bool any = board && !board->Empty();
    panel->SetActive(any);
    if (!any) return;
    text->text = board->Text();
    auto* rt = panel->GetComponent<engine::RectTransform>();
    if (!rt) return;
    // A long line wraps: the strip grows by a row for each time it does.
    const float width = std::max(1.f, rt->sizeDelta.x - 48);
    float rows = 0;
    for (const auto& [topic, line] : board->Lines())
        rows += std::max(
            1.f, std::ceil(engine::MeasureText(line, text->fontSize, text->bold).x / width));
    rt->sizeDelta.y = rowHeight * rows + 24;
}

float NoticeStrip::Bottom() const {
    if (!panel || !panel->activeInHierarchy()) return 0;
    const auto* rt = panel->GetComponent<engine::RectTransform>();
    // Anchored and pivoted at the top edge, so its offset and height add up.
    return rt ? -rt->anchoredPosition.y + rt->sizeDelta.y : 0;
}
