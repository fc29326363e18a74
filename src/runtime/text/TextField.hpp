#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/display/BitmapData.hpp"
#include "runtime/display/DisplayObject.hpp"
#include "runtime/render/RasterCache.hpp"

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoLayoutLine PangoLayoutLine;

namespace rt {

// How the lines of a text sit in the field's width.
enum class TextAlign { Left, Center, Right };

// Whether a field follows its text: None keeps the field's width and height;
// Left, Center and Right give it the size of its text (only the height when
// it wraps) and keep its left edge, its centre or its right edge in place.
enum class AutoSize { None, Left, Center, Right };

// The character format of a field.
struct TextFormat {
    std::string family = "sans-serif";
    double size = 12;  // em size in pixels of the field's own coordinates
    uint32_t color = 0x000000;
    TextAlign align = TextAlign::Left;
    std::string language;  // BCP 47; empty: the system's
};

// A run of text in one style, for fields that show bold and italic parts.
struct TextSpan {
    std::string text;
    bool bold = false;
    bool italic = false;
    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

// A laid-out text (Pango with HarfBuzz shaping) in one font family, size and
// colour. The field is the rectangle (0, 0, fieldWidth, fieldHeight) of its
// own coordinates; lines start at its top and are aligned in its width. The
// text is not clipped to the field. A line feed always starts a new line;
// word wrap breaks lines at the field's width as well. A field takes no
// pointer input until pointerEnabled is set.
class TextField : public DisplayObject {
public:
    TextField();
    explicit TextField(const TextFormat& format);
    ~TextField() override;

    // Several format changes at once, laid out once.
    TextFormat format() const { return {family_, size_, color_, align_, language_}; }
    void setFormat(const TextFormat& format);

    const std::string& text() const { return text_; }
    // Invalid UTF-8 is shown with replacement characters. Plain: any bold or
    // italic runs end.
    void setText(const std::string& text);
    // The runs joined as the text, each in its style; nothing in them is read
    // as markup.
    void setStyledText(const std::vector<TextSpan>& spans);

    const std::string& fontFamily() const { return family_; }
    void setFontFamily(const std::string& family);
    // The em size in pixels of the field's own coordinates.
    double fontSize() const { return size_; }
    void setFontSize(double pixels);
    uint32_t color() const { return color_; }
    void setColor(uint32_t rgb);
    TextAlign align() const { return align_; }
    void setAlign(TextAlign align);
    AutoSize autoSize() const { return autoSize_; }
    void setAutoSize(AutoSize mode);
    bool multiline() const { return multiline_; }
    void setMultiline(bool on);
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool on);
    // Each character is shown as a bullet (password entry).
    bool displayAsPassword() const { return password_; }
    void setDisplayAsPassword(bool on);
    // The text's language as a BCP 47 tag ("zh-hk", "km", "th", ...): it picks
    // the regional glyph forms and the shaping rules. Empty: the system's.
    const std::string& language() const { return language_; }
    void setLanguage(const std::string& tag);

    // The field's rectangle. Setting a size is kept until the text changes a
    // dimension that auto-size follows.
    double fieldWidth() const { return fieldW_; }
    double fieldHeight() const { return fieldH_; }
    void setFieldWidth(double w);
    void setFieldHeight(double h);
    void setFieldSize(double w, double h);

    // The laid-out text: width of the widest line and height of all lines.
    double textWidth() const { return textW_; }
    double textHeight() const { return textH_; }
    int numLines() const { return static_cast<int>(lines_.size()); }
    // The first line's baseline in field coordinates (0 with no line).
    double baseline() const { return lines_.empty() ? 0 : lines_.front().baseline; }
    // The band of line `line` (0..numLines()-1) in field coordinates: where
    // its text starts, the top of its line box, its width and height.
    Rect lineRect(int line) const;
    // The y (in the parent's coordinates) that puts the first line's box in
    // the middle of the band from `top`, `height` high, moved as little as
    // needed to keep the ink inside the band; ink taller than the band is
    // centred in it.
    double yCentredIn(double top, double height) const;
    // Characters that no installed font can show (drawn as boxes).
    int unknownGlyphCount() const { return unknown_; }
    // Everything the text paints, glyph overhangs included, united with the field.
    Rect paintBounds() const { return paintBounds_; }
    // The ink of the laid-out glyphs alone, where it stands in the field;
    // empty for an empty text.
    Rect textBounds() const { return textBounds_; }

    // The number of characters (code points) of text().
    int length() const;
    // Where a caret stands before character `index` (code points of text(),
    // clamped to 0..length()), in field coordinates: x, the top of its line,
    // width 0 and the line's height.
    Rect caretRect(int index) const;
    // The caret position (0..length()) nearest to a point in field coordinates.
    int indexAt(Point p) const;

    Rect contentBounds() const override { return {0, 0, fieldW_, fieldH_}; }
    bool isInteractive() const override { return true; }
    void drawContent(RenderContext& ctx) const override;
    void paintContent(Canvas& canvas) const override;

private:
    void relayout();
    // Sets a layout property, laying the text out again only when it changes.
    template <typename T>
    void change(T& property, const T& value) {
        if (property == value) return;
        property = value;
        relayout();
    }

    std::string text_;
    // Bold and italic parts as byte ranges of text_.
    struct StyleRange {
        std::size_t start, end;
        bool bold, italic;
    };
    std::vector<StyleRange> styles_;
    std::string family_ = "sans-serif";
    double size_ = 12;
    uint32_t color_ = 0x000000;
    TextAlign align_ = TextAlign::Left;
    AutoSize autoSize_ = AutoSize::None;
    bool multiline_ = false;
    bool wordWrap_ = false;
    bool password_ = false;
    std::string language_;
    double fieldW_ = 100;
    double fieldH_ = 100;

    PangoLayout* layout_ = nullptr;
    struct Line {
        PangoLayoutLine* line;
        double originX;   // where the line's origin goes in field coordinates
        double baseline;  // its baseline's y
    };
    std::vector<Line> lines_;
    double textW_ = 0;
    double textH_ = 0;
    int unknown_ = 0;
    Rect paintBounds_;
    Rect textBounds_;
    uint64_t version_ = 1;

    // On screen the field is drawn from a raster made at the scale it is shown at.
    mutable RasterCache cache_;
};

using TextFieldPtr = std::shared_ptr<TextField>;

}  // namespace rt
