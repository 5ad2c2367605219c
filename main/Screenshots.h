#pragma once
#include <string>
#include <vector>

#include "main/GameOptions.h"

namespace engine {
class PaintCanvas;
class SpriteArt;
class TextRasterizer;
}  // namespace engine

// The frames a run was asked to save, by battle time. A frame is due once the
// battle clock reaches its time; each is written once.
class ScreenshotPlan {
public:
    explicit ScreenshotPlan(std::vector<ScreenshotRequest> requests);
    bool Empty() const { return _shots.empty(); }
    bool Due(double battleSeconds) const;
    // Writes the frame to every shot due by now. False (with `error`) if a file
    // could not be written; the other shots are still tried.
    bool Save(double battleSeconds, const engine::PaintCanvas& frame, std::string& error);
    // Shots whose time never came.
    std::vector<ScreenshotRequest> Missed() const;

private:
    struct Shot {
        ScreenshotRequest request;
        bool taken = false;
    };
    std::vector<Shot> _shots;
};

// Every sprite and line material of the art on one labelled sheet.
bool WriteArtSheet(const engine::SpriteArt& art, engine::TextRasterizer* text,
                   const std::string& file, const std::vector<std::string>& sprites,
                   const std::vector<std::string>& materials, std::string& error);
