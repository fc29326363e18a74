/*
 * Turns elapsed milliseconds into frame steps over a shared list of pictures. The constructor
 * checks the whole list once, so show can index it and read each item unchecked. Once remove has
 * dropped the bitmap, play and gotoAndStop do nothing.
 */
#include "screens/misc/AnimatedBitmapSequence.hpp"

#include <algorithm>
#include <stdexcept>

#include "runtime/app/App.hpp"
#include "runtime/tween/Tween.hpp"

namespace zandrel {

AnimatedBitmapSequence::AnimatedBitmapSequence(std::shared_ptr<Frames> frames) : _bitmapSequence(std::move(frames)) {
    if (!_bitmapSequence || _bitmapSequence->empty())
        throw std::invalid_argument("AnimatedBitmapSequence needs at least one frame");
    for (const auto& item : *_bitmapSequence)
        if (!item || !item->bitmapData) throw std::invalid_argument("AnimatedBitmapSequence: a frame has no picture");
    _totalLength = static_cast<int>(_bitmapSequence->size());
    double fps = rt::App::exists() ? rt::App::current().stage().frameRate : 60;
    // At 60 frames a second this gives 16 ms. The inner max prevents a division by zero here, the
    // outer one in update.
    _spf = std::max(1, static_cast<int>(1000.0 / std::max(1.0, fps)));
    _bitmap = std::make_shared<rt::Bitmap>(nullptr, true);
    addChild(_bitmap);
    show(0);
}

void AnimatedBitmapSequence::setFramesPerSecond(int fps) {
    if (fps <= 0) return;
    _spf = std::max(1, 1000 / fps);
}

void AnimatedBitmapSequence::play() {
    if (_bitmap) _isPlaying = true;
}

void AnimatedBitmapSequence::gotoAndStop(int index) {
    if (!_bitmap || index < 0 || index >= _totalLength) return;
    _isPlaying = false;
    _elapsed = 0;
    _currentIndex = index;
    show(index);
}

void AnimatedBitmapSequence::update(int ms) {
    if (!_isPlaying) return;
    _elapsed += ms;
    if (_elapsed < _spf) return;
    // Whole frame times become steps and the remainder is kept, so uneven ticks do not slow
    // playback. With 33 ms per frame, 4 frames, index 3 and 70 ms gathered, 2 steps wrap to index
    // 1 and 4 ms carry over.
    int steps = _elapsed / _spf;
    _currentIndex = (_currentIndex + steps) % _totalLength;
    show(_currentIndex);
    _elapsed %= _spf;
}

void AnimatedBitmapSequence::remove() {
    rt::Tween::teardown(*this);
    if (_bitmap) removeChild(_bitmap.get());
    _bitmap.reset();
    _bitSeqItem.reset();
    _bitmapSequence->clear();
    _isPlaying = false;
}

void AnimatedBitmapSequence::show(int index) {
    _bitSeqItem = (*_bitmapSequence)[static_cast<size_t>(index)];
    _bitmap->setBitmapData(_bitSeqItem->bitmapData);
    _bitmap->x = -_bitSeqItem->xOrigin;
    _bitmap->y = -_bitSeqItem->yOrigin;
}

}  // namespace zandrel
