/*
 * Stacks the border, the cover picture, the title's shadow and the title, and places them by
 * design distances times the scale. The title is fitted against the border held when
 * updateTitleText runs; a border set later does not refit it. The shadow takes over the title's
 * fit and position instead of measuring its own.
 */
#include "screens/production/AlbumCover.hpp"

#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/misc/PictureBitmap.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel {

AlbumCover::AlbumCover(double scale)
    : _scale(scale),
      _borderBitmap(std::make_shared<PictureBitmap>()),
      _coverBitmap(std::make_shared<PictureBitmap>()),
      _shadow(TextDisplay::getTLFTextField(TITLE_SIZE * scale, 0x000000)),
      _title(TextDisplay::getTLFTextField(TITLE_SIZE * scale, 0xFFFFFF)) {
    _shadow->alpha = 0.5;
    _shadow->name = "albumShadow";
    _title->name = "albumTitle";
    // Children added later are drawn in front, so the title must come after its shadow and the
    // cover after the border.
    addChild(_borderBitmap);
    addChild(_coverBitmap);
    addChild(_shadow);
    addChild(_title);
}

AlbumCover::~AlbumCover() = default;

std::shared_ptr<AlbumCover> AlbumCover::addTo(rt::Container& parent, const char* name, double x, double y,
                                              double shrink) {
    const double sf = GlobalUtil::instance().scaleFactor;
    auto cover = std::make_shared<AlbumCover>(sf);
    cover->name = name;
    cover->x = x * sf;
    cover->y = y * sf;
    cover->scaleX = cover->scaleY = shrink;
    parent.addChild(cover);
    return cover;
}

void AlbumCover::updateCover(const BitmapSequenceItemPtr& picture) {
    _coverItem = picture;
    _coverBitmap->show(picture);
    _coverBitmap->y -= COVER_ABOVE * _scale;
}

void AlbumCover::updateBorder(const BitmapSequenceItemPtr& picture) {
    _borderItem = picture;
    _borderBitmap->show(picture);
}

void AlbumCover::updateTitleText(const std::string& text) {
    _title->setText(text);
    // Back to full size first, or the width read below would still carry the previous title's fit.
    _title->scaleX = _title->scaleY = 1;
    // A border 400 wide leaves room for 380: a title 500 wide is scaled by 0.76, one 300 wide
    // keeps scale 1. Without a border picture the room is 0 and the title is not shrunk.
    const double room = TITLE_FIT * (_borderItem && _borderItem->bitmapData ? _borderBitmap->width() : 0);
    const double wide = _title->width();
    const double fit = room > 0 && wide > room ? room / wide : 1;
    _title->scaleX = _title->scaleY = fit;
    _title->x = -_title->width() / 2;
    _title->y = TITLE_BELOW * _scale - _title->height() / 2;

    _shadow->setText(text);
    _shadow->scaleX = _shadow->scaleY = fit;
    _shadow->x = _title->x + SHADOW_OFFSET * _scale;
    _shadow->y = _title->y + SHADOW_OFFSET * _scale;
}

// The mask keeps the lower 24 bits, so 0xFF112233 is set as 0x112233.
void AlbumCover::updateTitleColor(uint32_t rgb) { _title->setColor(rgb & 0xFFFFFF); }

void AlbumCover::updateShadowColor(uint32_t rgb) { _shadow->setColor(rgb & 0xFFFFFF); }

void AlbumCover::remove() {
    removeFromParent();
    _coverBitmap->show(nullptr);
    _borderBitmap->show(nullptr);
    _coverItem.reset();
    _borderItem.reset();
}

}  // namespace zandrel
