/*
 * Tracks which frames a run was asked to save against the battle clock, and separately paints a
 * contact sheet of the art. Due only asks, Save writes the frames that are due and marks them, and
 * Missed reports what is still unmarked, so all three hang on the one `taken` flag. WriteArtSheet
 * shares no state with the plan: it lays the sprites out in a grid, puts one strip per material
 * below, and ends in the same PNG writer.
 */
#include "main/Screenshots.h"

#include <algorithm>
#include <cmath>

#include "engine/PaintCanvas.h"
#include "engine/Path.h"
#include "engine/Renderer.h"
#include "platform/PngFile.h"
#include "scenes/BattleArt.h"

ScreenshotPlan::ScreenshotPlan(std::vector<ScreenshotRequest> requests) {
    for (auto& r : requests) _shots.push_back({std::move(r), false});
}

bool ScreenshotPlan::Due(double battleSeconds) const {
    return std::any_of(_shots.begin(), _shots.end(), [&](const Shot& s) {
        // The 1e-9 forgives rounding: a clock at 2.9999999999 meets a request for 3. Save has to
        // use the same test, or a frame reported as due would not be written.
        return !s.taken && battleSeconds + 1e-9 >= s.request.at;
    });
}

bool ScreenshotPlan::Save(double battleSeconds, const engine::PaintCanvas& frame,
                          std::string& error) {
    bool ok = true;
    for (Shot& s : _shots) {
        if (s.taken || battleSeconds + 1e-9 < s.request.at) continue;
        // Marked before the write, so a file that fails is not tried again on every later frame
        // and does not turn up in Missed.
        s.taken = true;
        std::string why;
        if (!platform::SavePng(frame, s.request.file, why)) {
            // With several failures the last one's text survives.
            error = why;
            ok = false;
        }
    }
    return ok;
}

std::vector<ScreenshotRequest> ScreenshotPlan::Missed() const {
    std::vector<ScreenshotRequest> out;
    for (const Shot& s : _shots) {
        if (!s.taken) out.push_back(s.request);
    }
    return out;
}

namespace {

// Width:height of the sprites that are not square.
engine::Vec2 SheetShape(const std::string& name) {
    const float aspect = BattleArt::Aspect(name);
    // The longer side becomes 1: aspect 2 gives {1, 0.5}, aspect 0.5 gives {0.5, 1}.
    return aspect >= 1 ? engine::Vec2{1, 1 / aspect} : engine::Vec2{aspect, 1};
}

void Label(engine::PaintCanvas& sheet, engine::TextRasterizer* text, const std::string& label,
           float cx, float cy) {
    if (!text) return;
    engine::BitmapPtr img = text->Render({{label, {0.92f, 0.95f, 0.9f, 1}}}, 11, false);
    if (!img) return;
    engine::ImageDraw d;
    d.centre = {cx, cy};
    d.size = {static_cast<float>(img->Width()), static_cast<float>(img->Height())};
    sheet.DrawImage(img->Pixels(), d,
                    {0, 0, static_cast<float>(sheet.Width()), static_cast<float>(sheet.Height())});
}

}  // namespace

bool WriteArtSheet(const engine::SpriteArt& art, engine::TextRasterizer* text,
                   const std::string& file, const std::vector<std::string>& sprites,
                   const std::vector<std::string>& materials, std::string& error) {
    constexpr int Cell = 150, Pic = 112, Columns = 10;
    // Rounds up: 21 sprites give (21 + 9) / 10 = 3 rows.
    const int spriteRows = static_cast<int>((sprites.size() + Columns - 1) / Columns);
    const int materialRows = static_cast<int>(materials.size());
    engine::PaintCanvas sheet(Cell * Columns, Cell * spriteRows + 60 * materialRows + 20);
    sheet.Clear(engine::Color::RGBA8(58, 104, 54));
    const engine::Rect all{0, 0, static_cast<float>(sheet.Width()),
                           static_cast<float>(sheet.Height())};
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        const float cx = static_cast<float>(static_cast<int>(i) % Columns * Cell + Cell / 2);
        // Sprite 12 is in column 2, row 1: cx = 300 + 75 = 375, cy = 150 + 56 + 6 = 212. Its name
        // at cy + 70 = 282 still falls inside the cell, which ends at 300.
        const float cy = static_cast<float>(static_cast<int>(i) / Columns * Cell + Pic / 2 + 6);
        const engine::Vec2 shape = SheetShape(sprites[i]);
        const float k = static_cast<float>(Pic) / std::max(shape.x, shape.y);
        engine::PaintCanvas pic(static_cast<int>(std::lround(shape.x * k)),
                                static_cast<int>(std::lround(shape.y * k)));
        if (!art.PaintSprite(sprites[i], pic)) {
            // A fresh canvas, so nothing from the failed attempt stays under the placeholder.
            pic = engine::PaintCanvas(pic.Width(), pic.Height());
            engine::SceneRenderer::PaintPlaceholder(pic);
        }
        engine::ImageDraw d;
        d.centre = {cx, cy};
        d.size = {static_cast<float>(pic.Width()), static_cast<float>(pic.Height())};
        sheet.DrawImage(pic, d, all);
        Label(sheet, text, sprites[i], cx, cy + Pic / 2.f + 14);
    }
    for (std::size_t m = 0; m < materials.size(); ++m) {
        const float y = static_cast<float>(spriteRows * Cell + 10 + static_cast<int>(m) * 60);
        engine::PaintCanvas tile(36, 36);
        // A material that cannot be painted leaves its strip blank; the others keep their places,
        // since y comes from the index.
        if (!art.PaintMaterial(materials[m], tile)) continue;
        for (int t = 0; t < 14; ++t) {
            engine::ImageDraw d;
            // Fourteen tiles edge to edge, from x = 40 to 544, show how the material repeats.
            d.centre = {40.f + 18.f + static_cast<float>(t * 36), y + 18};
            d.size = {36, 36};
            sheet.DrawImage(tile, d, all);
        }
        Label(sheet, text, materials[m], 40.f + 14 * 36 + 90, y + 18);
    }
    return platform::SavePng(sheet, file, error);
}
