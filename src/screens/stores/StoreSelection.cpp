/*
 * Lays out one tile once and refills it as often as needed. The constructor hangs the plate from
 * the background's bottom edge and measures the pair; those sizes then stay fixed, and StoreWindow
 * builds its grid on them. changeContent swaps the picture, name and tag, fitting the name to the
 * plate.
 */
#include "screens/stores/StoreSelection.hpp"

#include <algorithm>
#include <string>

#include "quorvengine/Localization.hpp"
#include "runtime/display/BitmapData.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/misc/PictureBitmap.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel {

namespace {
constexpr double NAME_FIT = 0.9;
}

StoreSelection::StoreSelection(BitmapSequenceItemPtr background, BitmapSequenceItemPtr namePlate, Callback callback)
    : ClickableObject(background, std::move(callback)) {
    const double bgHeight = background ? background->bitmapData->height() : 0;
    const double bgWidth = background ? background->bitmapData->width() : 0;
    // Measured from the tile's origin: a background 200 high with yOrigin 100 ends at 100.
    const double bgBottom = background ? bgHeight - background->yOrigin : 0;
    _picture = std::make_shared<PictureBitmap>();
    addChild(_picture);
    _plate = std::make_shared<PictureBitmap>(namePlate);
    _plate->y += bgBottom;
    addChild(_plate);
    _plateTop = _plate->y;
    _plateWidth = namePlate ? namePlate->bitmapData->width() : 0;
    _plateHeight = namePlate ? namePlate->bitmapData->height() : 0;
    _name = TextDisplay::getTLFTextField(_plateHeight / 2, 0x000000);
    _name->pointerEnabled = false;
    addChild(_name);
    _width = std::max(bgWidth, _plateWidth);
    const double top = background ? -background->yOrigin : 0;
    _height = std::max(bgBottom, _plateTop + _plateHeight) - top;
}

void StoreSelection::changeContent(const BitmapSequenceItemPtr& picture, const std::vector<std::string>& name,
                                   int tag_) {
    tag = tag_;
    this->name = NAME_PREFIX + std::to_string(tag_);
    _picture->show(picture);
    _name->setText(Localization::getTranslation(DisplayableText(name)));
    // Back to full size before measuring, or a refilled tile would fit its new name with the old
    // one's scale. On a plate 200 wide the limit is 180, so a name 240 wide is drawn at 0.75.
    _name->scaleX = _name->scaleY = 1;
    const double limit = NAME_FIT * _plateWidth;
    if (_name->width() > limit && _name->width() > 0) _name->scaleX = _name->scaleY = limit / _name->fieldWidth();
    _name->x = -_name->width() / 2;
    _name->y = _plateTop + (_plateHeight - _name->height()) / 2;
}

// Final, unlike StoreWindow::clearWindow, which detaches a tile and keeps it for refilling.
void StoreSelection::remove() {
    _picture->show(nullptr);
    _plate->show(nullptr);
    ClickableObject::remove();
}

}  // namespace zandrel
