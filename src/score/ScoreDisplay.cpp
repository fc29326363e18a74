/*
 * Runs one reusable grade word: init places it at full opacity, update fades and lifts it, and the
 * callback reports the end. The callback outlasts init, so the object can be shown again until
 * remove drops it.
 */
#include "score/ScoreDisplay.hpp"

#include "quorvengine/utils/GlobalUtil.hpp"

namespace zandrel {

namespace {

constexpr double FADE = 0.98;
constexpr double GONE = 0.05;
constexpr double RISE = 2.5;

}  // namespace

ScoreDisplay::ScoreDisplay(RemovalCallback onFaded) : rt::Bitmap(nullptr, true), _onFaded(std::move(onFaded)) {
    pointerEnabled = false;
}

void ScoreDisplay::init(const BitmapSequenceItemPtr& picture, int px, int py) {
    alpha = 1;
    setBitmapData(picture ? picture->bitmapData : nullptr);
    x = px - (picture ? picture->xOrigin : 0);
    y = py - (picture ? picture->yOrigin : 0);
    _riseStep = RISE * GlobalUtil::instance().scaleFactor;
}

void ScoreDisplay::update() {
    // After n frames alpha is 0.98 to the power n, which first reaches 0.05 or less on frame 149.
    alpha *= FADE;
    y -= (1 - alpha) * _riseStep;
    if (alpha <= GONE && _onFaded) _onFaded(*this);
}

void ScoreDisplay::remove() {
    removeFromParent();
    setBitmapData(nullptr);
    _onFaded = nullptr;
}

}  // namespace zandrel
