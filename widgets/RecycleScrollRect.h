#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"

namespace engine {
class RectTransform;
class ScrollRect;
class Text;
}  // namespace engine

namespace Veyloft::RecycleScroll {

// One item of a recycled list; items are told apart by their id.
class RecycleCellData {
public:
    virtual ~RecycleCellData() = default;
    virtual int GetID() const = 0;
};
using CellDataPtr = std::shared_ptr<RecycleCellData>;

// A row of the list, given whichever item it shows now.
class RecycleCell : public engine::Component {
public:
    virtual void SetData(const CellDataPtr& data) { _data = data; }
    const CellDataPtr& Data() const { return _data; }

private:
    CellDataPtr _data;
};

// A vertical list that keeps only a few rows, copies of the `CellPrefab` template, and
// moves the ones that scroll out at one end to the other end with the items coming in.
class RecycleScrollRect : public engine::Component {
public:
    engine::ScrollRect* scroll = nullptr;  // its content holds the rows
    std::string CellPrefab;                // a template whose root has a RecycleCell
    float CellSpacing = 5;
    bool NeedFixDisplayCount = false;
    int FixDisplayContentCount = 0;

    void SetUIData(std::vector<CellDataPtr> datas);
    void AddUIData(CellDataPtr data);
    void RemoveUIData(const RecycleCellData& data);
    void CleanUIDatas();
    bool HasUIDatas() const { return !_datas.empty(); }
    // The row showing an item of the same id, if one does.
    RecycleCell* TryGetCell(const RecycleCellData& data) const;
    int FirstVisible() const { return _first; }
    std::size_t RowCopies() const { return _cells.size(); }

    void LateUpdate() override;

private:
    void UpdateUI();
    void Show(int first);
    float RowHeight() const;
    std::vector<CellDataPtr> _datas;
    std::vector<RecycleCell*> _cells;
    std::vector<int> _shown;  // the item index each row shows, -1 for none
    int _first = 0;
};

// The sample: ten rows of numbered entries.
class SampleEntryData : public RecycleCellData {
public:
    SampleEntryData(int id, std::string shown) : text(std::move(shown)), _id(id) {}
    int GetID() const override { return _id; }
    std::string text;

private:
    int _id;
};

class SampleEntry : public RecycleCell {
public:
    engine::Text* label = nullptr;
    void SetData(const CellDataPtr& data) override;
};

class Demo : public engine::Component {
public:
    static constexpr int RowCount = 10;
    static constexpr const char* EntryTemplate = "RecycleScroll/SampleEntry";
    RecycleScrollRect* list = nullptr;
    void Start() override;
};

}  // namespace Veyloft::RecycleScroll
