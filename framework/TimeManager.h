#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "framework/ComponentSingleton.h"

namespace Veyloft::Time {

// A persisted countdown in whole seconds. Its start and length are stored under its
// id, so it carries on across runs; the time left is worked out from those two.
class TimeItem {
public:
    // A new countdown of `maxTime` seconds from now; saved and registered with TimeManager.
    static std::shared_ptr<TimeItem> Create(const std::string& id, int maxTime);
    // The countdown saved under `id`, or null when none was saved. Registered only while
    // time remains, so one that ran out meanwhile never raises OnExpire.
    static std::shared_ptr<TimeItem> Create(const std::string& id);

    // Raised once, by TimeManager, when the countdown reaches 0.
    engine::Event<> OnExpire;
    int MaxTime = 0;
    int RemainTime = 0;
    int StartDate = 0;  // timestamp

    const std::string& ID() const { return _id; }
    void SetID(std::string id) { _id = std::move(id); }

    bool IsExpire() const { return RemainTime <= 0; }
    // In memory only: the stored start and length are left as they are.
    void AddRemainTime(int value) { RemainTime += value; }
    void SaveState();
    void ReadState();

private:
    std::string _id;
};

// Counts every registered countdown down once per second of game time and drops the
// ones that ran out.
class TimeManager : public Tessel::ComponentSingleton<TimeManager> {
public:
    void Add(std::shared_ptr<TimeItem> item);
    void Update() override;

    const std::vector<std::shared_ptr<TimeItem>>& Items() const { return _items; }

private:
    std::vector<std::shared_ptr<TimeItem>> _items;
    float _tick = 0;
};

}  // namespace Veyloft::Time
