/*
 * Draws the chart on an SDL surface in memory, with no window, and saves it as a PNG. The drawing
 * code finds a font, starts SDL_ttf, sizes a canvas by the number of levels, fixes the time axis
 * from the slowest win, and then paints grid, bars, axes and legend in that order, later paint
 * covering earlier. Canvas borrows its two fonts, so it has to be gone before they are closed.
 * Once SDL_ttf has started, success and failure alike run down to the same clean-up at the end.
 */
#include "tools/leveltool/ReportChart.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/FileIO.h"

namespace fs = std::filesystem;

namespace {

struct Rgb {
    Uint8 r, g, b;
};

constexpr Rgb Background{255, 255, 255};
constexpr Rgb Ink{40, 40, 40};
constexpr Rgb Grid{225, 225, 225};
constexpr Rgb NoWin{200, 200, 200};

// Blends each channel from a (t = 0) to b (t = 1). The Uint8 operands are promoted to int, so y -
// x may go negative without wrapping.
Rgb Mix(Rgb a, Rgb b, double t) {
    auto m = [t](Uint8 x, Uint8 y) { return static_cast<Uint8>(std::lround(x + (y - x) * t)); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// Red for a level the bot rarely wins, through amber, to green for every game won.
Rgb WinRateColour(double rate) {
    // Each half of the scale is stretched to 0..1 before mixing. A rate of 0.25 gives t = 0.5
    // between low and mid, which comes out as 227, 105, 20.
    constexpr Rgb low{214, 39, 40}, mid{240, 170, 0}, high{44, 160, 44};
    return rate < 0.5 ? Mix(low, mid, rate / 0.5) : Mix(mid, high, (rate - 0.5) / 0.5);
}

fs::path FindFont() {
    const char* candidates[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                "/usr/share/fonts/TTF/DejaVuSans.ttf",
                                "/usr/local/share/fonts/DejaVuSans.ttf"};
    // The error code overload keeps an unreadable folder from throwing; such a candidate just
    // counts as absent. An empty path tells the caller that none was found.
    std::error_code ec;
    for (const char* c : candidates) {
        if (fs::exists(c, ec)) return c;
    }
    return {};
}

// Owns the surface through a deleter but not the fonts. Ok() has to be asked before drawing, since
// Fill reads the surface's pixel format without a check.
class Canvas {
public:
    Canvas(int w, int h, TTF_Font* font, TTF_Font* bold)
        : _surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32),
                   SDL_FreeSurface),
          _font(font),
          _bold(bold) {}
    bool Ok() const { return _surface != nullptr; }
    SDL_Surface* Surface() { return _surface.get(); }

    void Fill(int x, int y, int w, int h, Rgb c) {
        SDL_Rect r{x, y, w, h};
        SDL_FillRect(_surface.get(), &r, SDL_MapRGB(_surface->format, c.r, c.g, c.b));
    }
    enum class Align { Left, Centre, Right };
    // Draws text with its top at y; returns its width.
    int Text(const std::string& text, int x, int y, Align align = Align::Left, bool strong = false,
             Rgb c = Ink) {
        TTF_Font* f = strong ? _bold : _font;
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{c.r, c.g, c.b, 255});
        // Text that cannot be rendered takes no width, so a caller that moves its cursor by the
        // result simply stays where it was.
        if (!s) return 0;
        int left = x;
        if (align == Align::Centre) left = x - s->w / 2;
        if (align == Align::Right) left = x - s->w;
        SDL_Rect dst{left, y, s->w, s->h};
        SDL_BlitSurface(s, nullptr, _surface.get(), &dst);
        const int w = s->w;
        SDL_FreeSurface(s);
        return w;
    }
    int TextHeight() const { return TTF_FontHeight(_font); }

private:
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> _surface;
    TTF_Font* _font;
    TTF_Font* _bold;
};

// A step for the time axis that gives four to eight grid lines.
double NiceStep(double top) {
    // Takes the first step that fits into top at most 8 times. For 45 seconds, 45 / 5 = 9 is too
    // many and 45 / 10 = 4.5 will do, so the step is 10.
    for (double step : {5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0}) {
        if (top / step <= 8) return step;
    }
    return 1200;
}

}  // namespace

bool DrawReportChart(const std::vector<LevelPlayStats>& levels, const std::string& title,
                     const fs::path& out, std::string& error) {
    const fs::path fontPath = FindFont();
    if (fontPath.empty()) {
        error = "no DejaVu Sans font found (install fonts-dejavu-core)";
        return false;
    }
    if (TTF_Init() != 0) {
        error = std::string("cannot start the font renderer: ") + TTF_GetError();
        return false;
    }
    TTF_Font* font = TTF_OpenFont(fontPath.c_str(), 13);
    TTF_Font* bold = TTF_OpenFont(fontPath.parent_path().append("DejaVuSans-Bold.ttf").c_str(), 16);
    // Without a bold file beside the regular one, the title uses the regular face at the bold
    // size.
    if (!bold) bold = TTF_OpenFont(fontPath.c_str(), 16);
    bool ok = false;
    if (!font || !bold) {
        error = std::string("cannot open the font: ") + TTF_GetError();
    } else {
        const int n = static_cast<int>(levels.size());
        const int left = 70, right = 30, top = 60, bottom = 110;
        // Bars share about 860 pixels but never get less than 8 each, so many levels widen the
        // picture: 50 levels give 17 pixels each, 200 levels give 8 and a plot of 1600. Taking at
        // least 1 for n avoids dividing by zero on an empty list.
        const int barStep = std::max(8, 860 / std::max(n, 1));
        const int plotW = barStep * std::max(n, 1), plotH = 420;
        Canvas c(left + plotW + right, top + plotH + bottom, font, bold);
        if (!c.Ok()) {
            error = std::string("cannot make the picture: ") + SDL_GetError();
        } else {
            c.Fill(0, 0, left + plotW + right, top + plotH + bottom, Background);
            double longest = 0;
            for (const auto& l : levels) longest = std::max(longest, l.MaxWinSeconds().value_or(0));
            const double step = NiceStep(std::max(longest, 10.0));
            // The axis ends on a whole step, at 10 seconds or more, which also keeps yOf from
            // dividing by zero. A slowest win of 45 with step 10 gives 50, and 25 seconds then
            // lies at half the plot height.
            const double axisTop = std::ceil(std::max(longest, 10.0) / step) * step;
            auto yOf = [&](double s) {
                return top + plotH - static_cast<int>(std::lround(s / axisTop * plotH));
            };

            c.Text(title, left, 14, Canvas::Align::Left, true);
            for (double s = 0; s <= axisTop + 1e-9; s += step) {
                const int y = yOf(s);
                c.Fill(left, y, plotW, 1, Grid);
                c.Text(std::to_string(static_cast<int>(s)), left - 8, y - c.TextHeight() / 2,
                       Canvas::Align::Right);
            }
            c.Text("s", left - 8, top - c.TextHeight() - 8, Canvas::Align::Right);
            // Level 1 is labelled at any density; beyond 30 levels the others are labelled at
            // multiples of 5, beyond 60 at multiples of 10.
            const int labelEvery = n <= 30 ? 1 : (n <= 60 ? 5 : 10);
            for (int i = 0; i < n; ++i) {
                const auto& l = levels[static_cast<std::size_t>(i)];
                const int x = left + i * barStep;
                const int w = std::max(2, barStep - std::max(1, barStep / 5));
                if (auto median = l.MedianWinSeconds()) {
                    const int y = yOf(*median);
                    c.Fill(x, y, w, top + plotH - y, WinRateColour(l.WinRate()));
                    // y grows downwards, so the slowest win has the smaller y and the whisker
                    // starts there. With equal times it still gets one pixel.
                    const int y0 = yOf(*l.MinWinSeconds()), y1 = yOf(*l.MaxWinSeconds());
                    c.Fill(x + w / 2, y1, 1, std::max(1, y0 - y1), Ink);
                } else {
                    // Never won: a grey stub with a red cap, so the gap cannot pass for a quick
                    // win.
                    c.Fill(x, top + plotH - 12, w, 12, NoWin);
                    c.Fill(x, top + plotH - 14, w, 3, WinRateColour(0));
                }
                if (l.levelID == 1 || l.levelID % labelEvery == 0 || labelEvery == 1) {
                    c.Fill(x + w / 2, top + plotH, 1, 5, Ink);
                    c.Text(std::to_string(l.levelID), x + w / 2, top + plotH + 7,
                           Canvas::Align::Centre);
                }
            }
            c.Fill(left, top, 1, plotH + 1, Ink);
            c.Fill(left, top + plotH, plotW, 1, Ink);
            c.Text("level", left + plotW / 2, top + plotH + 26, Canvas::Align::Centre);
            // Legend: the win-rate scale, then how to read a bar.
            int lx = left, ly = top + plotH + 52;
            lx += c.Text("win rate:", lx, ly) + 8;
            for (int pct = 0; pct <= 100; pct += 20) {
                c.Fill(lx, ly + 2, 14, 12, WinRateColour(pct / 100.0));
                lx += 18;
                lx += c.Text(std::to_string(pct) + "%", lx, ly) + 10;
            }
            lx = left;
            ly += c.TextHeight() + 8;
            lx += c.Text("bar: median time to win", lx, ly) + 24;
            c.Fill(lx + 6, ly, 1, 15, Ink);
            lx += 16;
            lx += c.Text("fastest to slowest win", lx, ly) + 24;
            c.Fill(lx, ly + 6, 14, 8, NoWin);
            c.Fill(lx, ly + 4, 14, 3, WinRateColour(0));
            lx += 20;
            c.Text("never won", lx, ly);
            std::string why;
            // The PNG goes to the temporary path handed to the callback, not to `out`. IMG_SavePNG
            // does not go by the file extension, so that name may end in anything.
            ok = engine::ReplaceFileAtomically(
                out,
                [&c](const fs::path& temporary, std::string& saveWhy) {
                    if (IMG_SavePNG(c.Surface(), temporary.c_str()) == 0) return true;
                    saveWhy = IMG_GetError();
                    return false;
                },
                why);
            if (!ok) error = out.string() + ": cannot write the picture (" + why + ")";
        }
    }
    // Fonts must be closed before TTF_Quit. Either may be null here when opening failed.
    if (bold) TTF_CloseFont(bold);
    if (font) TTF_CloseFont(font);
    TTF_Quit();
    return ok;
}
