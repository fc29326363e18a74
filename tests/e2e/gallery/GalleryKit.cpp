/*
 * Places gallery widgets at design points and makes the art and text that the pages share.
 * Positions go through the layout's at(), which applies the screen offset and the scale. Art is
 * rasterised at the requested scale and text is created with the layout's scale, so place() sets
 * only a position.
 */
#include "GalleryKit.hpp"

#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel::e2e {

std::vector<BitmapSequenceItemPtr> GalleryKit::frames(const std::string& art, double scale) {
    auto clip = rt::ArtLibrary::load(art);
    return BitmapSequenceConverter::convertMovieClipToBitmapSequence(*clip, scale, scale);
}

void GalleryKit::caption(rt::Container& root, const GalleryLayout& layout, const std::string& text, double x,
                         double y) {
    auto field = TextDisplay::getTLFTextField(15 * layout.scale, 0x2B2140, rt::AutoSize::Left);
    field->setFontFamily("Noto Sans");
    field->setLanguage("en");
    field->setText(text);
    rt::Point p = layout.at(x, y);
    // The text has to be set before this point, because centring uses the measured size: a field
    // 100 pixels wide centred on x = 480 starts at 430.
    field->x = p.x - field->width() / 2;
    field->y = p.y - field->height() / 2;
    root.addChild(field);
}

void GalleryKit::label(rt::Container& root, const GalleryLayout& layout, const DisplayableText& text, double x,
                       double y, double size) {
    auto display = std::make_shared<TextDisplay>(text, size, 0xFFFFFF, layout.scale);
    place(*display, layout, x, y);
    root.addChild(display);
}

void GalleryKit::place(rt::DisplayObject& object, const GalleryLayout& layout, double x, double y) {
    rt::Point p = layout.at(x, y);
    object.x = p.x;
    object.y = p.y;
}

}  // namespace zandrel::e2e
