/*
 * Shows a long list through a few reused rows. Changes to the items go through UpdateUI, which
 * makes the rows that are needed, sizes the content for every item and has the window laid out
 * afresh. From then on LateUpdate turns the scroll offset into the index of the first item in the
 * window, and when that index changes Show hands the rows that fell out of the window to the items
 * that entered it. The row list and the list of shown indices run in parallel, so they must grow
 * together. Demo registers a row template and fills a list with sample entries.
 */
#include "widgets/RecycleScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/UIControls.h"
#include "engine/World.h"

namespace Veyloft::RecycleScroll {

namespace {
engine::RectTransform* RectOf(engine::Component* c) {
    return c ? c->gameObject().GetComponent<engine::RectTransform>() : nullptr;
}
}  // namespace

// The first row stands for all of them; with no row made yet the height is 0.
float RecycleScrollRect::RowHeight() const {
    const engine::RectTransform* r = _cells.empty() ? nullptr : RectOf(_cells.front());
    return r ? r->sizeDelta.y : 0.f;
}

void RecycleScrollRect::SetUIData(std::vector<CellDataPtr> datas) {
    // Nulls are dropped here and in AddUIData because the code that reads ids calls GetID on the
    // stored items without a null test.
    datas.erase(std::remove(datas.begin(), datas.end(), nullptr), datas.end());
    _datas = std::move(datas);
    UpdateUI();
}

void RecycleScrollRect::AddUIData(CellDataPtr data) {
    if (!data) return;
    _datas.push_back(std::move(data));
    UpdateUI();
}

void RecycleScrollRect::RemoveUIData(const RecycleCellData& data) {
    // The id is copied first because the argument may be one of the items about to be erased.
    // Every item with that id goes, not just the first.
    const int id = data.GetID();
    _datas.erase(std::remove_if(_datas.begin(), _datas.end(),
                                [id](const CellDataPtr& d) { return d->GetID() == id; }),
                 _datas.end());
    UpdateUI();
}

void RecycleScrollRect::CleanUIDatas() {
    _datas.clear();
    UpdateUI();
}

RecycleCell* RecycleScrollRect::TryGetCell(const RecycleCellData& data) const {
    for (std::size_t j = 0; j < _cells.size(); ++j) {
        // The index says which item the row shows; -1 marks a spare row and must not be used as an
        // index.
        const int i = _shown[j];
        if (i >= 0 && _datas[static_cast<std::size_t>(i)]->GetID() == data.GetID())
            return _cells[j];
    }
    return nullptr;
}

// Rows are only ever added here; surplus ones are kept and hidden by Show. Without a content to
// hold them nothing is laid out and an error is logged.
void RecycleScrollRect::UpdateUI() {
    engine::RectTransform* content = scroll ? scroll->content : nullptr;
    if (!content) {
        engine::Engine::Get().log().Write(engine::LogType::Error,
                                          "RecycleScrollRect UpdateUI ex: no content to lay out");
        return;
    }
    // The first row tells the height; the others follow as the view needs them.
    if (_cells.empty() && !_datas.empty()) {
        engine::GameObject* go =
            gameObject().world().Instantiate(CellPrefab, &content->gameObject());
        RecycleCell* cell = go ? go->GetComponent<RecycleCell>() : nullptr;
        if (!cell) {
            engine::Engine::Get().log().Write(
                engine::LogType::Error,
                "RecycleScrollRect UpdateUI ex: " + CellPrefab + " is no template of a row");
            return;
        }
        _cells.push_back(cell);
        _shown.push_back(-1);
    }
    const float row = RowHeight();
    const engine::RectTransform* view = scroll->viewport ? scroll->viewport : RectOf(scroll);
    const float viewHeight = view ? view->sizeDelta.y : 0.f;
    // A fixed count wins over a computed one, and a negative one counts as 0. Otherwise a view 400
    // high with rows of 100 asks for 400 / 100 + 2 = 6, the two extra covering rows cut off at the
    // edges. A row height of 0 would divide by zero, so it asks for one row.
    std::size_t want = NeedFixDisplayCount
                           ? static_cast<std::size_t>(std::max(0, FixDisplayContentCount))
                       : row > 0 ? static_cast<std::size_t>(viewHeight / row) + 2
                                 : 1;
    want = std::min(want, _datas.size());
    while (_cells.size() < want) {
        engine::GameObject* go =
            gameObject().world().Instantiate(CellPrefab, &content->gameObject());
        RecycleCell* cell = go ? go->GetComponent<RecycleCell>() : nullptr;
        if (!cell) break;
        _cells.push_back(cell);
        _shown.push_back(-1);
    }
    // With anchors and pivot at the top edge, the content grows downwards and its y offset is the
    // distance scrolled from the top, which LateUpdate relies on.
    content->anchorMin = {content->anchorMin.x, 1};
    content->anchorMax = {content->anchorMax.x, 1};
    content->pivot = {content->pivot.x, 1};
    // Each item counts with one spacing, the last included: ten rows of 100 with a spacing of 5
    // make 1050.
    content->sizeDelta.y = (row + CellSpacing) * static_cast<float>(_datas.size());
    std::fill(_shown.begin(), _shown.end(), -1);  // the items may all have changed
    _first = -1;
    // Show(0) fills the rows from the top, then LateUpdate moves the window to wherever the
    // content is scrolled now, or hides the rows when the list is empty.
    Show(0);
    LateUpdate();
}

// Shows the items from `first` on, one for each usable row. The caller keeps `first` low enough
// that the window ends within the items. With six rows, going from 0 to 1 leaves items 1 to 5
// where they are and gives the row of item 0 to item 6.
void RecycleScrollRect::Show(int first) {
    const std::size_t copies = std::min(_cells.size(), _datas.size());
    _first = first;
    // Rows whose item is still in view keep it; the others take the items coming in.
    std::vector<bool> taken(copies, false);
    std::vector<std::size_t> free;
    for (std::size_t j = 0; j < _cells.size(); ++j) {
        const int i = _shown[j];
        // Rows past the number of items count as free even if their old index is in range, so they
        // end up hidden.
        if (j < copies && i >= first && i < first + static_cast<int>(copies)) {
            taken[static_cast<std::size_t>(i - first)] = true;
        } else {
            free.push_back(j);
        }
    }
    const float row = RowHeight();
    std::size_t next = 0;
    for (std::size_t k = 0; k < copies; ++k) {
        // A place already taken is skipped, so no item is shown twice.
        if (taken[k] || next >= free.size()) continue;
        const std::size_t j = free[next++];
        const int i = first + static_cast<int>(k);
        _shown[j] = i;
        _cells[j]->SetData(_datas[static_cast<std::size_t>(i)]);
        if (engine::RectTransform* r = RectOf(_cells[j])) {
            r->anchorMin = {r->anchorMin.x, 1};
            r->anchorMax = {r->anchorMax.x, 1};
            // The position follows from the item's index alone, whichever row shows it. It marks
            // the row's middle: with a height of 100 and a spacing of 5, item 2 gets -(105 * 2) -
            // 50 = -260.
            r->anchoredPosition.y = -(row + CellSpacing) * static_cast<float>(i) - row / 2;
        }
    }
    for (std::size_t j = 0; j < _cells.size(); ++j) {
        if (j >= copies) _shown[j] = -1;
        engine::GameObject& go = _cells[j]->gameObject();
        const bool show = _shown[j] >= 0;
        // Only a real change is passed on, so rows that stay visible are not switched again.
        if (go.activeSelf() != show) go.SetActive(show);
    }
}

void RecycleScrollRect::LateUpdate() {
    engine::RectTransform* content = scroll ? scroll->content : nullptr;
    if (!content || _datas.empty()) {
        for (RecycleCell* c : _cells)
            if (c->gameObject().activeSelf()) c->gameObject().SetActive(false);
        return;
    }
    const float step = RowHeight() + CellSpacing;
    const int copies = static_cast<int>(std::min(_cells.size(), _datas.size()));
    // The highest start that still fills every row: ten items and six rows give 4.
    const int last = std::max(0, static_cast<int>(_datas.size()) - copies);
    // At a step of 105 an offset of 250 gives item 2. Offsets past either end are clamped, so
    // pulling the content beyond its edge never asks for missing items.
    const int first =
        step > 0 ? std::clamp(static_cast<int>(content->anchoredPosition.y / step), 0, last) : 0;
    if (first != _first) Show(first);
}

void SampleEntry::SetData(const CellDataPtr& data) {
    // The base keeps the item for Data(). An item of another type leaves the label's text as it
    // was.
    RecycleCell::SetData(data);
    if (const auto* entry = dynamic_cast<const SampleEntryData*>(data.get()); entry && label)
        label->text = entry->text;
}

void Demo::Start() {
    if (!list) return;
    engine::World& world = gameObject().world();
    // The template belongs to the world, so a second Demo in it finds the name already registered.
    if (!world.HasTemplate(EntryTemplate))
        world.RegisterTemplate(EntryTemplate, [](engine::GameObject& root) {
            root.AddComponent<engine::RectTransform>()->sizeDelta = {600, 100};
            auto* entry = root.AddComponent<SampleEntry>();
            engine::GameObject* text = engine::CreateUIObject(root.world(), "Label", &root);
            text->GetComponent<engine::RectTransform>()->SetStretch();
            entry->label = text->AddComponent<engine::Text>();
        });
    // A template chosen beforehand is kept.
    if (list->CellPrefab.empty()) list->CellPrefab = EntryTemplate;
    std::vector<CellDataPtr> entries;
    for (int i = 0; i < RowCount; ++i)
        entries.push_back(std::make_shared<SampleEntryData>(i, "Entry " + std::to_string(i)));
    list->SetUIData(std::move(entries));
}

}  // namespace Veyloft::RecycleScroll
