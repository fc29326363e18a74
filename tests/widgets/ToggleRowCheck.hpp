#pragma once
// Checks a row of labelled toggles on one button picture, in the current
// language, each left up: the labels are drawn at one size, the one at which the widest
// keeps its room (each label shows the same share of its width at half the
// button's height, none more than all of it), and every label's drawn pixels
// keep from the drawn button's ends, at its middle row, about the quarter of
// the button's height that a full-size label keeps above and below.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "screens/misc/TextDisplay.hpp"
#include "screens/misc/ToggleObject.hpp"

namespace zandrel::test {

// Each toggle with its label's text id.
using LabelledToggles = std::vector<std::pair<ToggleObjectPtr, const char*>>;

inline void expectOneLabelSizeWithRoomAtTheEnds(const LabelledToggles& row) {
    constexpr double PIXEL = 1.0;  // whole pixels and the shadow's offset
    std::vector<double> shares;
    for (const auto& [toggle, label] : row) {
        SCOPED_TRACE(label);
        toggle->untoggle();  // on the up picture: a down one may be taller (a tick above it)
        const BitmapSequenceItem& picture = *toggle->shownState();
        const BitmapSequenceItem& drawn = *toggle->shownLabel()->item();
        const double height = picture.bitmapData->height();
        const double full =
            TextDisplay::generateBitmapSequenceItem(label, height / 2, 0xFFFFFF, 1)->bitmapData->width();
        shares.push_back(drawn.bitmapData->width() / full);
        // Both on the toggle's origin, each through its own.
        const auto& rows = picture.bitmapData->inkedColumns();
        const auto middle = rows[rows.size() / 2];
        const auto ink = drawn.bitmapData->opaqueBounds();
        const double room = height / 4 - PIXEL;
        EXPECT_GE((ink.x - drawn.xOrigin) - (middle.first - picture.xOrigin), room);
        EXPECT_GE((middle.end - picture.xOrigin) - (ink.x + ink.width - drawn.xOrigin), room);
    }
    const auto [least, most] = std::minmax_element(shares.begin(), shares.end());
    EXPECT_NEAR(*least, *most, 0.05) << "labels at different sizes";
    EXPECT_LE(*most, 1.0 + 1e-9);
}

}  // namespace zandrel::test
