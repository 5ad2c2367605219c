#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
class LineRenderer;
}

// Material of a drawn line: the owner's look, or the look of a drag that may not be laid.
enum class LineMaterialType : int { Invalid = 0, Player = 1, AI_A = 2, AI_B = 3, AI_C = 4 };

struct LineMaterialData {
    LineMaterialType type = LineMaterialType::Invalid;
    std::string material;
};

// The drawn segment of one line, and of the temporary drag line.
class LineRender : public engine::Component {
public:
    engine::LineRenderer* lineRenderer = nullptr;
    std::vector<LineMaterialData> lineMaterialDatas;
    bool recycled = false;  // a laid line's: put back in the line controller's spares when deleted

    // Texture repeats this many times per map unit, so the pattern keeps its size.
    static constexpr float TilingPerUnit = 5.f;

    void SetPositions(engine::Vec3 beginPoint, engine::Vec3 endPoint);
    void SetPositions(const std::vector<engine::Vec3>& points);
    void SetMaterial(LineMaterialType materialType);
    void SetColor(engine::Color v);
    void Clear();
    void Delete();

    void Awake() override;
};
