#include "screens/production/tabs/AlbumCoverTab.hpp"

#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/art/ArtLibrary.hpp"

namespace zandrel {

void AlbumCoverTab::generateTab() {
    const double s = THUMB_SCALE * GlobalUtil::instance().scaleFactor;
    addTitles(LOC_ALBCOVER, LOC_ALBCOVER, 0);
    addGrid(BitmapSequenceConverter::convertMovieClipToBitmapSequence(*rt::ArtLibrary::load(ART_COVERS), s, s), PER_ROW,
            GAP, GRID_TOP, [this](int index) {
                if (_active && _callback) _callback(index);
            });
}

}  // namespace zandrel
