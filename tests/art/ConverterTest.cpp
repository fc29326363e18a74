/*
 * Checks how BitmapSequenceConverter turns a display object into a bitmap and an origin: how
 * bounds snap to whole pixels, how scale and mirroring act, what is trimmed, and when there is no
 * picture. The origin is the registration point counted in pixels from the bitmap's top left
 * corner, so a point of the art is found at the origin plus its scaled position, and the origin is
 * negative when the art lies wholly to the right of or below that point. The tests draw shapes,
 * containers, text and SVG fixtures with known geometry, convert them, and read back size, origin
 * and single pixels.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ArtTestSupport.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/text/TextField.hpp"

using zandrel::BitmapSequenceConverter;

namespace {

struct BoundsCase {
    // Also names the test through caseName; gtest needs the names within one suite to differ.
    const char* what;
    // In the drawing's own units, before sx and sy are applied; a negative factor mirrors.
    rt::Rect bounds;
    double sx, sy;
    bool snapDown;
    int xOrigin, yOrigin, width, height;
};

// An opaque rectangle fills its pixels up to the edges, so no trimming hides
// the size of the bitmap the rules make.
std::shared_ptr<rt::Shape> filledRect(const rt::Rect& r, uint32_t rgb = 0x4D96FF) {
    auto s = std::make_shared<rt::Shape>();
    s->beginFill(rgb);
    s->drawRect(r.x, r.y, r.width, r.height);
    return s;
}

class ConverterBounds : public ::testing::TestWithParam<BoundsCase> {};

// Worked for bounds of -10.5 to 10.5 on x: rounding up moves the edges out to -11 and 11, giving
// origin 11 and width 22, while floor snapping moves them in to -10 and 10, giving origin 10 and
// width 20.
TEST_P(ConverterBounds, OriginAndSizeFollowTheSnappingRules) {
    const BoundsCase& c = GetParam();
    auto shape = filledRect(c.bounds);
    auto item = BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*shape, c.sx, c.sy, c.snapDown);
    // The converter returns null for empty bounds, so the test must stop here before the item is
    // dereferenced.
    ASSERT_TRUE(item);
    EXPECT_EQ(item->xOrigin, c.xOrigin);
    EXPECT_EQ(item->yOrigin, c.yOrigin);
    EXPECT_EQ(item->bitmapData->width(), c.width);
    EXPECT_EQ(item->bitmapData->height(), c.height);
}

// Mirroring swaps the edges before the origin is taken: -10 to 20 on x becomes -20 to 10, so the
// origin is 20 and the width stays 30. In the last case, 0.2 to 0.7 holds no whole pixel, yet the
// bitmap is still one pixel wide and high, as a size of zero would be no picture.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConverterBounds,
    ::testing::Values(
        BoundsCase{"fractional, rounded up", {-10.5, -20.25, 21, 40.5}, 1, 1, false, 11, 21, 22, 42},
        BoundsCase{"fractional, floor snapping", {-10.5, -20.25, 21, 40.5}, 1, 1, true, 10, 20, 20, 40},
        BoundsCase{"whole bounds: no shift", {-10, -5, 30, 10}, 1, 1, false, 10, 5, 30, 10},
        BoundsCase{"whole bounds, floor snapping: no shift", {-10, -5, 30, 10}, 1, 1, true, 10, 5, 30, 10},
        BoundsCase{"mirrored on x", {-10, -5, 30, 10}, -1, 1, false, 20, 5, 30, 10},
        BoundsCase{"mirrored on y", {-10, -5, 30, 10}, 1, -1, false, 10, 5, 30, 10},
        BoundsCase{"mirrored on both, fractional", {-10.5, -20.25, 21, 40.5}, -1, -1, false, 11, 21, 22, 42},
        BoundsCase{"half scale", {-40, -40, 80, 80}, 0.5, 0.5, false, 20, 20, 40, 40},
        BoundsCase{"double scale of fractional bounds", {-10.5, -20.25, 21, 40.5}, 2, 2, false, 21, 41, 42, 82},
        // 50 × 1.1 lands a hair above 55 in floating point; it must not gain a pixel.
        BoundsCase{"fractional scale of whole bounds", {-50, -50, 100, 100}, 1.1, 1.1, false, 55, 55, 110, 110},
        BoundsCase{"registration point outside the art", {10, 20, 5, 5}, 1, 1, false, -10, -20, 5, 5},
        BoundsCase{"thinner than a pixel, floor snapping", {0.2, 0.2, 0.5, 0.5}, 1, 1, true, -1, -1, 1, 1}),
    [](const auto& p) { return caseName(p.param.what); });

TEST(Converter, EmptyBoundsGiveNoPicture) {
    rt::Shape empty;
    EXPECT_EQ(BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(empty), nullptr);
    // Ten wide but without height: one side of zero is enough to make the bounds empty.
    auto line = filledRect({0, 0, 10, 0});
    EXPECT_EQ(BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*line), nullptr);
}

TEST(Converter, MirroringPutsTheRightEdgeOnColumnZero) {
    // Left half red, right half blue: mirrored, blue comes first.
    auto shape = std::make_shared<rt::Shape>();
    shape->beginFill(0xFF0000);
    shape->drawRect(-10, -5, 15, 10);
    shape->beginFill(0x0000FF);
    shape->drawRect(5, -5, 15, 10);
    auto plain = BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*shape);
    auto mirrored = BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*shape, -1, 1);
    ASSERT_TRUE(plain && mirrored);
    // Row 5 is y = 0 in the art. The drawing runs from -10 to 20 with the colours meeting at 5, so
    // it is 30 columns wide; mirrored, column 0 shows the old right edge and column 29 the old
    // left edge.
    EXPECT_EQ(plain->bitmapData->getPixel32(0, 5), 0xFFFF0000u);
    EXPECT_EQ(mirrored->bitmapData->getPixel32(0, 5), 0xFF0000FFu);
    EXPECT_EQ(mirrored->bitmapData->getPixel32(29, 5), 0xFFFF0000u);
    EXPECT_EQ(mirrored->xOrigin, 20);
}

TEST(Converter, TrimsToTheVisiblePixelsAndMovesTheOrigin) {
    // A transparent fill counts for the bounds but draws nothing.
    rt::Shape shape;
    shape.beginFill(0, 0);
    shape.drawRect(-50, -50, 100, 100);
    shape.beginFill(0xFF0000);
    shape.drawRect(10, 10, 5, 5);
    auto item = BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(shape);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->bitmapData->width(), 5);
    EXPECT_EQ(item->bitmapData->height(), 5);
    // Untrimmed, the bitmap would be 100 x 100 with its origin at 50. The red square starts at
    // column 60, so cutting 60 columns and rows leaves 50 - 60 = -10: the registration point now
    // lies outside the bitmap.
    EXPECT_EQ(item->xOrigin, -10);
    EXPECT_EQ(item->yOrigin, -10);
    EXPECT_EQ(item->bitmapData->getPixel32(0, 0), 0xFFFF0000u);
}

TEST(Converter, ArtWithBoundsButNoVisiblePixelKeepsItsWholeTransparentBitmap) {
    rt::Shape shape;
    shape.beginFill(0xFF0000, 0);
    shape.drawRect(-50, -25, 100, 50);
    auto item = BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(shape);
    ASSERT_TRUE(item);
    // With no visible pixel there is nothing to trim to, so the size and origin come straight from
    // the bounds. An invisible hit area keeps its extent this way, unlike art with empty bounds,
    // which gives null.
    EXPECT_EQ(item->bitmapData->width(), 100);
    EXPECT_EQ(item->bitmapData->height(), 50);
    EXPECT_EQ(item->xOrigin, 50);
    EXPECT_EQ(item->yOrigin, 25);
    EXPECT_TRUE(item->bitmapData->opaqueBounds().isEmpty());

    // The same from an SVG hit area.
    auto svg = BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*loadFixture("Invisible.svg"));
    ASSERT_TRUE(svg);
    EXPECT_EQ(svg->bitmapData->width(), 16);
    EXPECT_EQ(svg->bitmapData->height(), 8);
    EXPECT_EQ(svg->xOrigin, 8);
    EXPECT_EQ(svg->yOrigin, 4);
    EXPECT_TRUE(svg->bitmapData->opaqueBounds().isEmpty());
}

TEST(Converter, SvgArtWithFractionalBoundsSnapsLikeAnyOther) {
    auto clip = loadFixture("Fractional.svg");
    // These four values are exact in binary floating point, so plain equality will do.
    EXPECT_EQ(clip->getBounds(clip.get()), (rt::Rect{-10.5, -20.25, 21, 40.5}));
    auto up = BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*clip);
    auto down = BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*clip, 1, 1, true);
    ASSERT_TRUE(up && down);
    EXPECT_EQ(up->xOrigin, 11);
    EXPECT_EQ(up->yOrigin, 21);
    EXPECT_EQ(up->bitmapData->width(), 22);
    EXPECT_EQ(up->bitmapData->height(), 42);
    // The outer columns are half covered: partly transparent, not cut.
    EXPECT_GT(alphaOf(up->bitmapData->getPixel32(0, 20)), 0u);
    // Column 0 covers x from -11 to -10 and the art begins at -10.5. Row 20 lies far from the top
    // and bottom rows, which are only partly covered themselves.
    EXPECT_LT(alphaOf(up->bitmapData->getPixel32(0, 20)), 255u);
    EXPECT_EQ(down->xOrigin, 10);
    EXPECT_EQ(down->yOrigin, 20);
    EXPECT_EQ(down->bitmapData->width(), 20);
    EXPECT_EQ(down->bitmapData->height(), 40);
    // Floor snapping cuts the partial rows and columns: every edge pixel is opaque.
    EXPECT_EQ(alphaOf(down->bitmapData->getPixel32(0, 0)), 255u);
    // The two opposite corners touch all four edges between them, so a partly covered row or
    // column on any side would show in one of them.
    EXPECT_EQ(alphaOf(down->bitmapData->getPixel32(19, 39)), 255u);
}

TEST(Converter, AClipWithAnEmptyFrameGivesOneItemFewerAndIsLeftOnItsLastFrame) {
    auto clip = loadFixture("ThreeFrames.svg");
    // Started on purpose, so that the stopped clip at the end is the conversion's doing.
    clip->play();
    auto items = BitmapSequenceConverter::convertMovieClipToBitmapSequence(*clip);
    // Frame 2 is empty and gives no item, not a null one. An index into the result is therefore
    // not a frame number less one once a clip has empty frames.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->bitmapData->width(), 20);
    EXPECT_EQ(items[0]->xOrigin, 10);
    // The third frame's picture moved up to index 1.
    EXPECT_EQ(items[1]->bitmapData->width(), 10);
    EXPECT_EQ(items[1]->bitmapData->height(), 30);
    EXPECT_EQ(items[1]->xOrigin, 5);
    EXPECT_EQ(items[1]->yOrigin, 15);
    EXPECT_EQ(items[1]->bitmapData->getPixel32(5, 15), 0xFF4D96FFu);
    // The conversion steps the clip itself through its frames and does not return to the frame it
    // began on.
    EXPECT_EQ(clip->currentFrame(), 3);
    EXPECT_FALSE(clip->isPlaying());
}

TEST(Converter, DrawsContainersWithTheirChildrenAndTransforms) {
    auto box = std::make_shared<rt::Container>();
    auto square = filledRect({-5, -5, 10, 10}, 0xFF0000);
    square->x = 20;
    square->scaleX = 2;
    box->addChild(square);
    auto sun = loadFixture("ThreeFrames.svg");  // frame 1: a 20 × 20 square about the origin
    sun->y = -30;
    box->addChild(sun);
    auto item = BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*box, 2, 2);
    ASSERT_TRUE(item);
    // Bounds: x from -10 (the clip) to 30 (the stretched square), y from -40 to 5.
    EXPECT_EQ(item->xOrigin, 20);
    // In art units the square covers 10 to 30 by -5 to 5 and the clip -10 to 10 by -40 to -20.
    // Together they are 40 x 45, which scale 2 turns into 80 x 90 with the origin at (20, 80).
    EXPECT_EQ(item->yOrigin, 80);
    EXPECT_EQ(item->bitmapData->width(), 80);
    EXPECT_EQ(item->bitmapData->height(), 90);
    // The centre of the stretched square, (20, 0) in the box; the next pixel is the centre of the
    // clip, (0, -30).
    EXPECT_EQ(item->bitmapData->getPixel32(20 + 2 * 20, 80), 0xFFFF0000u);
    EXPECT_EQ(item->bitmapData->getPixel32(20, 80 - 60), 0xFFFF6B6Bu);
    // Nothing between them.
    EXPECT_EQ(alphaOf(item->bitmapData->getPixel32(20 + 2 * 12, 80 - 2 * 30)), 0u);
}

TEST(Converter, TheDrawingsOwnPlacementIsIgnored) {
    auto shape = filledRect({-10, -10, 20, 20});
    auto a = BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*shape);
    // Position, scale and alpha say how a parent shows the drawing. If they counted here, the
    // width would grow from 20 to 60 and the fill would be mostly transparent. In a container they
    // do count for the children.
    shape->x = 300;
    shape->scaleX = 3;
    shape->alpha = 0.2;
    auto b = BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*shape);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->bitmapData->width(), b->bitmapData->width());
    EXPECT_EQ(a->xOrigin, b->xOrigin);
    EXPECT_EQ(b->bitmapData->getPixel32(10, 10), 0xFF4D96FFu);
}

TEST(Converter, RasterisesTextAtTheScaleAsked) {
    rt::TextFormat format;
    format.size = 30;
    rt::TextField field(format);
    field.setAutoSize(rt::AutoSize::Left);
    field.setText("Zandrel");
    auto one = BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(field);
    auto two = BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(field, 2, 2);
    ASSERT_TRUE(one && two);
    // Trimmed to the ink, which lies inside the field (origin at its corner).
    EXPECT_LE(one->bitmapData->width(), static_cast<int>(std::ceil(field.fieldWidth())));
    // The ink starts at or to the right of the field's corner, so after trimming the corner lies
    // on or left of column 0.
    EXPECT_LE(one->xOrigin, 0);
    // Not exactly double: edges are smoothed and trimmed to whole pixels separately at either
    // scale, which can shift them by a pixel or so.
    EXPECT_NEAR(two->bitmapData->width(), 2.0 * one->bitmapData->width(), 3);
    EXPECT_NEAR(two->bitmapData->height(), 2.0 * one->bitmapData->height(), 3);
    EXPECT_FALSE(two->bitmapData->opaqueBounds().isEmpty());
}

// Pictures are rasterised one after another in the same memory: a picture
// made after a larger one shows nothing of it, and each owns its pixels.
TEST(Converter, APictureMadeAfterALargerOneHoldsOnlyItsOwnPixels) {
    // Has to come first, be the larger one and be opaque in its corner, so that anything left over
    // in the memory would show at (1, 1) of the second picture.
    auto big = BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*filledRect({0, 0, 300, 200}, 0xFF6B6B));
    auto ring = std::make_shared<rt::Shape>();
    ring->beginFill(0x6BCB77);
    ring->drawCircle(40, 40, 40);
    auto small = BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*ring);
    ASSERT_TRUE(big && small);
    EXPECT_EQ(small->bitmapData->width(), 80);
    // Pixel (1, 1) is about 55 from the centre (40, 40) and the radius is 40, so the disc cannot
    // colour it.
    EXPECT_EQ(alphaOf(small->bitmapData->getPixel32(1, 1)), 0u) << "the corner outside the disc is clear";
    EXPECT_EQ(rgbOf(small->bitmapData->getPixel32(40, 40)), 0x6BCB77u);
    // Read only after the second conversion, since reused memory would have been overwritten by
    // then.
    EXPECT_EQ(big->bitmapData->getPixel32(1, 1), 0xFFFF6B6Bu) << "the first picture is untouched by the second";
}

}  // namespace
