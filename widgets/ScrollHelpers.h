#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/UIControls.h"

// A scroll view that tells how a drag ended: which way, whether it went more than half
// the view's width and whether it was a flick (50 units or more within a tenth of a
// second). It scrolls only while its horizontal position is within 0 to 1.
class AssitanceScrollRect : public engine::ScrollRect {
public:
    static constexpr float FastDistance = 50;
    static constexpr float FastSeconds = 0.1f;

    engine::Event<> OnTouch;
    // isSlideLeft, isDragLong, isFast
    engine::Event<bool, bool, bool> OnSlideEnd;
    bool Dragging() const { return _dragging; }

    void OnBeginDrag(const engine::PointerEventData& data) override;
    void OnDrag(const engine::PointerEventData& data) override;
    void OnEndDrag(const engine::PointerEventData& data) override;

    // How a drag of `dx` canvas units held for `seconds` reads on a view `viewWidth` wide.
    struct Slide {
        bool left, longDrag, fast;
    };
    static Slide Read(float dx, float seconds, float viewWidth);

private:
    float CanvasX(const engine::PointerEventData& data) const;
    float _beginX = 0;
    double _beginAt = 0;
    bool _dragging = false;
};

// A scroll view inside another: a drag that starts along its own way scrolls it, any
// other drag goes whole to the view around it (a vertical list inside a horizontal
// pager lets sideways swipes turn the pages).
class SayChildScrollRect : public engine::ScrollRect {
public:
    engine::ScrollRect* parentScroll = nullptr;
    bool HandingOn() const { return _toParent; }

    void OnBeginDrag(const engine::PointerEventData& data) override;
    void OnDrag(const engine::PointerEventData& data) override;
    void OnEndDrag(const engine::PointerEventData& data) override;

private:
    bool _toParent = false;
};

// One page of a pager; told when it becomes the shown one.
class Page : public engine::Component {
public:
    virtual void Activate() {}
};

// A horizontal pager over an AssitanceScrollRect: a flick, or a slow drag past half a
// page, turns one page that way unless the end is shown. Between drags the content
// eases to the page at `sliderSpeed` times the frame time (at most the whole way).
class ContentSlideRegulator : public engine::Component {
public:
    AssitanceScrollRect* scroll = nullptr;
    std::vector<Page*> pages;
    float pageWidth = 1080;
    float sliderSpeed = 10;
    int index = 2;  // the middle of five pages
    engine::Event<int> OnPageChange;

    void Turn(bool left, bool longDrag, bool fast);
    // On a canvas matched to the height: each page one screen wide in canvas units, side
    // by side around the middle one, the content as wide as all of them.
    void LayOutPages();
    // Where the content rests for the page shown.
    float RestingX() const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    engine::EventId _slide = 0;
};
