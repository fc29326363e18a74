#pragma once

#include <string>
#include <vector>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"

namespace zandrel {

// The pictures of a store's entries: every frame of an art clip rasterised
// so that it fits the shared tile background, at 0.9 of the tightest fit.
class StorePictures {
public:
    static constexpr const char* ART_TILE = "MusicStoreSelectionItemHolder";
    static constexpr double FILL = 0.9;

    StorePictures() = delete;
    // One picture a frame, in frame order.
    static std::vector<BitmapSequenceItemPtr> fitted(const std::string& clip);
    // The picture of one frame (from 1); null for an empty frame.
    static BitmapSequenceItemPtr fitted(const std::string& clip, int frame);
    // A drawing of the library at a scale (its first frame).
    static BitmapSequenceItemPtr drawing(const std::string& art, double scale);
};

}  // namespace zandrel
