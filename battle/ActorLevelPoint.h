#pragma once
#include <vector>

#include "battle/ActorData.h"
#include "engine/Component.h"

namespace engine {
class GameObject;
class TextRenderer;
}  // namespace engine

// A building's power label and its slot markers (white: free or used slot, gray: used).
class ActorLevelPoint : public engine::Component {
public:
    engine::GameObject* levelPointTran = nullptr;
    engine::TextRenderer* textLevel = nullptr;
    engine::GameObject* pointObj = nullptr;
    std::vector<engine::GameObject*> pointWhites;
    std::vector<engine::GameObject*> pointGrays;
    std::vector<PointWithPosData> pointPosDatas;

    static constexpr engine::Color MaxColor{1.0f, 0.96f, 0.52f, 1.0f};

    void Refresh(const ActorData* actorData, int lineCount);
    // A short shake of the label and markers: a drag began here with no free line.
    void CueNoFreeLine();
    bool Cueing() const { return _cueLeft > 0; }
    static constexpr float CueSeconds = 0.4f;
    void Update() override;

private:
    // What the label and markers show. Buildings refresh them every frame; nothing else
    // touches them, so a refresh with the same inputs has nothing to change.
    struct Shown {
        const ActorData* data = nullptr;
        ActorType type{};
        int level = 0, levelMax = 0, lineCount = 0;
        bool operator==(const Shown&) const = default;
    };
    Shown _shown;
    float _cueLeft = 0;
};
