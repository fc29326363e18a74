#include <gtest/gtest.h>

#include "../runtime/AppFixture.hpp"
#include "ArtTestSupport.hpp"
#include "runtime/art/VectorCache.hpp"
#include "runtime/display/Stage.hpp"

namespace {

class SharedRasterTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        rt::VectorCache::clearShared();
    }
    void TearDown() override {
        rt::VectorCache::clearShared();
        AppFixture::TearDown();
    }
    std::shared_ptr<rt::Clip> placed(double x, double scale) {
        auto clip = loadFixture("ThreeFrames.svg");
        clip->x = x;
        clip->y = 100;
        clip->scaleX = clip->scaleY = scale;
        stage().addChild(clip);
        return clip;
    }
};

}  // namespace

// Clips of one art shown at one scale are drawn from one raster, made by the
// first; another scale or another frame makes its own.
TEST_F(SharedRasterTest, ClipsOfOneArtAtOneScaleShareTheirRaster) {
    auto first = placed(100, 3);
    ASSERT_TRUE(app->grabFrame());
    const size_t one = rt::VectorCache::sharedBytes();
    EXPECT_GT(one, 0u);
    auto second = placed(300, 3);
    auto shot = app->grabFrame();
    ASSERT_TRUE(shot);
    EXPECT_EQ(rt::VectorCache::sharedBytes(), one) << "the second clip drew from the first one's raster";
    // Both show the red square of frame 1, 60 pixels wide, where they stand.
    for (int x : {100, 300}) {
        EXPECT_EQ(rgbOf(shot->getPixel32(x, 100)), 0xFF6B6Bu) << x;
        EXPECT_EQ(rgbOf(shot->getPixel32(x + 25, 100 + 25)), 0xFF6B6Bu) << x;
        EXPECT_EQ(rgbOf(shot->getPixel32(x + 35, 100)), 0u) << x;
    }
    second->gotoAndStop(3);
    auto larger = placed(500, 6);
    shot = app->grabFrame();
    EXPECT_GT(rt::VectorCache::sharedBytes(), one);
    EXPECT_EQ(rgbOf(shot->getPixel32(300, 100 + 40)), 0x4D96FFu) << "frame 3, the tall blue bar";
    EXPECT_EQ(rgbOf(shot->getPixel32(300 + 20, 100)), 0u);
    EXPECT_EQ(rgbOf(shot->getPixel32(500 + 55, 100)), 0xFF6B6Bu) << "twice the scale, its own raster";
    rt::VectorCache::clearShared();
    EXPECT_EQ(rt::VectorCache::sharedBytes(), 0u);
}

// While a clip's scale moves by a step a frame (a tween) it is drawn from the
// raster it has, scaled, at the size it is shown; at rest it is made again at
// the scale shown.
TEST_F(SharedRasterTest, AScaleOnTheMoveKeepsItsRasterUntilItRests) {
    auto clip = placed(200, 3);
    ASSERT_TRUE(app->grabFrame());
    const size_t one = rt::VectorCache::sharedBytes();
    std::shared_ptr<rt::BitmapData> shot;
    for (double scale : {3.03, 3.06, 3.09, 3.12}) {
        clip->scaleX = clip->scaleY = scale;
        shot = app->grabFrame();
        ASSERT_TRUE(shot);
    }
    EXPECT_EQ(rt::VectorCache::sharedBytes(), one) << "no raster made while the scale moved";
    // The square is 20 units wide: 62.4 pixels at 3.12, as far as its raster's 3 would give 60.
    EXPECT_EQ(rgbOf(shot->getPixel32(200 + 30, 100)), 0xFF6B6Bu);
    EXPECT_EQ(rgbOf(shot->getPixel32(200 + 33, 100)), 0u);
    ASSERT_TRUE(app->grabFrame());
    EXPECT_GT(rt::VectorCache::sharedBytes(), one) << "made again at rest";
}

// Two frames shown by turns that together pass the clip's own budget are both
// kept: neither is rasterised again.
TEST_F(SharedRasterTest, TwoLargeFramesByTurnsAreBothKept) {
    auto clip = placed(200, 80);  // frame 1 is 10 MB of raster, frame 3 is 7.7 MB
    for (int frame : {1, 3}) {
        clip->gotoAndStop(frame);
        ASSERT_TRUE(app->grabFrame());
    }
    rt::VectorCache::clearShared();
    for (int frame : {1, 3, 1, 3}) {
        clip->gotoAndStop(frame);
        ASSERT_TRUE(app->grabFrame());
    }
    EXPECT_EQ(rt::VectorCache::sharedBytes(), 0u) << "a frame was rasterised again";
}

// A composed clip prepared where it stands draws its whole story from the
// rasters made then (a still part's later frame, a nested clip that appears
// later), and shows what it showed before.
TEST_F(SharedRasterTest, APreparedStoryMakesNoRasterWhileItPlays) {
    auto scene = loadFixture("Scene.clip.json");
    scene->x = 300;
    scene->y = 200;
    scene->scaleX = scene->scaleY = 2;
    stage().addChild(scene);
    scene->gotoAndStop(1);
    auto before = app->grabFrame();
    ASSERT_TRUE(before);
    const size_t first = rt::VectorCache::sharedBytes();
    scene->prepare(scene->concatenatedMatrix());
    EXPECT_GT(rt::VectorCache::sharedBytes(), first);
    auto after = app->grabFrame();
    ASSERT_TRUE(after);
    for (int y = 0; y < before->height(); y += 3)
        for (int x = 0; x < before->width(); x += 3)
            ASSERT_EQ(before->getPixel32(x, y), after->getPixel32(x, y)) << x << "," << y;
    rt::VectorCache::clearShared();
    for (int frame = 2; frame <= 5; ++frame) {
        scene->gotoAndStop(frame);
        ASSERT_TRUE(app->grabFrame());
    }
    EXPECT_EQ(rt::VectorCache::sharedBytes(), 0u) << "a raster was made while it played";
}
