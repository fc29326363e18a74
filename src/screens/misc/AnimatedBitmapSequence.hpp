#pragma once

#include <memory>
#include <vector>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/Container.hpp"

namespace zandrel {

// Plays rasterised frames on its owner's clock: the owner calls update with
// the milliseconds of each of its frames. The container's origin is the
// registration point of the frame shown.
class AnimatedBitmapSequence : public rt::Container {
public:
    using Frames = std::vector<BitmapSequenceItemPtr>;

    // Shows frame 0 and plays, one frame per 1000 / (the stage's frame rate) ms.
    // The list is the creator's own: remove() empties it. It needs at least
    // one frame (std::invalid_argument otherwise).
    explicit AnimatedBitmapSequence(std::shared_ptr<Frames> frames);

    // Frame time = whole part of 1000 / fps (30 gives 33 ms). Values not above
    // 0 are ignored; the frame time is at least 1 ms.
    void setFramesPerSecond(int fps);
    void play();
    // Shows frame `index` (from 0) and stops; the gathered time starts again at 0.
    // An index outside the frames changes nothing.
    void gotoAndStop(int index);
    // The owner's tick: `ms` since its previous update.
    void update(int ms);
    // Detaches it, drops the bitmap shown and empties the creator's list.
    void remove();

    int currentIndex() const { return _currentIndex; }
    int totalFrames() const { return _totalLength; }
    int frameTime() const { return _spf; }
    int elapsed() const { return _elapsed; }
    bool isPlaying() const { return _isPlaying; }

private:
    void show(int index);

    std::shared_ptr<Frames> _bitmapSequence;
    BitmapSequenceItemPtr _bitSeqItem;
    std::shared_ptr<rt::Bitmap> _bitmap;
    int _currentIndex = 0;
    int _totalLength = 0;
    int _spf = 16;
    bool _isPlaying = true;
    int _elapsed = 0;
};

}  // namespace zandrel
