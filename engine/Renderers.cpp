#include "engine/Renderers.h"

#include "engine/Engine.h"

namespace engine {

void LightningBolt::SetPoints(Vec2 start, Vec2 end) {
    _start = start;
    _end = end;
    _points.clear();
    _points.push_back(start);
    _points.push_back(end);
    if (start == end) return;
    Random& rnd = Engine::Get().random();
    const std::size_t finalSize = (std::size_t{1} << _generations) + 1;
    _points.reserve(finalSize);
    _nextPoints.reserve(finalSize);
    const float length = (end - start).Length();
    float offset = length * _chaos;
    for (int g = 0; g < _generations; ++g) {
        std::vector<Vec2>& next = _nextPoints;
        next.clear();
        for (std::size_t i = 0; i + 1 < _points.size(); ++i) {
            const Vec2 a = _points[i], b = _points[i + 1];
            const Vec2 d = b - a;
            const Vec2 normal = Vec2{-d.y, d.x}.Normalized();
            next.push_back(a);
            next.push_back((a + b) * 0.5f + normal * rnd.Range(-offset, offset));
        }
        next.push_back(_points.back());
        _points.swap(next);
        offset *= 0.5f;
    }
}

}  // namespace engine
