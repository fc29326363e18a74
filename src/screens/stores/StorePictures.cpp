#include "screens/stores/StorePictures.hpp"

#include <algorithm>

#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/art/Clip.hpp"

namespace zandrel {

std::vector<BitmapSequenceItemPtr> StorePictures::fitted(const std::string& clipName) {
    const double sf = GlobalUtil::instance().scaleFactor;
    auto tile = rt::ArtLibrary::load(ART_TILE);
    const rt::Rect t = tile->getBounds(tile.get());
    auto clip = rt::ArtLibrary::load(clipName);
    std::vector<BitmapSequenceItemPtr> pictures;
    for (int frame = 1; frame <= clip->totalFrames(); ++frame) {
        clip->gotoAndStop(frame);
        const rt::Rect f = clip->getBounds(clip.get());
        if (f.width <= 0 || f.height <= 0) continue;
        const double s = std::min(t.width / f.width, t.height / f.height) * FILL * sf;
        pictures.push_back(BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*clip, s, s));
    }
    return pictures;
}

BitmapSequenceItemPtr StorePictures::drawing(const std::string& art, double scale) {
    return BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*rt::ArtLibrary::load(art), scale, scale);
}

}  // namespace zandrel
