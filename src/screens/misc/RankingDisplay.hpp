#pragma once

#include <memory>
#include <vector>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/display/Shape.hpp"
#include "screens/misc/PictureBitmap.hpp"

namespace zandrel {

// A row of icons (stars) centred on its origin that shows a real value: icon
// i (from 0) lit when the value is at least i + 1, lit over its left
// fraction when the value lies between i and i + 1, else unlit. A display
// only: it takes no clicks.
class RankingDisplay : public rt::Container {
public:
    // spacing in pixels; `unused` has no effect (callers pass the interface scale).
    RankingDisplay(BitmapSequenceItemPtr lit, BitmapSequenceItemPtr unlit, double spacing = 5, double unused = 1,
                   int count = 5, double value = 0);
    ~RankingDisplay() override;

    // Redraws at once; with `stopTween` a running animation is stopped first.
    void setValue(double value, bool stopTween = false);
    // Animates the shown value to `value` (cubic in and out); nothing when it
    // is shown already. A new animation replaces one under way.
    void setValueWithTween(double value, double seconds = 0.5);
    void remove();

    int count() const { return static_cast<int>(_displayList.size()); }
    // Whether icon i's lit picture shows, and the part of it (0 to 1).
    double litFraction(int i) const;
    // The icon whose lit picture is clipped, or -1.
    int partialIndex() const { return _partial; }
    const std::shared_ptr<rt::Shape>& clipShape() const { return _mask; }

    // The value shown; the animation drives it.
    double currentValue = 0;

private:
    void draw(double value);

    std::vector<std::shared_ptr<PictureBitmap>> _displayList;
    std::vector<std::shared_ptr<PictureBitmap>> _unlitList;
    std::shared_ptr<rt::Shape> _mask;
    BitmapSequenceItemPtr _lit;
    BitmapSequenceItemPtr _unlit;
    int _partial = -1;
};

using RankingDisplayPtr = std::shared_ptr<RankingDisplay>;

}  // namespace zandrel
