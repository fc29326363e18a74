/*
 * Turns a scroll fraction into the height of a thumb on a track: the constructor measures both
 * pictures once to fix the thumb's range, and update maps the fraction onto it.
 */
#include "screens/mixer/ScrollBar.hpp"

#include <algorithm>

#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/art/Clip.hpp"
#include "runtime/display/BitmapData.hpp"
#include "screens/misc/PictureBitmap.hpp"

namespace zandrel {

ScrollBar::ScrollBar(rt::Clip& clip, double scale) {
    pointerEnabled = false;
    pointerChildren = false;
    auto frames = BitmapSequenceConverter::convertMovieClipToBitmapSequence(clip, scale, scale);
    _track = std::make_shared<PictureBitmap>(frames.empty() ? nullptr : frames[0]);
    _thumb = std::make_shared<rt::Container>();
    _thumb->addChild(std::make_shared<PictureBitmap>(frames.size() > 1 ? frames[1] : nullptr));
    addChild(_track);
    addChild(_thumb);
    const double trackHeight = frames.empty() ? 0 : frames[0]->bitmapData->height();
    const double thumbHeight = frames.size() > 1 ? frames[1]->bitmapData->height() : 0;
    // With both pictures centred on 0, a 200-pixel track and a 40-pixel thumb give -80 to 80, so
    // the thumb's edges stop at the track's ends.
    _top = -trackHeight / 2 + thumbHeight / 2;
    _bottom = trackHeight / 2 - thumbHeight / 2;
    _travel = _bottom - _top;
    update(0);
}

void ScrollBar::update(double fraction) { _thumb->y = _top + std::clamp(fraction, 0.0, 1.0) * _travel; }

double ScrollBar::thumbY() const { return _thumb->y; }

// After this update and thumbY have no thumb to work on.
void ScrollBar::remove() {
    removeFromParent();
    removeChildren();
    _track.reset();
    _thumb.reset();
}

}  // namespace zandrel
