/*
 * Moves and scales a pooled note along its lane by song time. init fixes the path, update places
 * the note on it and reports it once it is too late, and pressState swaps the picture.
 */
#include "rhythm/RhythmObject.hpp"

#include <algorithm>

#include "score/ScoreReference.hpp"

namespace zandrel {

namespace {

// Not 1/3: the motion stops just short of the target at the target time.
constexpr double EASE_FACTOR = 0.333333;

}  // namespace

RhythmObject::RhythmObject(RemovalCallback onRemoval, const LanePictures& pictures)
    : rt::Bitmap(nullptr, true), _onRemoval(std::move(onRemoval)), _pictures(pictures) {
    pointerEnabled = false;
}

// An index past the end gives the last picture, so a lane with one frame shows it for the pressed
// state too.
const BitmapSequenceItemPtr& RhythmObject::frame(int index) const {
    static const BitmapSequenceItemPtr none;
    if (_channel < 1 || _channel > static_cast<int>(_pictures.size())) return none;
    const auto& frames = _pictures[static_cast<size_t>(_channel - 1)];
    if (frames.empty()) return none;
    return frames[std::min(static_cast<size_t>(index), frames.size() - 1)];
}

void RhythmObject::init(int startTime, int targetTime, int laneStartX, int laneStartY, int laneTargetX,
                        int laneTargetY, int lane, double startScale) {
    _channel = lane;
    _startTime = startTime;
    _targetTime = targetTime;
    // A note with no time to travel stands at its target at once.
    _inverseTravel = targetTime > startTime ? 1.0 / (targetTime - startTime) : 0;
    _item = frame(0);
    setBitmapData(_item ? _item->bitmapData : nullptr);
    int ox = _item ? _item->xOrigin : 0;
    int oy = _item ? _item->yOrigin : 0;
    _startCornerX = static_cast<int>(laneStartX - ox * startScale);
    _startCornerY = static_cast<int>(laneStartY - oy * startScale);
    // Runs from corner to corner, ending at full scale. With start 0, target 100, origin 20 and
    // start scale 0.5, the corner goes from -10 by 90 to 80, which puts the origin on 100.
    _distanceX = laneTargetX - _startCornerX - ox;
    _distanceY = laneTargetY - _startCornerY - oy;
    _startScale = startScale;
    _scaleSpan = 1 - startScale;
    _scale = startScale;
    scaleX = scaleY = _scale;
    x = _startCornerX;
    y = _startCornerY;
    _timeDifference = 0;
}

void RhythmObject::update(int songTimeMs) {
    double r = _inverseTravel > 0 ? (songTimeMs - _startTime) * _inverseTravel : 1;
    double r2 = r * r;
    // Slow at first, then faster: halfway in time (r = 0.5) e is about 0.29. r is not capped, so a
    // late note travels on past its target.
    double e = (r2 * r + r2 + r) * EASE_FACTOR;
    _scale = _startScale + _scaleSpan * e;
    scaleX = scaleY = _scale;
    x = _startCornerX + _distanceX * e;
    y = _startCornerY + _distanceY * e;
    _timeDifference = _targetTime - songTimeMs;
    // Comes last because the callback reads the new time difference and may return this note to
    // the pool.
    if (_timeDifference < -ScoreReference::badDelay && _onRemoval) _onRemoval(*this, false);
}

void RhythmObject::pressState() {
    const BitmapSequenceItemPtr& pressed = frame(1);
    if (!pressed || !_item) return;
    // With origins 20 and 26 at scale 0.5 the corner moves by -3.
    x += _item->xOrigin * _scale - pressed->xOrigin * _scale;
    y += _item->yOrigin * _scale - pressed->yOrigin * _scale;
    _item = pressed;
    setBitmapData(_item->bitmapData);
}

void RhythmObject::cleanUp() {
    removeFromParent();
    setBitmapData(nullptr);
    _item = nullptr;
    // init does not set the callback again, so a note cleaned up here no longer reports itself.
    _onRemoval = nullptr;
}

}  // namespace zandrel
