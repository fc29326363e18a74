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
