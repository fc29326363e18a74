#pragma once

#include <functional>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Bitmap.hpp"

namespace zandrel {

// One grade word rising and fading where a note was judged.
class ScoreDisplay : public rt::Bitmap {
public:
    // Called from update once the word has faded out.
    using RemovalCallback = std::function<void(ScoreDisplay&)>;

    explicit ScoreDisplay(RemovalCallback onFaded);

    // Shows the picture opaque with its registration point at (x, y).
    void init(const BitmapSequenceItemPtr& picture, int x, int y);
    // One frame: fades and drifts upwards, faster as it fades.
    void update();
    void remove();

private:
    RemovalCallback _onFaded;
    double _riseStep = 0;
};

}  // namespace zandrel
