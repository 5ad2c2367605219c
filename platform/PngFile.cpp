/*
 * Converts between the engine's canvas and PNG files with SDL_image. Saving wraps the canvas bytes
 * in a surface and lets ReplaceFileAtomically choose the path to write to; loading brings the
 * decoded picture to one four-byte layout and copies it pixel by pixel into a new canvas.
 */
#include "platform/PngFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/FileIO.h"

namespace platform {

namespace fs = std::filesystem;

namespace {
void EnsurePngSupport() {
    // A local static is initialised once, even with several threads, so later calls cost next to
    // nothing.
    static const bool once = [] {
        IMG_Init(IMG_INIT_PNG);
        return true;
    }();
    (void)once;
}
}  // namespace

bool SavePng(const engine::PaintCanvas& canvas, const fs::path& file, std::string& error) {
    if (canvas.Empty()) {
        error = "nothing to write (the picture is empty)";
        return false;
    }
    EnsurePngSupport();
    std::vector<std::uint8_t> rgba = canvas.ToStraightRGBA();
    // The surface borrows these bytes without copying them, so rgba must outlive it. Rows are
    // packed: a width of 100 gives a pitch of 400 bytes.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), canvas.Width(), canvas.Height(), 32,
                                           canvas.Width() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = std::string("cannot make a surface: ") + SDL_GetError();
        return false;
    }
    std::string why;
    const bool written = engine::ReplaceFileAtomically(
        file,
        [surface](const fs::path& temporary, std::string& saveWhy) {
            if (IMG_SavePNG(surface, temporary.c_str()) == 0) return true;
            // SDL's message is taken at once, before a later SDL call can replace it.
            saveWhy = SDL_GetError();
            return false;
        },
        why);
    SDL_FreeSurface(surface);
    if (!written) error = "cannot write " + file.string() + ": " + why;
    return written;
}

std::optional<engine::PaintCanvas> LoadPng(const fs::path& file) {
    EnsurePngSupport();
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) return std::nullopt;
    // Palette, grey and 24-bit pictures all become R, G, B, A bytes here, which the loop below
    // relies on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return std::nullopt;
    engine::PaintCanvas canvas(rgba->w, rgba->h);
    auto pixels = canvas.Pixels();
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are stepped by pitch, as SDL may pad them, while the canvas is indexed without
        // gaps: at width 10, the pixel at x 3, y 2 goes to index 23.
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) +
                          static_cast<std::ptrdiff_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            const std::uint8_t* p = row + x * 4;
            const engine::Color c = engine::Color::RGBA8(p[0], p[1], p[2], p[3]);
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->w) +
                   static_cast<std::size_t>(x)] = engine::ToPixel(c);
        }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return canvas;
}

}  // namespace platform
