#pragma once
#include "engine/Math.h"

namespace platform {

// The battle is laid out for portrait screens from 9:16 to 9:20 (width:height). Wider
// windows, up to a 16:9 landscape one, show more ground at the sides (the screens fit
// their canvases to the height there); only narrower or wider ones get bars.
constexpr float WidestAspect = 16.f / 9.f;
constexpr float NarrowestAspect = 9.f / 20.f;

// The game view inside a target of that many pixels: the whole target when its shape
// is in the range, else the largest centred rectangle of the nearest allowed shape,
// on whole pixels.
engine::Rect GameViewRect(int width, int height);

// A pointer position in window points to pixels of the game view. Points and pixels
// differ on high-density screens; positions outside the view fall outside 0..size.
engine::Vec2 WindowToView(engine::Vec2 point, engine::Vec2 pixelsPerPoint,
                          const engine::Rect& view);

// Parses "WxH" (e.g. "540x960"); false for anything else or a side outside 1..16384.
bool ParseWindowSize(const char* text, int& width, int& height);

}  // namespace platform
