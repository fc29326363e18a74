#pragma once

#include <string>

typedef struct _PangoContext PangoContext;
typedef struct _PangoFontMap PangoFontMap;
typedef struct _FcConfig FcConfig;

namespace rt {

// The fonts every text is laid out with: the system's fontconfig setup plus
// the family aliases the game ships (assets/fonts/fonts.conf), one Pango font
// map and one layout context for the whole process. Made on first use and
// kept, so laying out a text never reloads fonts.
class FontLibrary {
public:
    static FontLibrary& instance();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Loads the fonts now (at start-up) instead of at the first text.
    static void preload() { instance(); }

    // The shared layout context: metrics in unhinted pixels, so a text measures
    // the same at every scale it is later drawn at.
    PangoContext* context() const { return context_; }
    PangoFontMap* fontMap() const { return fontMap_; }

    // Whether the shipped aliases were read; when not, error() says why and
    // the families fall back to whatever the system offers.
    bool aliasesLoaded() const { return aliasesLoaded_; }
    const std::string& error() const { return error_; }

    // The family of the face that draws character `ch` of a text in `family`
    // (language: a BCP 47 tag, may be empty), with its weight: "Noto Sans Bold".
    std::string resolve(const std::string& family, char32_t ch = U'A', const std::string& language = {}) const;

private:
    FontLibrary();
    ~FontLibrary() = default;

    FcConfig* config_ = nullptr;
    PangoFontMap* fontMap_ = nullptr;
    PangoContext* context_ = nullptr;
    bool aliasesLoaded_ = false;
    std::string error_;
};

}  // namespace rt
