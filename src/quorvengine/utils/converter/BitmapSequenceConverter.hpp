#pragma once

#include <string>
#include <utility>
#include <vector>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/art/Clip.hpp"
#include "runtime/display/DisplayObject.hpp"

namespace zandrel {

// Rasterises vector art (clips, shapes, text, containers of them) into
// trimmed transparent bitmaps whose registration point falls on a whole pixel.
// A negative scale mirrors the art on that axis.
class BitmapSequenceConverter {
public:
    // The drawing as it shows now (a clip at its current frame, with its
    // children), or null when its bounds are empty. The registration point
    // and the size are rounded up to whole pixels, or down with `snapDown`
    // (full-screen backgrounds: no half-transparent edge).
    static BitmapSequenceItemPtr convertSpriteToBitmapSequenceItem(const rt::DisplayObject& drawing, double sx = 1,
                                                                   double sy = 1, bool snapDown = false);

    // Every frame of the clip from the first, leaving out frames with empty
    // bounds (later frames move up). The clip is left stopped on its last frame.
    static std::vector<BitmapSequenceItemPtr> convertMovieClipToBitmapSequence(rt::Clip& clip, double sx = 1,
                                                                               double sy = 1, bool snapDown = false);

    // The named art as loaded: convertMovieClipToBitmapSequence of every frame,
    // and convertSpriteToBitmapSequenceItem of its first, rasterised once per
    // scale and kept in ArtPictureCache (shared: never drawn into).
    static std::vector<BitmapSequenceItemPtr> artFrames(const std::string& art, double sx = 1, double sy = 1,
                                                        bool snapDown = false);
    static BitmapSequenceItemPtr artPicture(const std::string& art, double sx = 1, double sy = 1, bool snapDown = false);
    // The cache's key for the art, a variant of it (a frame chosen inside,
    // say) and the scale it is rasterised at.
    static std::string cacheKey(const std::string& art, const std::string& variant, double sx, double sy, bool snapDown);

    // The first two frames of the named art at one scale, for a two-state
    // widget (up and down, lit and unlit); the first twice when it has one.
    static std::pair<BitmapSequenceItemPtr, BitmapSequenceItemPtr> twoStates(const std::string& art, double scale);
};

}  // namespace zandrel
