/*
 * Keeps countdowns as a stored start timestamp and length, and counts the live ones down in
 * memory. A created or loaded item goes to the manager, whose frame update takes off whole
 * seconds, raises the expiry event at 0 and then drops the item. The running count is not written
 * back.
 */
#include "framework/TimeManager.h"

#include <algorithm>
#include <limits>

#include "framework/DataFormater.h"
#include "framework/Log.h"
#include "framework/Storage.h"

namespace Veyloft::Time {

namespace {
std::string HaveDataKey(const std::string& id) {
    return id + "_haveData";
}
std::string StartDateKey(const std::string& id) {
    return id + "_StartDate";
}
std::string MaxTimeKey(const std::string& id) {
    return id + "_MaxTime";
}

void Register(const std::shared_ptr<TimeItem>& item) {
    if (auto* manager = TimeManager::Instance()) manager->Add(item);
}
}  // namespace

std::shared_ptr<TimeItem> TimeItem::Create(const std::string& id, int maxTime) {
    auto item = std::make_shared<TimeItem>();
    item->SetID(id);
    item->MaxTime = maxTime;
    item->RemainTime = maxTime;
    item->StartDate = DataFormater::NowTimeStamp();
    item->SaveState();
    Register(item);
    return item;
}

std::shared_ptr<TimeItem> TimeItem::Create(const std::string& id) {
    if (!Storage::Instance().GetBool(HaveDataKey(id), false)) return nullptr;
    auto item = std::make_shared<TimeItem>();
    item->SetID(id);
    item->ReadState();
    if (item->RemainTime > 0) Register(item);
    return item;
}

void TimeItem::SaveState() {
    auto& s = Storage::Instance();
    s.SetBool(HaveDataKey(_id), true);
    s.SetInt(StartDateKey(_id), StartDate);
    s.SetInt(MaxTimeKey(_id), MaxTime);
}

void TimeItem::ReadState() {
    auto& s = Storage::Instance();
    MaxTime = s.GetInt(MaxTimeKey(_id), 0);
    StartDate = s.GetInt(StartDateKey(_id), 0);
    // In 64 bits: a corrupt start or length must not wrap around into a countdown.
    const long long remain =
        static_cast<long long>(MaxTime) + StartDate - DataFormater::NowTimeStamp();
    // A length of 60 started at 1000 and read at 1045 leaves 15; read at 1100 it gives -40, held
    // at 0.
    RemainTime =
        static_cast<int>(std::clamp<long long>(remain, 0, std::numeric_limits<int>::max()));
}

void TimeManager::Add(std::shared_ptr<TimeItem> item) {
    if (!item) return;
    // Compared by pointer, not by id: the same item listed twice would lose two seconds in each
    // pass.
    if (std::find(_items.begin(), _items.end(), item) != _items.end()) {
        Tessel::Log::Warning("TimeManager.Add: the countdown '" + item->ID() +
                             "' is already counting");
        return;
    }
    _items.push_back(std::move(item));
}

void TimeManager::Update() {
    _tick += engine::Engine::Get().time().deltaTime();
    if (_tick < 1.f) return;
    _tick = 0;
    // By index: an expiry handler may add countdowns.
    for (std::size_t i = 0; i < _items.size(); ++i) {
        // Refers to the item itself, not to the vector's slot, so it still holds when a handler's
        // Add makes the vector reallocate.
        TimeItem& item = *_items[i];
        if (item.RemainTime <= 0) continue;
        --item.RemainTime;
        if (item.RemainTime <= 0) item.OnExpire.Invoke();
    }
    // Backwards, so an erase shifts only slots already checked. An item whose handler gave it more
    // time is above 0 again and stays.
    for (std::size_t i = _items.size(); i-- > 0;) {
        if (_items[i]->RemainTime <= 0)
            _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

}  // namespace Veyloft::Time
