/*
 * Keeps each world's renderer list current and computes the points of trails and bolts. Enabling a
 * renderer lists it, disabling or destroying it unlists it, and both raise the list's version, as
 * does a new sorting order on a listed one, so a sorted copy can be known as stale. A trail gains
 * and loses points in LateUpdate, while a bolt's path changes only in SetPoints.
 */
#include "engine/Renderers.h"

#include "engine/Engine.h"

namespace engine {

namespace {
std::uint64_t g_nextRendererSerial = 1;
}  // namespace

Renderer::Renderer() : _serial(g_nextRendererSerial++) {}

void Renderer::SetSortingOrder(int order) {
    if (order == _sortingOrder) return;
    _sortingOrder = order;
    if (_listIndex != SIZE_MAX) ++world().Renderers().version;
}

void Renderer::OnEnable() {
    if (_listIndex != SIZE_MAX) return;
    RendererList& list = world().Renderers();
    _listIndex = list.items.size();
    list.items.push_back(this);
    ++list.version;
}

void Renderer::OnDisable() {
    Unlist();
}

void Renderer::OnDestroy() {
    Unlist();
}

// Fills the gap with the last item, so removing B from [A, B, C] gives [A, C] in constant time;
// list order is therefore not creation order. A second call returns early, so disabling and then
// destroying is harmless.
void Renderer::Unlist() {
    if (_listIndex == SIZE_MAX) return;
    RendererList& list = world().Renderers();
    if (_listIndex < list.items.size() && list.items[_listIndex] == this) {
        Renderer* last = list.items.back();
        list.items[_listIndex] = last;
        last->_listIndex = _listIndex;
        list.items.pop_back();
    }
    _listIndex = SIZE_MAX;
    ++list.version;
}

void TrailRenderer::OnEnable() {
    Renderer::OnEnable();
    _points.clear();
}

void TrailRenderer::LateUpdate() {
    const double now = Engine::Get().time().time();
    const Vec2 here = transform().Position().xy();
    // A point per frame that moved; a resting pointer leaves no pile of points.
    if (_points.empty() || (_points.back().position - here).SqrLength() > 1e-6f) {
        _points.push_back({here, now});
    } else {
        // Keeps the head from expiring while the object rests, as the points behind it age out.
        _points.back().time = now;
    }
    while (!_points.empty() && now - _points.front().time > _time) _points.pop_front();
}

void LightningBolt::ReservePoints() {
    // The default 5 generations give 32 segments and so 33 points.
    const std::size_t finalSize = (std::size_t{1} << _generations) + 1;
    _points.reserve(finalSize);
    _nextPoints.reserve(finalSize);
}

void LightningBolt::SetPoints(Vec2 start, Vec2 end) {
    _start = start;
    _end = end;
    _points.clear();
    _points.push_back(start);
    _points.push_back(end);
    if (start == end) return;
    Random& rnd = Engine::Get().random();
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
        // The loop adds only each segment's start and midpoint, so the final end is still missing.
        next.push_back(_points.back());
        _points.swap(next);
        offset *= 0.5f;
    }
}

}  // namespace engine
