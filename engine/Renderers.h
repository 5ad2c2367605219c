#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// Base of everything the scene renderer draws. Enabled renderers of active objects
// are listed in their world; they are drawn by sorting order, then creation order.
class Renderer : public Component {
public:
    Renderer();
    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order);
    // Creation order among renderers; ties in sorting order are drawn oldest first.
    std::uint64_t Serial() const { return _serial; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    explicit Renderer(int sortingOrder) : Renderer() { _sortingOrder = sortingOrder; }

private:
    void Unlist();
    int _sortingOrder = 0;
    std::uint64_t _serial;
    std::size_t _listIndex = SIZE_MAX;  // SIZE_MAX while not listed
};

// Draws a named sprite centred on its object. Sprites are drawn procedurally by the
// renderer from their names; the name is the whole description of the picture.
class SpriteRenderer : public Renderer {
public:
    const std::string& Sprite() const { return _sprite; }
    // Copies into the kept name: troops change pictures on every trip.
    void SetSprite(std::string_view name) { _sprite.assign(name); }
    // Room for names this long, so that later ones are copied without allocating.
    void ReserveSprite(std::size_t length) { _sprite.reserve(length); }
    Color color() const { return _color; }
    void SetColor(Color c) { _color = c; }
    // Size in map units at scale 1.
    Vec2 Size() const { return _size; }
    void SetSize(Vec2 s) { _size = s; }
    bool FlipX() const { return _flipX; }
    void SetFlipX(bool f) { _flipX = f; }
    // How often the picture repeats across the sprite's size.
    Vec2 Tiling() const { return _tiling; }
    void SetTiling(Vec2 t) { _tiling = t; }

private:
    std::string _sprite;
    Vec2 _tiling{1, 1};
    Color _color;
    Vec2 _size{1, 1};
    bool _flipX = false;
};

// A world-space text label. Text may carry <color=#RRGGBB>..</color> tags.
class TextRenderer : public Renderer {
public:
    TextRenderer() : Renderer(10) {}
    const std::string& Text() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    Color color() const { return _color; }
    void SetColor(Color c) { _color = c; }
    // Height of a line in map units.
    float FontSize() const { return _fontSize; }
    void SetFontSize(float s) { _fontSize = s; }
    bool Bold() const { return _bold; }
    void SetBold(bool b) { _bold = b; }

private:
    std::string _text;
    Color _color;
    float _fontSize = 0.3f;
    bool _bold = true;
};

// A polyline drawn with a width and a tiled material (by name). The texture scale
// repeats the material's pattern along the line.
class LineRenderer : public Renderer {
public:
    // Room for two ends: a segment set every frame allocates nothing.
    LineRenderer() : Renderer(1) { _positions.reserve(2); }
    const std::vector<Vec3>& Positions() const { return _positions; }
    void SetPositions(std::vector<Vec3> points) { _positions = std::move(points); }
    void SetPositions(Vec3 a, Vec3 b) {
        _positions.resize(2);
        _positions[0] = a;
        _positions[1] = b;
    }
    std::size_t PositionCount() const { return _positions.size(); }
    void Clear() { _positions.clear(); }
    float StartWidth() const { return _startWidth; }
    float EndWidth() const { return _endWidth; }
    void SetWidths(float start, float end) {
        _startWidth = start;
        _endWidth = end;
    }
    Color StartColor() const { return _startColor; }
    Color EndColor() const { return _endColor; }
    void SetColors(Color start, Color end) {
        _startColor = start;
        _endColor = end;
    }
    const std::string& Material() const { return _material; }
    void SetMaterial(std::string name) { _material = std::move(name); }
    Color MaterialColor() const { return _materialColor; }
    void SetMaterialColor(Color c) { _materialColor = c; }
    Vec2 TextureScale() const { return _textureScale; }
    void SetTextureScale(Vec2 s) { _textureScale = s; }

private:
    std::vector<Vec3> _positions;
    float _startWidth = 0.1f, _endWidth = 0.1f;
    Color _startColor, _endColor, _materialColor;
    std::string _material;
    Vec2 _textureScale{1, 1};
};

// Leaves a streak behind its moving object that narrows and fades: positions older
// than `Time` seconds of game time are dropped. Starts afresh whenever it is enabled.
class TrailRenderer : public Renderer {
public:
    struct Point {
        Vec2 position;
        double time;
    };
    TrailRenderer() : Renderer(29) {}
    float Time() const { return _time; }
    void SetTime(float seconds) { _time = seconds > 0 ? seconds : 0; }
    // Widths in map units at the head (newest point) and at the tail.
    float StartWidth() const { return _startWidth; }
    float EndWidth() const { return _endWidth; }
    void SetWidths(float head, float tail) {
        _startWidth = head;
        _endWidth = tail;
    }
    Color StartColor() const { return _startColor; }
    Color EndColor() const { return _endColor; }
    void SetColors(Color head, Color tail) {
        _startColor = head;
        _endColor = tail;
    }
    // Oldest first.
    const std::deque<Point>& Points() const { return _points; }
    void Clear() { _points.clear(); }

    void OnEnable() override;
    void LateUpdate() override;

private:
    float _time = 0.25f;
    float _startWidth = 0.12f, _endWidth = 0.f;
    Color _startColor{1, 1, 1, 1}, _endColor{1, 1, 1, 0};
    std::deque<Point> _points;
};

// A jagged lightning bolt between two points, made by splitting the segment and
// pushing each midpoint sideways by a shrinking random amount. Drawn while active.
class LightningBolt : public Renderer {
public:
    LightningBolt() : Renderer(19) { ReservePoints(); }
    Vec2 StartPoint() const { return _start; }
    Vec2 EndPoint() const { return _end; }
    // Builds a new jagged path with the engine's random generator.
    void SetPoints(Vec2 start, Vec2 end);
    // 2^generations segments.
    int Generations() const { return _generations; }
    void SetGenerations(int g) {
        _generations = g < 0 ? 0 : (g > 8 ? 8 : g);
        ReservePoints();
    }
    // Sideways push as a share of the segment length.
    float ChaosFactor() const { return _chaos; }
    void SetChaosFactor(float c) { _chaos = c; }
    const std::vector<Vec2>& Points() const { return _points; }
    Color BoltColor() const { return _color; }
    void SetBoltColor(Color c) { _color = c; }

private:
    // Room for every generation when the bolt is made, so that no strike allocates.
    void ReservePoints();

    Vec2 _start, _end;
    int _generations = 5;
    float _chaos = 0.18f;
    std::vector<Vec2> _points;
    std::vector<Vec2> _nextPoints;  // the next generation; kept so that a strike allocates nothing
    Color _color = Color::RGBA8(190, 225, 255);
};

}  // namespace engine
