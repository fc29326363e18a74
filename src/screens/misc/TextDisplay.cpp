/*
 * Turns a text into a centred picture with a drop shadow, and makes the text fields that layout
 * and other screens use. The constructor calls generateBitmapSequenceItem, which has layOut build
 * a vector tree of margins, shadow and text, then has the converter rasterise that tree. The
 * display keeps the resulting item and shows its bitmap, shifted by the item's origin. A plate can
 * be added afterwards, sized from whatever the display holds at that moment.
 */
#include "screens/misc/TextDisplay.hpp"

#include <algorithm>

#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/Shape.hpp"

namespace zandrel {

namespace {

// Lines wrap at two thirds of the screen's width (in the text's own units).
constexpr double WRAP_WIDTH = 0.66;

std::shared_ptr<rt::Shape> transparentRect(double x, double y, double w, double h) {
    auto s = std::make_shared<rt::Shape>();
    s->beginFill(0x000000, 0);
    s->drawRect(x, y, w, h);
    s->endFill();
    return s;
}

}  // namespace

// The mask drops bits above the low 24, so the subtraction cannot wrap below zero: 0x336699 gives
// 0xCC9966.
uint32_t TextDisplay::shadowColour(uint32_t colour, bool shadow) { return shadow ? 0xFFFFFF - (colour & 0xFFFFFF) : 0; }

// Size 10 gives 0.67, raised to 1; size 30 gives 2.01; size 60 gives 4.02, cut to 4.
double TextDisplay::shadowOffset(double size) { return std::clamp(size * 0.067, 1.0, 4.0); }

std::shared_ptr<rt::TextField> TextDisplay::getTLFTextField(double size, uint32_t colour, rt::AutoSize autoSize,
                                                            bool multiline, double width, double height,
                                                            rt::TextAlign align) {
    // Font and language tag are read here, once: a field made before a language change keeps the
    // old ones until it is given a new format.
    auto field = std::make_shared<rt::TextField>(
        rt::TextFormat{Localization::getFont(), size, colour, align, Localization::languageTag()});
    field->setMultiline(multiline);
    field->setWordWrap(multiline);
    field->setFieldSize(width, height);
    field->setAutoSize(autoSize);
    field->pointerEnabled = false;
    return field;
}

std::shared_ptr<rt::Container> TextDisplay::layOut(const DisplayableText& text, double size, uint32_t colour,
                                                   bool shadow, double maxWidth) {
    bool multiline = text.hasLineFeed();
    // Takes effect only for a text with a line feed, since word wrap is off for a single line.
    double wrapWidth = WRAP_WIDTH * GlobalUtil::instance().fullScreenWidth;
    auto makeField = [&](uint32_t c) {
        return getTLFTextField(size, c, rt::AutoSize::Left, multiline, wrapWidth, 0, rt::TextAlign::Center);
    };

    auto field = makeField(colour);
    field->setText(Localization::getTranslation(text));
    // The quotient is worked out before either scale changes. A text 300 wide with maxWidth 200
    // gets 2/3 on both axes, and the centring below must come after this, as it uses the shrunk
    // size (x = -100).
    if (maxWidth > 0 && field->width() > maxWidth) field->scaleX = field->scaleY = maxWidth / field->width();
    field->x = -field->width() / 2;
    field->y = -field->height() / 2;

    auto shade = makeField(shadowColour(colour, shadow));
    shade->setText(field->text());
    shade->scaleX = field->scaleX;
    shade->scaleY = field->scaleY;
    // Taken from the nominal size, so a text shrunk to maxWidth keeps the offset of an unshrunk
    // one.
    double o = shadowOffset(size);
    shade->x = field->x + o - 0.5;
    shade->y = field->y + o;

    auto box = std::make_shared<rt::Container>();
    for (const auto& f : {field, shade}) {
        // Room for everything each field paints, glyphs that overhang the
        // measured field included, so that none is cut. This is all the
        // margin needed: a wider one would only be trimmed away again, at the
        // cost of rasterising four times the area.
        rt::Rect ink = f->paintBounds();
        // The ink is in the field's own units, hence the scaling before the shift: with x -50,
        // scale 0.5 and ink.x -2, the margin starts at -51.
        box->addChild(transparentRect(f->x + ink.x * f->scaleX, f->y + ink.y * f->scaleY, ink.width * f->scaleX,
                                      ink.height * f->scaleY));
    }
    box->addChild(shade);
    // Must stay the last child: ToggleObject::sharedLabelSize measures the text through
    // children().back().
    box->addChild(field);
    return box;
}

BitmapSequenceItemPtr TextDisplay::generateBitmapSequenceItem(const DisplayableText& text, double size,
                                                              uint32_t colour, double scale, double, bool shadow,
                                                              double maxWidth) {
    auto box = layOut(text, size, colour, shadow, maxWidth);
    BitmapSequenceItemPtr item = BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*box, scale, scale);
    // The constructor dereferences the item unchecked, so a null from the converter must be
    // replaced here.
    if (!item) {
        // An empty text still gives a picture, with no visible pixel.
        item = std::make_shared<BitmapSequenceItem>();
        item->bitmapData = std::make_shared<rt::BitmapData>(1, 1);
        item->xOrigin = 0;
        item->yOrigin = 0;
    }
    return item;
}

TextDisplay::TextDisplay(const DisplayableText& text, double size, uint32_t colour, double scale, double unused,
                         bool shadow, double maxWidth)
    : _item(generateBitmapSequenceItem(text, size, colour, scale, unused, shadow, maxWidth)),
      _text(Localization::getTranslation(text)) {
    pointerEnabled = false;
    pointerChildren = false;
    auto bitmap = std::make_shared<rt::Bitmap>(_item->bitmapData, true);
    // Brings the item's origin onto the display's: an origin of (40, 12) puts the bitmap at (-40,
    // -12).
    bitmap->x = -_item->xOrigin;
    bitmap->y = -_item->yOrigin;
    bitmap->pointerEnabled = false;
    addChild(bitmap);
}

std::shared_ptr<rt::Shape> TextDisplay::addPlate(const char* name, uint32_t rgb, double alpha, double pad,
                                                 double corner) {
    // Measured before the plate is added, in the display's own coordinates. With pad 4, a box of
    // 100 by 20 at (-50, -10) gives a plate of 108 by 28 at (-54, -14). A second call measures the
    // first plate too, so its plate is larger and lies behind.
    const rt::Rect box = getBounds(this);
    auto plate = std::make_shared<rt::Shape>();
    plate->name = name;
    plate->pointerEnabled = false;
    plate->beginFill(rgb, alpha);
    plate->drawRoundRect(box.x - pad, box.y - pad, box.width + 2 * pad, box.height + 2 * pad, corner);
    plate->endFill();
    addChildAt(plate, 0);
    return plate;
}

}  // namespace zandrel
