/*
 * Rasterises art clips for store entries and hands the results to the shared picture cache. Both
 * fitted overloads pass the cache a key and a lambda that calls fit, which measures a frame
 * against the tile art. The scale factor is part of the key, so pictures made at different scales
 * stay apart.
 */
#include "screens/stores/StorePictures.hpp"

#include <algorithm>

#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/ArtPictureCache.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/art/Clip.hpp"

namespace zandrel {

namespace {

BitmapSequenceItemPtr fit(rt::Clip& clip, int frame) {
    auto tile = rt::ArtLibrary::load(StorePictures::ART_TILE);
    const rt::Rect t = tile->getBounds(tile.get());
    clip.gotoAndStop(frame);
    const rt::Rect f = clip.getBounds(&clip);
    if (f.width <= 0 || f.height <= 0) return nullptr;
    // The smaller ratio keeps the frame inside the tile both ways: 100 by 100 on a 200 by 100 tile
    // gives min(2, 1) * 0.9 = 0.9, then times scaleFactor.
    const double s = std::min(t.width / f.width, t.height / f.height) * StorePictures::FILL *
                     GlobalUtil::instance().scaleFactor;
    return BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(clip, s, s);
}

}  // namespace

std::vector<BitmapSequenceItemPtr> StorePictures::fitted(const std::string& clipName) {
    const double sf = GlobalUtil::instance().scaleFactor;
    return ArtPictureCache::instance().get(BitmapSequenceConverter::cacheKey(clipName, "fitted", sf, sf, false), [&] {
        auto clip = rt::ArtLibrary::load(clipName);
        std::vector<BitmapSequenceItemPtr> pictures;
        // Empty frames are skipped and later pictures move up: with frame 2 empty, frame 3 lands
        // at index 1.
        for (int frame = 1; frame <= clip->totalFrames(); ++frame)
            if (auto picture = fit(*clip, frame)) pictures.push_back(picture);
        return pictures;
    });
}

BitmapSequenceItemPtr StorePictures::fitted(const std::string& clipName, int frame) {
    const double sf = GlobalUtil::instance().scaleFactor;
    const std::string variant = "fitted" + std::to_string(frame);
    return ArtPictureCache::instance().one(BitmapSequenceConverter::cacheKey(clipName, variant, sf, sf, false),
                                           [&] { return fit(*rt::ArtLibrary::load(clipName), frame); });
}

BitmapSequenceItemPtr StorePictures::drawing(const std::string& art, double scale) {
    return BitmapSequenceConverter::artPicture(art, scale, scale);
}

}  // namespace zandrel
