#pragma once
#include <array>
#include <string>

namespace Tessel {

// Numeric tags of the tagged log.
class LogTag {
public:
    static constexpr int RuntimeFlagInt = -1;
    static constexpr int None = 0, PvpEnter = 1, PvpRacing = 2, PvpEnd = 3, GamePlay = 4, Pve = 5,
                         BeforeLogin = 6, Character = 7, Vehicle = 8, Camera = 9, Map = 10,
                         Powerup = 11, Tutorial = 12, UI = 13, Http = 14, ButtonPath = 15,
                         Chat = 16, Waypoint = 17, HeadIcon = 18, Announcement = 19, ServerLog = 20,
                         LOD = 21, Audio = 22, Assets = 23, Other = 24, MapRace = 25,
                         Inventory = 26, Looting = 27, HoloCompound = 28, SDK = 29, HoloStar = 30;
    static constexpr int Count = 31;

    // The tag's name, or the empty text outside 0..30.
    static std::string GetTag(int tagInt);

private:
    static const std::array<const char*, Count>& _tagStrings();
};

class ICheckTagDelegate {
public:
    virtual ~ICheckTagDelegate() = default;
    virtual bool Check(int tagInt) = 0;
    virtual std::string GetTagFormatString(int tagInt, const std::string& value) = 0;
};

class DefaultCheckTagDelegate final : public ICheckTagDelegate {
public:
    bool Check(int) override { return true; }
    std::string GetTagFormatString(int tagInt, const std::string& value) override;
};

// Prints the tag's name and the frame number: handy when lines of many frames interleave.
class GizmoCheckTagDelegate final : public ICheckTagDelegate {
public:
    bool Check(int) override { return true; }
    std::string GetTagFormatString(int tagInt, const std::string& value) override;
};

}  // namespace Tessel
