#pragma once

#include <memory>

#include "runtime/display/Container.hpp"

namespace rt {
class Clip;
}

namespace zandrel {

class PictureBitmap;

// A scroll position indicator: a thumb that travels along a vertical track.
// Never takes the pointer.
class ScrollBar : public rt::Container {
public:
    // clip: frame 1 the track, frame 2 the thumb, both centred; rasterised at scale.
    ScrollBar(rt::Clip& clip, double scale);

    // 0 puts the thumb at the top of the track, 1 at the bottom.
    void update(double fraction);
    void remove();

    double thumbY() const;
    double top() const { return _top; }
    double bottom() const { return _bottom; }

private:
    std::shared_ptr<PictureBitmap> _track;
    std::shared_ptr<rt::Container> _thumb;
    double _top = 0;
    double _bottom = 0;
    double _travel = 0;
};

}  // namespace zandrel
