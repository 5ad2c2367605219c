#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// Draws a named sprite centred on its object. Sprites are drawn procedurally by the
// renderer from their names; the name is the whole description of the picture.
class SpriteRenderer : public Component {
public:
    const std::string& Sprite() const { return _sprite; }
    // Copies into the kept name: troops change pictures on every trip.
    void SetSprite(std::string_view name) { _sprite.assign(name); }
    Color color() const { return _color; }
    void SetColor(Color c) { _color = c; }
    // Size in map units at scale 1.
    Vec2 Size() const { return _size; }
    void SetSize(Vec2 s) { _size = s; }
    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }
    bool FlipX() const { return _flipX; }
    void SetFlipX(bool f) { _flipX = f; }

private:
    std::string _sprite;
    Color _color;
    Vec2 _size{1, 1};
    int _sortingOrder = 0;
    bool _flipX = false;
};

// A world-space text label. Text may carry <color=#RRGGBB>..</color> tags.
class TextRenderer : public Component {
public:
    const std::string& Text() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    Color color() const { return _color; }
    void SetColor(Color c) { _color = c; }
    // Height of a line in map units.
    float FontSize() const { return _fontSize; }
    void SetFontSize(float s) { _fontSize = s; }
    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }
    bool Bold() const { return _bold; }
    void SetBold(bool b) { _bold = b; }

private:
    std::string _text;
    Color _color;
    float _fontSize = 0.3f;
    int _sortingOrder = 10;
    bool _bold = true;
};

// A polyline drawn with a width and a tiled material (by name). The texture scale
// repeats the material's pattern along the line.
class LineRenderer : public Component {
public:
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
    void SetWidths(float start, float end) { _startWidth = start; _endWidth = end; }
    Color StartColor() const { return _startColor; }
    Color EndColor() const { return _endColor; }
    void SetColors(Color start, Color end) { _startColor = start; _endColor = end; }
    const std::string& Material() const { return _material; }
    void SetMaterial(std::string name) { _material = std::move(name); }
    Color MaterialColor() const { return _materialColor; }
    void SetMaterialColor(Color c) { _materialColor = c; }
    Vec2 TextureScale() const { return _textureScale; }
    void SetTextureScale(Vec2 s) { _textureScale = s; }
    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }

private:
    std::vector<Vec3> _positions;
    float _startWidth = 0.1f, _endWidth = 0.1f;
    Color _startColor, _endColor, _materialColor;
    std::string _material;
    Vec2 _textureScale{1, 1};
    int _sortingOrder = 1;
};

// A jagged lightning bolt between two points, made by splitting the segment and
// pushing each midpoint sideways by a shrinking random amount. Drawn while active.
class LightningBolt : public Component {
public:
    Vec2 StartPoint() const { return _start; }
    Vec2 EndPoint() const { return _end; }
    // Builds a new jagged path with the engine's random generator.
    void SetPoints(Vec2 start, Vec2 end);
    // 2^generations segments.
    int Generations() const { return _generations; }
    void SetGenerations(int g) { _generations = g < 0 ? 0 : (g > 8 ? 8 : g); }
    // Sideways push as a share of the segment length.
    float ChaosFactor() const { return _chaos; }
    void SetChaosFactor(float c) { _chaos = c; }
    const std::vector<Vec2>& Points() const { return _points; }
    Color BoltColor() const { return _color; }
    void SetBoltColor(Color c) { _color = c; }

private:
    Vec2 _start, _end;
    int _generations = 5;
    float _chaos = 0.18f;
    std::vector<Vec2> _points;
    std::vector<Vec2> _nextPoints;  // the next generation; kept so that a strike allocates nothing
    Color _color = Color::RGBA8(190, 225, 255);
};

}  // namespace engine
