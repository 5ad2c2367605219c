#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Renderer.h"

typedef struct _TTF_Font TTF_Font;

namespace platform {

// Where to look for the default font, and whether fontconfig may be asked; the
// folders searched for fonts a language names.
struct FontSearch {
    std::vector<std::filesystem::path> candidates{
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
    bool askFontconfig = true;
    std::vector<std::filesystem::path> folders{"/usr/share/fonts", "/usr/local/share/fonts"};
};

// The Debian package that brings the default font; named in every message about it.
constexpr const char* DefaultFontPackage = "fonts-dejavu-core";

// The Debian package that brings a font the languages name, by file name without
// extension ("wqy-microhei"); null for a font we know no package of.
const char* FontPackage(std::string_view face);

// Picks the font file: the one asked for (flag, else the stored choice), else DejaVu
// Sans. A stored choice that has gone missing falls back to the default with a
// warning; a missing flag file or no font at all is an error that says what to do.
std::optional<std::filesystem::path> ResolveFont(const std::string& flagFile,
                                                 const std::string& storedFile, std::string& error,
                                                 std::string& warning,
                                                 const FontSearch& search = {});

// Text through SDL2_ttf: each line's runs side by side, lines centred, a soft dark
// outline round the glyphs. Fonts are opened once per pixel size.
class TtfTextRasterizer final : public engine::TextRasterizer {
public:
    // False (null) with `error` set when the file is not a font SDL2_ttf can read.
    static std::unique_ptr<TtfTextRasterizer> Open(const std::filesystem::path& file,
                                                   std::string& error);
    ~TtfTextRasterizer() override;
    TtfTextRasterizer(const TtfTextRasterizer&) = delete;
    TtfTextRasterizer& operator=(const TtfTextRasterizer&) = delete;

    engine::BitmapPtr Render(const std::vector<engine::TextRun>& runs, int lineHeight,
                             bool bold) override;
    float MeasureWidth(std::string_view text, int lineHeight, bool bold) override;
    std::uint64_t FaceKey() const override { return _faceKey; }
    const std::filesystem::path& File() const { return _regular; }

    // Draws with the installed font whose file is named `name` (no extension, e.g.
    // "wqy-microhei"), as a language asks; `name` may list several, comma-separated,
    // and the first one installed wins. Empty or none installed keeps the default
    // face. True when an asked-for face is in use.
    bool UseFace(const std::string& name, const FontSearch& search = {});
    // Characters of `text` (UTF-8) that the face in use has no glyph for.
    std::u32string MissingGlyphs(std::string_view text);
    // A face for texts the face in use cannot draw but this one can, such as each
    // language's own name in the language dialog; listed and found as in UseFace. True
    // when one is installed.
    bool UseFallbackFace(const std::string& names, const FontSearch& search = {});

private:
    TtfTextRasterizer(std::filesystem::path regular, std::filesystem::path boldFile,
                      float heightPerPoint);
    // outline 0: the glyphs; >0: their outline of that many pixels.
    TTF_Font* Font(int points, bool bold, int outline);
    // The fallback, when the face in use lacks a glyph of `text` that it has.
    TtfTextRasterizer* FallbackFor(std::string_view text);

    void SetFiles(std::filesystem::path regular, std::filesystem::path boldFile,
                  float heightPerPoint);

    std::filesystem::path _regular, _bold;  // _bold empty: the regular face made bold
    float _heightPerPoint;
    std::filesystem::path _defaultRegular, _defaultBold;
    float _defaultHeightPerPoint;
    std::string _faceName;
    bool _faceFound = true;
    std::uint64_t _faceKey = 0;
    std::map<std::tuple<int, bool, int>, TTF_Font*> _fonts;
    std::unique_ptr<TtfTextRasterizer> _fallback;
};

}  // namespace platform
