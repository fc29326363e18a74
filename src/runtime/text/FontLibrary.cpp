#include "runtime/text/FontLibrary.hpp"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cstdio>
#include <filesystem>

#include "runtime/app/Assets.hpp"

namespace rt {

FontLibrary& FontLibrary::instance() {
    // Never destroyed: fonts are cached for the life of the process, and
    // tearing Pango down at exit gains nothing.
    static FontLibrary* library = new FontLibrary();
    return *library;
}

FontLibrary::FontLibrary() {
    // The system configuration with the game's aliases added after it, made
    // before the font map so that the map sees them from its first lookup.
    config_ = FcInitLoadConfigAndFonts();
    std::string path = Assets::path("fonts/fonts.conf");
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        error_ = "the font aliases " + (path.empty() ? std::string("fonts/fonts.conf") : path) + " are missing";
    } else if (!FcConfigParseAndLoad(config_, reinterpret_cast<const FcChar8*>(path.c_str()), FcTrue)) {
        error_ = "the font aliases " + path + " could not be read";
    } else {
        aliasesLoaded_ = true;
    }
    if (!error_.empty()) std::fprintf(stderr, "zandrel: %s; texts use the system fonts\n", error_.c_str());

    fontMap_ = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap_), config_);
    context_ = pango_font_map_create_context(fontMap_);
    // Unhinted outlines and unrounded positions: a text is laid out once at
    // its own size and drawn at any scale, so its metrics must scale linearly.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context_, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(context_, 96);
    pango_context_set_round_glyph_positions(context_, FALSE);
}

std::string FontLibrary::resolve(const std::string& family, char32_t ch, const std::string& language) const {
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, family.c_str());
    pango_font_description_set_absolute_size(desc, 20 * PANGO_SCALE);
    PangoLanguage* lang = language.empty() ? pango_language_get_default() : pango_language_from_string(language.c_str());
    std::string result;
    if (PangoFontset* set = pango_font_map_load_fontset(fontMap_, context_, desc, lang)) {
        if (PangoFont* font = pango_fontset_get_font(set, ch)) {
            PangoFontDescription* found = pango_font_describe(font);
            result = pango_font_description_get_family(found) ? pango_font_description_get_family(found) : "";
            if (pango_font_description_get_weight(found) >= PANGO_WEIGHT_BOLD) result += " Bold";
            pango_font_description_free(found);
            g_object_unref(font);
        }
        g_object_unref(set);
    }
    pango_font_description_free(desc);
    return result;
}

}  // namespace rt
