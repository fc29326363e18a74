/*
 * Shows a value as a row of icons by laying a lit picture over an unlit one in each place and
 * hiding or clipping the lit ones. The constructor, setValue and the steps of an animation all end
 * in draw, which works out the whole row afresh from the value. One mask shape is enough, since at
 * most one icon can be partly lit.
 */
#include "screens/misc/RankingDisplay.hpp"

#include <algorithm>

#include "runtime/tween/Tween.hpp"

namespace zandrel {

RankingDisplay::RankingDisplay(BitmapSequenceItemPtr lit, BitmapSequenceItemPtr unlit, double spacing, double,
                               int count, double value)
    : _mask(std::make_shared<rt::Shape>()), _lit(std::move(lit)), _unlit(std::move(unlit)) {
    pointerEnabled = false;
    pointerChildren = false;
    count = std::max(0, count);
    double w = _lit && _lit->bitmapData ? _lit->bitmapData->width() : 0;
    double h = _lit && _lit->bitmapData ? _lit->bitmapData->height() : 0;
    double total = count * w + (count - 1) * spacing;
    for (int i = 0; i < count; ++i) {
        // The centre of place i. Five icons 20 wide with spacing 5 take 120, so the centres are
        // -50, -25, 0, 25 and 50.
        double x = w / 2 - total / 2 + i * (w + spacing);
        auto off = std::make_shared<PictureBitmap>(_unlit);
        auto on = std::make_shared<PictureBitmap>(_lit);
        // Added rather than assigned, because PictureBitmap has already put its registration
        // offset in x.
        off->x += x;
        on->x += x;
        addChild(off);
        addChild(on);
        _unlitList.push_back(off);
        _displayList.push_back(on);
    }
    _mask->beginFill(0xFFFFFF);
    _mask->drawRect(0, 0, w, h);
    _mask->endFill();
    _mask->visible = false;
    addChild(_mask);
    draw(value);
}

// The animation's callbacks capture this object, so they must not outlive it.
RankingDisplay::~RankingDisplay() { rt::Tween::killAllOf(this); }

double RankingDisplay::litFraction(int i) const {
    if (i < 0 || i >= count() || !_displayList[static_cast<size_t>(i)]->visible) return 0;
    if (i == _partial) return std::clamp(currentValue - i, 0.0, 1.0);
    return 1;
}

void RankingDisplay::draw(double value) {
    currentValue = value;
    _partial = -1;
    for (int i = 0; i < count(); ++i) {
        auto& icon = _displayList[static_cast<size_t>(i)];
        // The partly lit icon may differ from the last draw's, and the old one would otherwise
        // stay clipped.
        icon->setMask(nullptr);
        if (value >= i + 1) {
            icon->visible = true;
        } else if (value > i) {
            icon->visible = true;
            _partial = i;
            // A rectangle of the icon's size whose right edge lies at the
            // fraction (value - i) of the icon's width.
            double w = _lit->bitmapData->width();
            // For value 2.3 and icons 20 wide, icons 0 and 1 are full and icon 2 gets the mask at
            // its x - 14, which uncovers its left 6 pixels.
            _mask->x = icon->x - w + w * (value - i);
            _mask->y = icon->y;
            icon->setMask(_mask);
        } else {
            icon->visible = false;
        }
    }
    _mask->visible = _partial >= 0;
}

void RankingDisplay::setValue(double value, bool stopTween) {
    if (stopTween) rt::Tween::killTweensOf(this);
    draw(value);
}

void RankingDisplay::setValueWithTween(double value, double seconds) {
    if (currentValue == value) return;
    rt::Tween::value(
        this, "currentValue", [this] { return currentValue; }, [this](double v) { draw(v); }, value, seconds,
        {.ease = rt::Ease::CubicInOut});
}

void RankingDisplay::remove() {
    rt::Tween::teardown(*this);
    for (auto& icon : _displayList) icon->setMask(nullptr);
    removeChildren();
    // With the list empty count() is 0, so a later draw never reaches the released _lit.
    _displayList.clear();
    _unlitList.clear();
    _lit = _unlit = nullptr;
}

}  // namespace zandrel
