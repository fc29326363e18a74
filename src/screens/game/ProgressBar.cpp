/*
 * Shows the song's progress by sliding a mask, as wide as the fill, across a fill that stays
 * still.
 */
#include "screens/game/ProgressBar.hpp"

#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"

namespace zandrel {

ProgressBar::ProgressBar() {
    const double sf = GlobalUtil::instance().scaleFactor;
    auto frames = BitmapSequenceConverter::artFrames(ART, sf, sf);
    addChild(std::make_shared<PictureBitmap>(frames.at(1)));  // the track
    _fill = std::make_shared<PictureBitmap>(frames.at(0));
    addChild(_fill);
    // The mask is the fill's own shape, starting just left of it.
    _mask = std::make_shared<PictureBitmap>(frames.at(0));
    // For a fill 200 wide at x 0 the mask starts at -200, and a fraction of 0.25 moves it to -150,
    // uncovering the left 50.
    _mask->x = _fill->x - _fill->width();
    _mask->y = _fill->y;
    addChild(_mask);
    _fill->setMask(_mask);
    _origX = _mask->x;
    _width = _fill->x - _origX;
    update(0);
}

void ProgressBar::update(double fraction) {
    // Does nothing once remove has dropped the mask.
    if (_mask) _mask->x = _origX + _width * fraction;
}

void ProgressBar::remove() {
    removeFromParent();
    if (!_mask) return;
    _fill->setMask(nullptr);
    _mask->removeFromParent();
    _mask.reset();
}

}  // namespace zandrel
