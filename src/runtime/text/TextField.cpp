/*
 * Lays a text out with Pango and paints it with cairo. A setter that alters the text, font,
 * alignment or size stores the new value and runs relayout(), which rebuilds the Pango layout, the
 * line positions, the auto-sized field and the bounds in one go. Painting, caret placement and hit
 * testing only read those results. The entries of lines_ point into layout_ and hold no reference
 * of their own, so they are good only until the next relayout(). A colour change needs no layout
 * and just raises version_.
 */
#include "runtime/text/TextField.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "runtime/render/Canvas.hpp"
#include "runtime/render/RenderContext.hpp"
#include "runtime/text/FontLibrary.hpp"

namespace rt {

namespace {

// A double, so that dividing Pango's integer units keeps the fraction: 1536 units are 1.5 pixels.
constexpr double kUnit = PANGO_SCALE;

// With an explicit length, a NUL byte counts as invalid too and is replaced, so text_ holds none
// and the layout's text can be measured up to its terminator.
std::string validUtf8(const std::string& s) {
    if (g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) return s;
    gchar* fixed = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
    std::string out(fixed);
    g_free(fixed);
    return out;
}

Rect fromPango(const PangoRectangle& r) { return {r.x / kUnit, r.y / kUnit, r.width / kUnit, r.height / kUnit}; }

}  // namespace

TextField::TextField() : TextField(TextFormat{}) {}

// Writes the members directly instead of calling the setters, so the text is laid out once, at the
// end.
TextField::TextField(const TextFormat& format) {
    pointerEnabled = false;
    layout_ = pango_layout_new(FontLibrary::instance().context());
    family_ = format.family;
    size_ = std::isfinite(format.size) ? std::max(format.size, 0.0) : 0.0;
    color_ = format.color & 0xFFFFFF;
    align_ = format.align;
    language_ = format.language;
    relayout();
}

void TextField::setFormat(const TextFormat& format) {
    double size = std::isfinite(format.size) ? std::max(format.size, 0.0) : 0.0;
    // Compared before the members are overwritten; a format that differs in colour alone goes
    // through setColor() and keeps the layout.
    bool relaid = format.family != family_ || size != size_ || format.align != align_ || format.language != language_;
    family_ = format.family;
    size_ = size;
    align_ = format.align;
    language_ = format.language;
    if (relaid) {
        color_ = format.color & 0xFFFFFF;
        relayout();
    } else {
        setColor(format.color);
    }
}

TextField::~TextField() {
    if (layout_) g_object_unref(layout_);
}

void TextField::setText(const std::string& text) {
    std::string valid = validUtf8(text);
    // The same text still has to be laid out again when bold or italic runs are to be dropped.
    if (valid == text_ && styles_.empty()) return;
    text_ = std::move(valid);
    styles_.clear();
    relayout();
}

void TextField::setStyledText(const std::vector<TextSpan>& spans) {
    text_.clear();
    styles_.clear();
    for (const TextSpan& span : spans) {
        // Offsets are taken from the repaired text, since a replacement character may be longer
        // than the byte it stands for. Plain "ab" followed by bold "cd" gives the bold range 2 to
        // 4.
        const std::size_t start = text_.size();
        text_ += validUtf8(span.text);
        if (span.bold || span.italic) styles_.push_back({start, text_.size(), span.bold, span.italic});
    }
    relayout();
}

void TextField::setFontFamily(const std::string& family) { change(family_, family); }

void TextField::setFontSize(double pixels) {
    pixels = std::isfinite(pixels) ? std::max(pixels, 0.0) : 0.0;
    if (pixels == size_) return;
    size_ = pixels;
    relayout();
}

void TextField::setColor(uint32_t rgb) {
    // The top byte is dropped before comparing, so 0xFF112233 and 0x112233 are the same colour.
    rgb &= 0xFFFFFF;
    if (rgb == color_) return;
    color_ = rgb;
    ++version_;
}

void TextField::setAlign(TextAlign align) { change(align_, align); }

void TextField::setAutoSize(AutoSize mode) { change(autoSize_, mode); }

void TextField::setMultiline(bool on) { change(multiline_, on); }

void TextField::setWordWrap(bool on) { change(wordWrap_, on); }

void TextField::setDisplayAsPassword(bool on) { change(password_, on); }

void TextField::setLanguage(const std::string& tag) { change(language_, tag); }

void TextField::setFieldWidth(double w) { setFieldSize(w, fieldH_); }

void TextField::setFieldHeight(double h) { setFieldSize(fieldW_, h); }

void TextField::setFieldSize(double w, double h) {
    w = std::isfinite(w) ? std::max(w, 0.0) : 0.0;
    h = std::isfinite(h) ? std::max(h, 0.0) : 0.0;
    if (w == fieldW_ && h == fieldH_) return;
    fieldW_ = w;
    fieldH_ = h;
    relayout();
}

void TextField::relayout() {
    std::string shown = text_;
    if (password_) {
        // One bullet per character, line feeds included: a password has none.
        glong count = g_utf8_strlen(text_.data(), static_cast<gssize>(text_.size()));
        shown.clear();
        for (glong i = 0; i < count; ++i) shown += "\u2022";
    }
    pango_layout_set_text(layout_, shown.data(), static_cast<int>(shown.size()));

    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, family_.c_str());
    // Absolute size is in Pango units, so 16 pixels become 16384. A size of 0 is laid out as 0.01,
    // never as zero.
    pango_font_description_set_absolute_size(desc, std::max(size_, 0.01) * kUnit);
    pango_layout_set_font_description(layout_, desc);
    pango_font_description_free(desc);

    PangoAttrList* attrs = pango_attr_list_new();
    if (!language_.empty()) pango_attr_list_insert(attrs, pango_attr_language_new(pango_language_from_string(language_.c_str())));
    // Style ranges are byte offsets into text_ and would not fit the bullets, which take three
    // bytes each.
    if (!password_) {
        for (const StyleRange& r : styles_) {
            auto add = [&](PangoAttribute* a) {
                a->start_index = static_cast<guint>(r.start);
                a->end_index = static_cast<guint>(r.end);
                // The list takes ownership of the attribute, so it is not freed here.
                pango_attr_list_insert(attrs, a);
            };
            if (r.bold) add(pango_attr_weight_new(PANGO_WEIGHT_BOLD));
            if (r.italic) add(pango_attr_style_new(PANGO_STYLE_ITALIC));
        }
    }
    pango_layout_set_attributes(layout_, attrs);
    pango_attr_list_unref(attrs);

    // Lines are aligned here, not by Pango, so that a field that does not wrap
    // can still align its lines in a fixed width.
    pango_layout_set_alignment(layout_, PANGO_ALIGN_LEFT);
    bool wraps = wordWrap_ && fieldW_ > 0;
    // Rounded down so that a wrapped line is never allowed more than the field's width; -1 turns
    // wrapping off.
    pango_layout_set_width(layout_, wraps ? static_cast<int>(std::floor(fieldW_ * kUnit)) : -1);
    pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);

    PangoRectangle logical;
    pango_layout_get_extents(layout_, nullptr, &logical);
    textH_ = logical.height / kUnit;
    textW_ = 0;
    lines_.clear();
    struct Measured {
        PangoLayoutLine* line;
        Rect logical, ink;
        double baseline;
    };
    // Lines are measured first and placed in a second pass, because alignment needs the final
    // width, which may depend on the widest line.
    std::vector<Measured> measured;
    PangoLayoutIter* it = pango_layout_get_iter(layout_);
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
        PangoRectangle ink, log;
        pango_layout_line_get_extents(line, &ink, &log);
        Measured m{line, fromPango(log), fromPango(ink), pango_layout_iter_get_baseline(it) / kUnit};
        textW_ = std::max(textW_, m.logical.width);
        measured.push_back(m);
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);

    if (autoSize_ != AutoSize::None) {
        double oldW = fieldW_;
        if (!wraps) fieldW_ = textW_;
        fieldH_ = textH_;
        // x is in the parent's coordinates, hence the scale. Growing from 100 to 140 at scaleX 0.5
        // gives 20: Center moves x by -10, Right by -20.
        double grow = (fieldW_ - oldW) * scaleX;
        if (autoSize_ == AutoSize::Center) x -= grow / 2;
        if (autoSize_ == AutoSize::Right) x -= grow;
    }

    double lineSpace = (wraps || autoSize_ == AutoSize::None) ? fieldW_ : textW_;
    // Read after auto-sizing, so it starts from the new field size.
    paintBounds_ = contentBounds();
    textBounds_ = {};
    for (const Measured& m : measured) {
        double left = 0;
        // A 60 wide line in 100 starts at 20 when centred and at 40 when right-aligned; a 140 wide
        // line centred starts at -20 and overhangs both sides.
        if (align_ == TextAlign::Center) left = (lineSpace - m.logical.width) / 2;
        if (align_ == TextAlign::Right) left = lineSpace - m.logical.width;
        // Subtracting logical.x puts the left edge of the line's box, not its origin, at `left`.
        Line l{m.line, left - m.logical.x, m.baseline};
        lines_.push_back(l);
        Rect ink{m.ink.x + l.originX, m.ink.y + l.baseline, m.ink.width, m.ink.height};
        Rect log{left, m.logical.y + l.baseline, m.logical.width, m.logical.height};
        paintBounds_ = paintBounds_.united(ink).united(log);
        // Lines without ink, such as blank ones, are left out, and the first inked line replaces
        // the empty start value.
        if (!ink.isEmpty()) textBounds_ = textBounds_.isEmpty() ? ink : textBounds_.united(ink);
    }
    unknown_ = pango_layout_get_unknown_glyphs_count(layout_);
    ++version_;
}

int TextField::length() const {
    return static_cast<int>(g_utf8_strlen(text_.data(), static_cast<gssize>(text_.size())));
}

Rect TextField::lineRect(int line) const {
    if (line < 0 || line >= numLines()) return {};
    const Line& l = lines_[static_cast<size_t>(line)];
    PangoRectangle log;
    pango_layout_line_get_extents(l.line, nullptr, &log);
    return {l.originX + log.x / kUnit, l.baseline + log.y / kUnit, log.width / kUnit, log.height / kUnit};
}

double TextField::yCentredIn(double top, double height) const {
    const Rect line = numLines() > 0 ? lineRect(0) : Rect{0, 0, 0, size_ * 1.2};
    double y = top + (height - line.height * scaleY) / 2 - line.y * scaleY;
    if (textBounds_.isEmpty()) return y;
    const double inkTop = textBounds_.y * scaleY, inkHeight = textBounds_.height * scaleY;
    if (inkHeight > height) return top + (height - inkHeight) / 2 - inkTop;
    // The limits keep the ink's top and bottom inside the band. They are in order only because
    // taller ink has returned above. For a band of 40 from 0, a line box of 20 at 0 and ink of 12
    // at 4, y is 10, within -4 to 24.
    return std::clamp(y, top - inkTop, top + height - inkHeight - inkTop);
}

Rect TextField::caretRect(int index) const {
    // The layout holds what is shown (bullets for a password), so count in it.
    const char* shown = pango_layout_get_text(layout_);
    glong count = g_utf8_strlen(shown, -1);
    glong at = std::clamp<glong>(index, 0, count);
    // Pango counts in bytes: character 2 of a password is byte 6.
    int byte = static_cast<int>(g_utf8_offset_to_pointer(shown, at) - shown);
    int lineNo = 0, xPos = 0;
    pango_layout_index_to_line_x(layout_, byte, 0, &lineNo, &xPos);
    if (lines_.empty()) return {0, 0, 0, 0};
    const Line& l = lines_[static_cast<size_t>(std::clamp<int>(lineNo, 0, numLines() - 1))];
    PangoRectangle log;
    pango_layout_line_get_extents(l.line, nullptr, &log);
    return {l.originX + xPos / kUnit, l.baseline + log.y / kUnit, 0, log.height / kUnit};
}

int TextField::indexAt(Point p) const {
    if (lines_.empty()) return 0;
    // The line whose band holds the point, or the nearest one.
    size_t best = 0;
    double bestDistance = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
        PangoRectangle log;
        pango_layout_line_get_extents(lines_[i].line, nullptr, &log);
        double top = lines_[i].baseline + log.y / kUnit, bottom = top + log.height / kUnit;
        double distance = p.y < top ? top - p.y : p.y > bottom ? p.y - bottom : 0;
        // The strict comparison keeps the upper line when a point is equally near to two, as on a
        // shared edge.
        if (i == 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    const Line& l = lines_[best];
    int byte = 0, trailing = 0;
    // Left or right of the line, Pango reports its first or last position, so the returned flag is
    // not needed.
    pango_layout_line_x_to_index(l.line, static_cast<int>(std::lround((p.x - l.originX) * kUnit)), &byte, &trailing);
    const char* shown = pango_layout_get_text(layout_);
    const char* at = shown + byte;
    // `trailing` is 0 on the leading half of a grapheme, otherwise its number of characters.
    // Clicking the far half of a letter with a separate accent steps over both, so the caret never
    // lands between them.
    for (int i = 0; i < trailing && *at; ++i) at = g_utf8_next_char(at);
    return static_cast<int>(g_utf8_pointer_to_offset(shown, at));
}

void TextField::paintContent(Canvas& canvas) const {
    if (text_.empty()) return;
    cairo_t* cr = canvas.cairo();
    cairo_save(cr);
    cairo_set_source_rgb(cr, ((color_ >> 16) & 255) / 255.0, ((color_ >> 8) & 255) / 255.0, (color_ & 255) / 255.0);
    for (const Line& l : lines_) {
        // Pango draws a line with its baseline origin at the current point, which is why originX
        // and baseline are stored rather than a top left corner.
        cairo_move_to(cr, l.originX, l.baseline);
        pango_cairo_show_layout_line(cr, l.line);
    }
    cairo_restore(cr);
}

// Passes paintBounds_ instead of the field's rectangle because glyphs can reach outside it, and
// version_ so that a changed look can be told from the one already rastered.
void TextField::drawContent(RenderContext& ctx) const {
    if (text_.empty()) return;
    // Drawn from a raster made at the scale the field is shown at.
    cache_.draw(ctx, *this, paintBounds_, version_);
}

}  // namespace rt
