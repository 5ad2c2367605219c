#pragma once

// Base of the game systems that the application root registers and keeps for the
// whole run.
class VeySystem {
public:
    virtual ~VeySystem() = default;
    virtual void Init() = 0;
    virtual void Destroy() = 0;
};
