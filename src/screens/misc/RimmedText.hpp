#pragma once

#include <cstdint>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"

namespace zandrel {

// A rasterised text drawn over a hard rim of one colour and a black outer
// glow, so that it reads on any ground (the gig's grade words and count-in).
class RimmedText {
public:
    RimmedText() = delete;

    // The text over its rim (`rimUnits` design units wide) and glow, on a
    // canvas grown by their reach. The registration point is the bottom
    // centre of the rim: a word put on the screen's bottom edge stands wholly
    // above it.
    static BitmapSequenceItemPtr withRimAndGlow(const BitmapSequenceItemPtr& text, uint32_t rimColour, double rimUnits,
                                                double scale);
};

}  // namespace zandrel
