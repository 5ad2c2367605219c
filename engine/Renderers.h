#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// Draws a named sprite centred on its object. Sprites are drawn procedurally by the
// renderer from their names; the name is the whole description of the picture.
class SpriteRenderer : public Component {
public:
    const std::string& Sprite() const { return _sprite; }
    void SetSprite(std::string name) { _sprite = std::move(name); }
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

}  // namespace engine
