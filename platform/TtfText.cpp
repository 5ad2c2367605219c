/*
 * Finds a font file and turns runs of coloured UTF-8 text into outlined bitmaps through SDL2_ttf.
 * ResolveFont settles on a file, Open checks and measures it, and the resulting object opens sized
 * fonts on demand into its cache. Measuring and drawing take the same path: a fallback face is
 * considered first, then the line height becomes a point size, then the cache supplies the font.
 * Changing the face empties that cache, since its keys don't name the file.
 */
#include "platform/TtfText.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

bool IsFile(const fs::path& p) {
    std::error_code ec;
    return !p.empty() && fs::is_regular_file(p, ec);
}

// For "/usr/bin:/bin" the first piece runs from 0 to 8 and the next starts at 9. With no colon
// left, `end` is the string's size, so the following start lies past it and the loop ends.
bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string all(path);
    std::size_t start = 0;
    while (start <= all.size()) {
        const std::size_t end = std::min(all.find(':', start), all.size());
        if (end > start && IsFile(fs::path(all.substr(start, end - start)) / program)) return true;
        start = end + 1;
    }
    return false;
}

// The -f format prints the bare path with no newline, so the output can be tested as a file name
// as it stands. fontconfig answers with its nearest match, which may be of another family.
std::optional<fs::path> AskFontconfig() {
    if (!OnPath("fc-match")) return std::nullopt;
    FILE* p = popen("fc-match -f '%{file}' 'DejaVu Sans:style=Book' 2>/dev/null", "r");
    if (!p) return std::nullopt;
    char buf[1024];
    std::string out;
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
    if (IsFile(out)) return fs::path(out);
    return std::nullopt;
}

// Glyph pixels (straight ARGB from SDL2_ttf) over the canvas at (ox, oy).
void BlitGlyphs(SDL_Surface* s, engine::PaintCanvas& canvas, int ox, int oy, engine::Color color) {
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return;
    SDL_LockSurface(argb);
    auto pixels = canvas.Pixels();
    for (int y = 0; y < argb->h; ++y) {
        const int cy = oy + y;
        if (cy < 0 || cy >= canvas.Height()) continue;
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                   static_cast<std::ptrdiff_t>(y) * argb->pitch);
        for (int x = 0; x < argb->w; ++x) {
            const int cx = ox + x;
            if (cx < 0 || cx >= canvas.Width()) continue;
            // Only the glyph's alpha counts; the colour comes from `color`, so white surfaces
            // serve for any text. With alpha 128 and color.a 0.5, `a` is about 0.25: a destination
            // of 100 under a source of 1.0 becomes about 64 + 75 + 0.5, stored as 139.
            const float coverage = static_cast<float>(row[x] >> 24) / 255.f;
            const float a = coverage * color.a;
            if (a <= 0) continue;
            engine::Pixel& d =
                pixels[static_cast<std::size_t>(cy) * static_cast<std::size_t>(canvas.Width()) +
                       static_cast<std::size_t>(cx)];
            const float inv = 1 - a;
            auto mix = [&](std::uint8_t dst, float src) {
                return static_cast<std::uint8_t>(
                    std::clamp(src * a * 255.f + static_cast<float>(dst) * inv + 0.5f, 0.f, 255.f));
            };
            d = {mix(d.r, color.r), mix(d.g, color.g), mix(d.b, color.b), mix(d.a, 1.f)};
        }
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
}

}  // namespace

// A bad flag file ends the search at once, while a bad stored file only sets `warning` and goes
// on. Both strings can come back set: a lost stored font with no default to replace it gives a
// warning and an error.
std::optional<fs::path> ResolveFont(const std::string& flagFile, const std::string& storedFile,
                                    std::string& error, std::string& warning,
                                    const FontSearch& search) {
    if (!flagFile.empty()) {
        if (IsFile(flagFile)) return fs::path(flagFile);
        error = "the font file '" + flagFile +
                "' does not exist; choose another with --font FILE, or leave --font out "
                "to use DejaVu Sans (Debian package " +
                DefaultFontPackage + ")";
        return std::nullopt;
    }
    if (!storedFile.empty()) {
        if (IsFile(storedFile)) return fs::path(storedFile);
        warning = "the chosen font '" + storedFile + "' is gone; using DejaVu Sans instead";
    }
    for (const fs::path& c : search.candidates) {
        if (IsFile(c)) return c;
    }
    if (search.askFontconfig) {
        if (auto found = AskFontconfig()) return found;
    }
    error = "no font found: install the Debian package " + std::string(DefaultFontPackage) +
            " (DejaVu Sans), or choose a font file with --font FILE";
    return std::nullopt;
}

// The trial opening proves the file readable and gives the ratio of pixels to points. If the
// 100-point font is 117 pixels high, the ratio is 1.17, and a 40-pixel line later asks for 40 /
// 1.17, rounded to 34 points.
std::unique_ptr<TtfTextRasterizer> TtfTextRasterizer::Open(const fs::path& file,
                                                           std::string& error) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        error = std::string("cannot start SDL2_ttf: ") + TTF_GetError();
        return nullptr;
    }
    TTF_Font* probe = TTF_OpenFont(file.c_str(), 100);
    if (!probe) {
        error = "'" + file.string() + "' is not a font SDL2_ttf can read (" + TTF_GetError() + ")";
        return nullptr;
    }
    // The floor of 1 keeps the ratio above zero, as later code divides by it.
    const float heightPerPoint = static_cast<float>(std::max(TTF_FontHeight(probe), 1)) / 100.f;
    TTF_CloseFont(probe);
    // DejaVu and most families keep their bold face beside the regular one.
    fs::path bold;
    const std::string stem = file.stem().string();
    std::vector<std::string> names;
    for (const char* suffix : {"-Bold", "Bold", "-bold"}) names.push_back(stem + suffix);
    if (stem.ends_with("-Regular"))
        names.push_back(stem.substr(0, stem.size() - 8) + "-Bold");  // Noto's naming
    // The first name that exists wins. If none does, `bold` stays empty and Font() thickens the
    // regular face instead.
    for (const std::string& n : names) {
        fs::path candidate = file.parent_path() / (n + file.extension().string());
        if (IsFile(candidate)) {
            bold = candidate;
            break;
        }
    }
    return std::unique_ptr<TtfTextRasterizer>(new TtfTextRasterizer(file, bold, heightPerPoint));
}

// Members are set in the order the class declares them, so the current paths are copied before the
// default ones take the arguments by move. Declaring the defaults first would leave the copies
// reading moved-from paths.
TtfTextRasterizer::TtfTextRasterizer(fs::path regular, fs::path boldFile, float heightPerPoint)
    : _regular(regular),
      _bold(boldFile),
      _heightPerPoint(heightPerPoint),
      _defaultRegular(std::move(regular)),
      _defaultBold(std::move(boldFile)),
      _defaultHeightPerPoint(heightPerPoint) {}

TtfTextRasterizer::~TtfTextRasterizer() {
    for (auto& [key, font] : _fonts) {
        if (font) TTF_CloseFont(font);
    }
    _fonts.clear();
}

// Entries made from the old file must go, or Font() would hand them out for the new one. Pointers
// got from Font() earlier are dead after this call. The new _faceKey lets a caller see that the
// face changed.
void TtfTextRasterizer::SetFiles(fs::path regular, fs::path boldFile, float heightPerPoint) {
    for (auto& [key, font] : _fonts) {
        if (font) TTF_CloseFont(font);
    }
    _fonts.clear();
    _regular = std::move(regular);
    _bold = std::move(boldFile);
    _heightPerPoint = heightPerPoint;
    ++_faceKey;
}

const char* FontPackage(std::string_view face) {
    static constexpr std::pair<std::string_view, const char*> packages[] = {
        {"DejaVuSans", DefaultFontPackage},
        {"wqy-microhei", "fonts-wqy-microhei"},
        {"NotoSansCJK-Regular", "fonts-noto-cjk"},
        {"DroidSansFallbackFull", "fonts-droid-fallback"},
    };
    for (const auto& [name, package] : packages) {
        if (name == face) return package;
    }
    return nullptr;
}

namespace {
// The installed file of the first face of a comma-separated list, searched by file name.
fs::path FindFace(const std::vector<std::string>& wanted, const FontSearch& search) {
    // The order of faces outranks the order of folders: a face is looked for in each folder before
    // the next face is tried. A folder that is missing or fails midway sets `ec`, which ends the
    // walk of that folder alone.
    fs::path found;
    for (const std::string& face : wanted) {
        for (const fs::path& folder : search.folders) {
            std::error_code ec;
            for (fs::recursive_directory_iterator
                     it(folder, fs::directory_options::skip_permission_denied, ec),
                 end;
                 !ec && it != end && found.empty(); it.increment(ec)) {
                const fs::path& p = it->path();
                const std::string ext = p.extension().string();
                if (p.stem() == face && (ext == ".ttf" || ext == ".otf" || ext == ".ttc") &&
                    IsFile(p))
                    found = p;
            }
            if (!found.empty()) return found;
        }
    }
    return found;
}

// " wqy-microhei, ,DejaVuSans" gives two names. A piece of spaces alone is emptied by the first
// erase; find_last_not_of then returns npos, and npos + 1 is 0, a valid position in the empty
// string.
std::vector<std::string> FaceNames(const std::string& name) {
    std::vector<std::string> wanted;
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t end = std::min(name.find(',', start), name.size());
        std::string one = name.substr(start, end - start);
        one.erase(0, one.find_first_not_of(' '));
        one.erase(one.find_last_not_of(' ') + 1);
        if (!one.empty()) wanted.push_back(one);
        start = end + 1;
    }
    return wanted;
}
}  // namespace

// The fallback is a whole rasterizer with its own font cache and no fallback of its own, so
// handing a text over goes one step deep. Each call replaces the former fallback, leaving none
// when nothing is found or opened.
bool TtfTextRasterizer::UseFallbackFace(const std::string& names, const FontSearch& search) {
    const fs::path found = FindFace(FaceNames(names), search);
    std::string error;
    _fallback = found.empty() ? nullptr : Open(found, error);
    return _fallback != nullptr;
}

TtfTextRasterizer* TtfTextRasterizer::FallbackFor(std::string_view text) {
    if (!_fallback || _fallback->File() == _regular) return nullptr;
    // Plain text is most of what is drawn: only a character outside ASCII may be missing.
    if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; }))
        return nullptr;
    // The fallback takes the whole text or none of it. A text that mixes a character only the
    // fallback has with one it lacks stays with the current face.
    if (MissingGlyphs(text).empty() || !_fallback->MissingGlyphs(text).empty()) return nullptr;
    return _fallback.get();
}

// The last name and its answer are remembered, so repeating a name costs one comparison and
// doesn't search the disk again. The probe only lends its paths and height ratio. When nothing
// usable is found and the default is already in use, the font cache and face key stay as they are.
bool TtfTextRasterizer::UseFace(const std::string& name, const FontSearch& search) {
    if (name == _faceName) return _faceFound;
    _faceName = name;
    const std::vector<std::string> wanted = FaceNames(name);
    const fs::path found = FindFace(wanted, search);
    std::string error;
    auto probe = found.empty() || found == _defaultRegular ? nullptr : Open(found, error);
    if (probe) {
        SetFiles(probe->_regular, probe->_bold, probe->_heightPerPoint);
    } else if (_regular != _defaultRegular) {
        SetFiles(_defaultRegular, _defaultBold, _defaultHeightPerPoint);
    }
    // The default face counts as found when it is the one asked for.
    _faceFound = wanted.empty() || probe || found == _defaultRegular;
    return _faceFound;
}

// Lists each missing character once, in order of first appearance. One fixed size is enough, as
// which glyphs a font file holds doesn't depend on the size.
std::u32string TtfTextRasterizer::MissingGlyphs(std::string_view text) {
    std::u32string missing;
    TTF_Font* font = Font(32, false, 0);
    if (!font) return missing;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int length = c < 0x80           ? 1
                           : (c >> 5) == 0x6  ? 2
                           : (c >> 4) == 0xe  ? 3
                           : (c >> 3) == 0x1e ? 4
                                              : 1;
        // The mask strips the length bits from the lead byte, and each further byte adds six bits.
        // The euro sign, E2 82 AC, has length 3: E2 gives 2, then 0x82, then 0x20AC. Text that
        // ends within a character stops the loop early.
        char32_t code = length == 1 ? c : c & (0x7f >> length);
        for (int k = 1; k < length && i + static_cast<std::size_t>(k) < text.size(); ++k)
            code = (code << 6) |
                   (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3f);
        i += static_cast<std::size_t>(length);
        if (code < 0x20 || code == 0x7f) continue;  // controls: nothing is drawn for them
        if (!TTF_GlyphIsProvided32(font, static_cast<Uint32>(code)) &&
            missing.find(code) == std::u32string::npos)
            missing.push_back(code);
    }
    return missing;
}

// The map owns the fonts, so callers must not close them. A failed opening is stored as null too
// and isn't tried again until SetFiles empties the map.
TTF_Font* TtfTextRasterizer::Font(int points, bool bold, int outline) {
    const auto key = std::make_tuple(points, bold, outline);
    if (auto it = _fonts.find(key); it != _fonts.end()) return it->second;
    const bool ownBoldFace = bold && !_bold.empty();
    TTF_Font* font = TTF_OpenFont((ownBoldFace ? _bold : _regular).c_str(), points);
    if (font) {
        // The bold style is set only without a bold file; otherwise a face that is already bold
        // would be thickened again.
        if (bold && !ownBoldFace) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
        if (outline > 0) TTF_SetFontOutline(font, outline);
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    }
    _fonts[key] = font;
    return font;
}

float TtfTextRasterizer::MeasureWidth(std::string_view text, int lineHeight, bool bold) {
    if (TtfTextRasterizer* other = FallbackFor(text))
        return other->MeasureWidth(text, lineHeight, bold);
    const int points = std::max(
        1, static_cast<int>(std::lround(static_cast<float>(lineHeight) / _heightPerPoint)));
    TTF_Font* fill = Font(points, bold, 0);
    int w = 0, h = 0;
    if (!fill || TTF_SizeUTF8(fill, std::string(text).c_str(), &w, &h) != 0)
        return TextRasterizer::MeasureWidth(text, lineHeight, bold);
    // Leaves room for the outline on both sides, as Render's canvas does: a 32-pixel line has an
    // outline of 3, hence 6 more than the glyphs.
    return static_cast<float>(w + 2 * std::max(1, lineHeight / 10));
}

engine::BitmapPtr TtfTextRasterizer::Render(const std::vector<engine::TextRun>& runs,
                                            int lineHeight, bool bold) {
    // The fallback is chosen on all runs joined, so one bitmap never mixes two rasterizers.
    std::string all;
    for (const engine::TextRun& run : runs) all += run.text;
    if (TtfTextRasterizer* other = FallbackFor(all)) return other->Render(runs, lineHeight, bold);
    const int points = std::max(
        1, static_cast<int>(std::lround(static_cast<float>(lineHeight) / _heightPerPoint)));
    const int outline = std::max(1, lineHeight / 10);
    TTF_Font* fill = Font(points, bold, 0);
    TTF_Font* edge = Font(points, bold, outline);
    if (!fill || !edge) return nullptr;

    // Lines of runs.
    std::vector<std::vector<engine::TextRun>> lines(1);
    // Runs continue on the open line until a line break, whatever their colour. An empty piece
    // isn't stored but its line is, so "a\n\nb" keeps a blank line of full height between the two.
    for (const engine::TextRun& run : runs) {
        std::size_t start = 0;
        while (true) {
            const std::size_t nl = run.text.find('\n', start);
            const std::string piece =
                run.text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            if (!piece.empty()) lines.back().push_back({piece, run.color});
            if (nl == std::string::npos) break;
            lines.emplace_back();
            start = nl + 1;
        }
    }
    const int fontHeight = TTF_FontHeight(fill);
    std::vector<int> widths;
    int widest = 0;
    for (auto& line : lines) {
        int w = 0;
        for (auto& run : line) {
            int rw = 0, rh = 0;
            if (TTF_SizeUTF8(fill, run.text.c_str(), &rw, &rh) == 0) w += rw;
        }
        widths.push_back(w);
        widest = std::max(widest, w);
    }
    if (widest <= 0) return nullptr;
    engine::PaintCanvas canvas(widest + 2 * outline,
                               fontHeight * static_cast<int>(lines.size()) + 2 * outline);
    const SDL_Color white{255, 255, 255, 255};
    // Outlines of every line first, so that a neighbour's outline never covers glyphs.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t li = 0; li < lines.size(); ++li) {
            int x = (widest - widths[li]) / 2;
            const int y = static_cast<int>(li) * fontHeight;
            for (auto& run : lines[li]) {
                int rw = 0, rh = 0;
                TTF_SizeUTF8(fill, run.text.c_str(), &rw, &rh);
                // The outlined surface is larger by `outline` on each side, so it goes at x, y and
                // the plain glyphs that much further in. Both passes advance by the plain width,
                // which keeps them aligned from run to run. The factor run.color.a lets an outline
                // fade with its text.
                if (pass == 0) {
                    if (SDL_Surface* s = TTF_RenderUTF8_Blended(edge, run.text.c_str(), white)) {
                        BlitGlyphs(s, canvas, x, y, {0.08f, 0.07f, 0.12f, 0.72f * run.color.a});
                        SDL_FreeSurface(s);
                    }
                } else if (SDL_Surface* s = TTF_RenderUTF8_Blended(fill, run.text.c_str(), white)) {
                    BlitGlyphs(s, canvas, x + outline, y + outline, run.color);
                    SDL_FreeSurface(s);
                }
                x += rw;
            }
        }
    }
    return std::make_shared<engine::Bitmap>(std::move(canvas));
}

}  // namespace platform
