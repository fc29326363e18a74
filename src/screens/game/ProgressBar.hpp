#pragma once

#include <memory>

#include "runtime/display/Container.hpp"
#include "screens/misc/PictureBitmap.hpp"

namespace zandrel {

// The song's progress: a fill over its track, shown through a mask that
// slides in from the left as the fraction grows.
class ProgressBar : public rt::Container {
public:
    static constexpr const char* ART = "GameProgressBar";

    // Built empty.
    ProgressBar();
    // Not clamped: below 0 nothing shows; past 1 the fill loses its left part.
    void update(double fraction);
    void remove();

    const std::shared_ptr<PictureBitmap>& fill() const { return _fill; }
    const std::shared_ptr<PictureBitmap>& maskPicture() const { return _mask; }

private:
    std::shared_ptr<PictureBitmap> _fill;
    std::shared_ptr<PictureBitmap> _mask;
    double _origX = 0;
    double _width = 0;
};

}  // namespace zandrel
