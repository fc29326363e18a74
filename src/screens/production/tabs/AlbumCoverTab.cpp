/*
 * Renders the cover art frames as small pictures and hands them to the shared grid, whose clicks
 * go on to the tab's callback.
 */
#include "screens/production/tabs/AlbumCoverTab.hpp"

#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"

namespace zandrel {

std::vector<BitmapSequenceItemPtr> AlbumCoverTab::renderCovers(double scale) {
    return BitmapSequenceConverter::artFrames("AlbumCovers", scale, scale);
}

void AlbumCoverTab::generateTab() {
    addTitles(LOC_ALBCOVER, LOC_ALBCOVER, 0);
    // Four a row, 10 units apart, under the heading.
    addGrid(renderCovers(THUMB_SCALE * GlobalUtil::instance().scaleFactor), 4, 10, -122, [this](int index) {
        // Clicks count only while the tab is active and has a callback.
        if (_active && _callback) _callback(index);
    });
}

}  // namespace zandrel
