#pragma once

namespace engine {

// Something whose opacity can be read and set, such as a renderer or a UI group.
// Fade tweens drive it; one that is also an engine Object is tweened only while alive.
class IAlpha {
public:
    virtual ~IAlpha() = default;
    virtual float Alpha() const = 0;
    virtual void SetAlpha(float alpha) = 0;
};

}  // namespace engine
