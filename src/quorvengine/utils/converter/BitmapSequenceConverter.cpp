/*
 * Turns vector drawings into bitmaps cropped to their inked part, each with the position of the
 * drawing's own origin inside it. artPicture and artFrames ask the picture cache first and convert
 * only on a miss; a single picture may then come from ArtAhead instead of being loaded and drawn.
 * Both kinds share one key format, in which the variant keeps them apart. Conversion also runs on
 * ArtAhead's workers, which is why its scratch bitmap belongs to the thread.
 */
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "quorvengine/utils/converter/ArtAhead.hpp"
#include "quorvengine/utils/converter/ArtPictureCache.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/render/Raster.hpp"

namespace zandrel {

namespace {

// Products of fractional scales land a hair off whole numbers (20.000000001);
// such values count as whole, so they neither gain nor lose a pixel.
constexpr double kWhole = 1e-9;

// The scratch raster's largest size, 8 MB: what it holds for good.
constexpr size_t kScratchPixels = size_t(1) << 21;

// The tolerance grows with the value: at 20 it is 2e-8, so 20.000000001 gives 20 while 20.3 gives
// 21.
double ceilWhole(double v) {
    double r = std::round(v);
    return std::abs(v - r) <= kWhole * std::max(1.0, std::abs(v)) ? r : std::ceil(v);
}

double floorWhole(double v) {
    double r = std::round(v);
    return std::abs(v - r) <= kWhole * std::max(1.0, std::abs(v)) ? r : std::floor(v);
}

}  // namespace

BitmapSequenceItemPtr BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(const rt::DisplayObject& drawing,
                                                                                 double sx, double sy, bool snapDown) {
    const rt::Rect b = drawing.getBounds(&drawing);
    // Written as a negated test so that a NaN size is turned away as well.
    if (!(b.width > 0) || !(b.height > 0)) return nullptr;
    const double ax = std::abs(sx), ay = std::abs(sy);

    // The drawing's top left corner goes to 0,0 before scaling. A negative scale then mirrors it
    // to the negative side, and the next two lines shift it back by its scaled size.
    rt::Matrix t = rt::Matrix::scaling(sx, sy) * rt::Matrix::translation(-b.x, -b.y);
    if (sx < 0) t = rt::Matrix::translation(b.width * ax, 0) * t;
    if (sy < 0) t = rt::Matrix::translation(0, b.height * ay) * t;

    // Where the drawing's own origin lands in the bitmap. With b.x = -3, width 10 and sx = -2 it
    // is (10 - 3) * 2 = 14, the same place the matrix sends x = 0.
    double ox = sx < 0 ? (b.width + b.x) * ax : -b.x * sx;
    double oy = sy < 0 ? (b.height + b.y) * ay : -b.y * sy;
    double w = b.width * ax, h = b.height * ay;

    // Shifts the drawing by less than a pixel so that its origin falls on a whole one. An origin
    // at 2.3 in a width of 5 moves by 0.7 to 3, and the width becomes 5.7, rounded up to 6; with
    // snapDown it moves by -0.3 to 2, and 4.7 is cut to 4.
    const double dx = (snapDown ? floorWhole(ox) : ceilWhole(ox)) - ox;
    const double dy = (snapDown ? floorWhole(oy) : ceilWhole(oy)) - oy;
    t = rt::Matrix::translation(dx, dy) * t;
    ox += dx;
    w += dx;
    oy += dy;
    h += dy;
    // Art thinner than a pixel still gets one.
    const int pw = std::max(1, static_cast<int>(snapDown ? floorWhole(w) : ceilWhole(w)));
    const int ph = std::max(1, static_cast<int>(snapDown ? floorWhole(h) : ceilWhole(h)));

    // Rasterised in one scratch bitmap kept for the thread, and only the inked
    // part copied out: no picture-sized allocation cleared and faulted in each
    // time. Pictures larger than it may grow to take a bitmap of their own.
    thread_local rt::BitmapData kept(1, 1);
    const bool large = static_cast<size_t>(pw) * static_cast<size_t>(ph) > kScratchPixels;
    auto own = large ? std::make_shared<rt::BitmapData>(pw, ph) : nullptr;
    rt::BitmapData& scratch = large ? *own : kept;
    if (!large) scratch.reshape(pw, ph);
    rt::Raster::draw(drawing, t, scratch);

    auto item = std::make_shared<BitmapSequenceItem>();
    const int originX = static_cast<int>(std::lround(ox));
    const int originY = static_cast<int>(std::lround(oy));
    // When nothing was inked the full blank bitmap is kept, so the result is still a picture and
    // not null.
    rt::IntRect r = scratch.opaqueBounds();
    const rt::IntRect whole{0, 0, pw, ph};
    if (r.isEmpty()) r = whole;
    // The kept scratch is drawn over by this thread's next conversion, so its pixels have to be
    // copied; a bitmap made for this picture alone can be handed over when there is nothing to
    // crop.
    item->bitmapData = large && r == whole ? own : scratch.copyRect(r);
    // The origin is measured from the cropped corner: an origin at 3 with ink starting at 2
    // becomes 1, and it is negative when the ink starts beyond the origin.
    item->xOrigin = originX - r.x;
    item->yOrigin = originY - r.y;
    return item;
}

std::vector<BitmapSequenceItemPtr> BitmapSequenceConverter::convertMovieClipToBitmapSequence(rt::Clip& clip, double sx,
                                                                                             double sy, bool snapDown) {
    std::vector<BitmapSequenceItemPtr> items;
    // Frames count from 1. One without a size adds no item, so later items move up and an index
    // need not match its frame number.
    for (int k = 1; k <= clip.totalFrames(); ++k) {
        clip.gotoAndStop(k);
        if (auto item = convertSpriteToBitmapSequenceItem(clip, sx, sy, snapDown)) items.push_back(std::move(item));
    }
    return items;
}

std::string BitmapSequenceConverter::cacheKey(const std::string& art, const std::string& variant, double sx, double sy,
                                              bool snapDown) {
    char scale[64];
    // Seventeen significant digits tell any two different doubles apart, so close scales never
    // share an entry.
    std::snprintf(scale, sizeof scale, "|%.17g|%.17g|%d", sx, sy, snapDown ? 1 : 0);
    return art + "|" + variant + scale;
}

std::vector<BitmapSequenceItemPtr> BitmapSequenceConverter::artFrames(const std::string& art, double sx, double sy,
                                                                      bool snapDown) {
    return ArtPictureCache::instance().get(cacheKey(art, "frames", sx, sy, snapDown), [&] {
        return convertMovieClipToBitmapSequence(*rt::ArtLibrary::load(art), sx, sy, snapDown);
    });
}

BitmapSequenceItemPtr BitmapSequenceConverter::artPicture(const std::string& art, double sx, double sy, bool snapDown) {
    const std::string key = cacheKey(art, "picture", sx, sy, snapDown);
    return ArtPictureCache::instance().one(key, [&] {
        if (auto ahead = ArtAhead::take(key)) return *ahead;
        return convertSpriteToBitmapSequenceItem(*rt::ArtLibrary::load(art), sx, sy, snapDown);
    });
}

std::pair<BitmapSequenceItemPtr, BitmapSequenceItemPtr> BitmapSequenceConverter::twoStates(const std::string& art,
                                                                                        double scale) {
    const auto frames = artFrames(art, scale, scale);
    // Art with a single picture gives it for both states; with none, at throws std::out_of_range.
    return {frames.at(0), frames.size() > 1 ? frames[1] : frames[0]};
}

}  // namespace zandrel
