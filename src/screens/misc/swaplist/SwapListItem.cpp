/*
 * Builds a row from its picture and translated label, both placed around the row's own origin, and
 * measures it for the list that stacks it. A missing picture is tolerated: the row then has height
 * 0.
 */
#include "screens/misc/swaplist/SwapListItem.hpp"

#include "quorvengine/Localization.hpp"
#include "runtime/text/TextField.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/misc/PictureBitmap.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel {

namespace {
constexpr double LABEL_MAX_WIDTH = 0.95;
}

SwapListItem::SwapListItem(BitmapSequenceItemPtr background, std::string title_, int id_)
    : title(std::move(title_)), id(id_), _picture(std::move(background)) {
    _bitmap = std::make_shared<PictureBitmap>(_picture);
    addChild(_bitmap);

    double w = _picture && _picture->bitmapData ? _picture->bitmapData->width() : 0;
    double h = itemHeight();
    _textDisplay = TextDisplay::getTLFTextField(h / 2, 0x000000, rt::AutoSize::Center, false, 0, 0,
                                                rt::TextAlign::Center);
    _textDisplay->setText(Localization::getTranslation(title));
    // The width is read before any scale is set, and one factor serves both axes so the letters
    // keep their shape. On a picture 200 wide the limit is 190, so a label 380 wide is scaled by
    // 0.5.
    if (w > 0 && _textDisplay->width() > LABEL_MAX_WIDTH * w) {
        double s = LABEL_MAX_WIDTH * w / _textDisplay->width();
        _textDisplay->scaleX = _textDisplay->scaleY = s;
    }
    _textDisplay->x = -_textDisplay->width() / 2;
    _textDisplay->y = -_textDisplay->height() / 2;
    addChild(_textDisplay);
}

double SwapListItem::itemHeight() const {
    return _picture && _picture->bitmapData ? _picture->bitmapData->height() * scaleY : 0;
}

void SwapListItem::remove() {
    rt::Tween::teardown(*this);
    _bitmap->removeFromParent();
    _textDisplay->removeFromParent();
}

}  // namespace zandrel
