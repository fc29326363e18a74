/*
 * Draws small display trees and reads single pixels of the grabbed frame to check blending,
 * clipping, masks and perspective. A frame shows the tree as it stands when grabFrame is called,
 * so a test that changes an object has to grab again. The points and scans count on a frame of 960
 * by 640, and several expected values on a stage that is black unless the test sets its colour.
 * The last test writes a frame to disk instead.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "AppFixture.hpp"
#include "FilledRect.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/render/Raster.hpp"
#include "runtime/text/TextField.hpp"

using namespace rt;

namespace {

// Takes the colour first, unlike filledRect, so that the calls below read as a colour and then its
// place.
std::shared_ptr<Shape> rect(uint32_t rgb, double x, double y, double w, double h, double a = 1) {
    return filledRect(x, y, w, h, rgb, a);
}

// Pixels are packed as 0xAARRGGBB: 0xFF80C0FF gives red 0x80, green 0xC0 and blue 0xFF. The mask
// after the shift keeps alpha out of red.
int red(uint32_t p) { return static_cast<int>((p >> 16) & 255); }
int green(uint32_t p) { return static_cast<int>((p >> 8) & 255); }
int blue(uint32_t p) { return static_cast<int>(p & 255); }

}  // namespace

class RenderTest : public AppFixture {};

TEST_F(RenderTest, AlphaIsMultipliedDownTheTree) {
    auto group = std::make_shared<Container>();
    group->alpha = 0.5;
    auto white = rect(0xFFFFFF, 0, 0, 100, 100);
    white->alpha = 0.5;
    group->addChild(white);
    stage().addChild(group);
    auto shot = app->grabFrame();
    ASSERT_TRUE(shot);
    // 255 * 0.5 * 0.5 is 63.75. The second point, at x 150, is beyond the 100 wide square and
    // shows the bare stage.
    EXPECT_NEAR(red(shot->getPixel32(50, 50)), 64, 3) << "a quarter of white over the black stage";
    EXPECT_EQ(red(shot->getPixel32(150, 50)), 0);
}

TEST_F(RenderTest, SoftEdgesOfBitmapsBlendWithoutDarkFringes) {
    // A white disc with a soft edge, rasterised by Cairo (premultiplied), over a white stage:
    // every pixel must stay white, whatever the edge's alpha.
    stage().color = 0xFFFFFF;
    auto disc = std::make_shared<Shape>();
    disc->beginFill(0xFFFFFF);
    // The disc reaches from 4.5 to 35.5 in a 40 by 40 picture, so its partly covered edge pixels
    // are surrounded by transparent ones, and the filter mixes the two.
    disc->drawCircle(20, 20, 15.5);
    auto data = std::make_shared<BitmapData>(40, 40);
    Raster::draw(*disc, Matrix{}, *data);
    auto bmp = std::make_shared<Bitmap>(data, true);
    bmp->x = 100.5;  // between pixels: filtered
    bmp->y = 100;
    bmp->scaleX = bmp->scaleY = 3.3;
    stage().addChild(bmp);
    auto shot = app->grabFrame();
    int darkest = 255;
    // The picture covers 100.5 to 232.5 across (40 * 3.3 = 132), so the scan takes in the whole
    // edge and some bare stage around it.
    for (int y = 90; y < 250; ++y)
        for (int x = 90; x < 250; ++x) darkest = std::min(darkest, red(shot->getPixel32(x, y)));
    EXPECT_GE(darkest, 245) << "premultiplied colour blended as straight colour darkens soft edges";
}

// A faded picture over the whole frame is blended with the stage colour alone:
// nothing of an earlier frame shows through, wherever it was drawn.
TEST_F(RenderTest, AFadedFullFramePictureShowsOnlyTheStageColourBehindIt) {
    stage().color = 0x204060;
    auto earlier = rect(0xFF0000, 0, 0, 960, 640);
    stage().addChild(earlier);
    // This grab puts a red frame before the one under test, so that anything left over from it
    // would raise the red values below.
    ASSERT_TRUE(app->grabFrame());
    stage().removeChild(earlier.get());
    auto data = std::make_shared<BitmapData>(960, 640, 0xFF80C0FF);
    data->fillRect({100, 100, 50, 50}, 0xFF000000);
    auto backdrop = std::make_shared<Bitmap>(data);
    backdrop->alpha = 0.5;
    stage().addChild(backdrop);
    // The second round catches a picture blended over its own earlier result: red would then be
    // (0x80 + 0x50) / 2 = 104 instead of 80.
    for (int frame = 0; frame < 2; ++frame) {
        auto shot = app->grabFrame();
        ASSERT_TRUE(shot);
        for (auto [x, y] : {std::pair{0, 0}, {500, 300}, {959, 639}}) {
            const uint32_t p = shot->getPixel32(x, y);
            EXPECT_NEAR(red(p), (0x80 + 0x20) / 2, 1) << x << "," << y;
            EXPECT_NEAR(green(p), (0xC0 + 0x40) / 2, 1) << x << "," << y;
            EXPECT_NEAR(blue(p), (0xFF + 0x60) / 2, 1) << x << "," << y;
        }
        // The black patch at half strength leaves half the stage colour: 0x20 becomes 0x10 and
        // 0x60 becomes 0x30.
        const uint32_t dark = shot->getPixel32(120, 120);
        EXPECT_NEAR(red(dark), 0x10, 1);
        EXPECT_NEAR(blue(dark), 0x30, 1);
    }
}

TEST_F(RenderTest, ScrollRectAndMaskClip) {
    auto list = std::make_shared<Container>();
    list->x = 100;
    // The rect's corner (0, 50) lands on the list's origin, so the content shows at x 100..200 and
    // y 0..100 on the stage. The green box is 300 each way and would cover all three points
    // without the clip.
    list->setScrollRect(Rect{0, 50, 100, 100});
    list->addChild(rect(0x00FF00, 0, 0, 300, 300));
    stage().addChild(list);
    auto masked = rect(0x0000FF, 400, 0, 200, 200);
    // The mask is filled with black, yet the point under it must be full blue: its shape counts
    // and its colour does not.
    auto m = rect(0, 450, 50, 20, 20);
    masked->setMask(m);
    stage().addChild(masked);
    stage().addChild(m);  // on the display, but not drawn while it masks
    auto shot = app->grabFrame();
    EXPECT_EQ(green(shot->getPixel32(150, 50)), 255);
    EXPECT_EQ(green(shot->getPixel32(150, 120)), 0);
    EXPECT_EQ(green(shot->getPixel32(210, 50)), 0);
    EXPECT_EQ(blue(shot->getPixel32(460, 60)), 255);
    EXPECT_EQ(blue(shot->getPixel32(420, 20)), 0);
}

// A text scrolled under a still mask: the lines that come under the mask
// after the first frame show too (the picture kept for drawing the text is
// not cut by the mask), and the mask still clips.
TEST_F(RenderTest, AMaskedTextMovedUnderItsMaskShowsItsOtherLines) {
    auto sheet = std::make_shared<TextField>(TextFormat{"sans-serif", 30, 0x0000FF});
    sheet->setFieldSize(300, 600);
    sheet->setMultiline(true);
    sheet->setText("one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten");
    sheet->x = 400;
    // The mask is a sibling of the sheet and not its child, so it stays in rows 0 to 99 when the
    // sheet moves.
    auto window = rect(0, 400, 0, 300, 100);
    sheet->setMask(window);
    stage().addChild(sheet);
    stage().addChild(window);
    // Blue ink somewhere in the rows [top, top + height) under the sheet.
    auto inkIn = [&](const BitmapData& shot, int top, int height) {
        // The two limits accept only strong blue, so neither the black stage nor faint glyph edges
        // count as ink.
        for (int y = top; y < top + height; ++y)
            for (int x = 400; x < 700; ++x)
                if (blue(shot.getPixel32(x, y)) > 200 && red(shot.getPixel32(x, y)) < 60) return true;
        return false;
    };
    // This grab has to come before the move, because a picture kept from it is what could lack the
    // later lines.
    EXPECT_TRUE(inkIn(*app->grabFrame(), 0, 100));
    // Lines count from 0, so index 6 is the seventh. Raising the sheet by that line's y brings it
    // to row 0.
    sheet->y = -sheet->lineRect(6).y;  // "seven" at the top
    auto shot = app->grabFrame();
    EXPECT_TRUE(inkIn(*shot, 0, 100)) << "the lines scrolled under the mask show";
    EXPECT_FALSE(inkIn(*shot, 110, 200)) << "the mask still clips";
}

TEST_F(RenderTest, CircularMaskHidesEverythingOutsideTheCircle) {
    auto screen = std::make_shared<Container>();
    screen->addChild(rect(0xFFFFFF, 0, 0, 960, 640));
    auto circle = std::make_shared<Shape>();
    circle->beginFill(0);
    circle->drawCircle(0, 0, 100);
    circle->x = 480;
    circle->y = 320;
    screen->setMask(circle);
    stage().addChild(screen);
    stage().addChild(circle);
    auto shot = app->grabFrame();
    EXPECT_EQ(red(shot->getPixel32(480, 320)), 255);
    // Along the middle row, x 560 is 80 from the centre and inside the radius of 100, while x 620
    // is 140 away.
    EXPECT_EQ(red(shot->getPixel32(560, 320)), 255);
    EXPECT_EQ(red(shot->getPixel32(620, 320)), 0);
    EXPECT_EQ(red(shot->getPixel32(5, 5)), 0);
    // A mask scaled to nothing must hide everything, not count as having no mask.
    circle->scaleX = circle->scaleY = 0;
    shot = app->grabFrame();
    EXPECT_EQ(red(shot->getPixel32(480, 320)), 0) << "a closed circle shows only the bare stage";
}

TEST_F(RenderTest, TurnedObjectIsDrawnInPerspective) {
    auto card = std::make_shared<Container>();
    card->x = 480;
    card->y = 320;
    card->addChild(rect(0xFFFFFF, -100, -100, 200, 200));
    stage().addChild(card);
    // Grabs a new frame on each call, so it measures the card at its current rotation.
    auto widthAt = [&](int y) {
        auto shot = app->grabFrame();
        int w = 0;
        for (int x = 0; x < 960; ++x) w += red(shot->getPixel32(x, y)) > 128;
        return w;
    };
    EXPECT_NEAR(widthAt(320), 200, 2);
    card->rotationY = 60;
    // cos 60 is 0.5, so 200 becomes about 100; the wide tolerance leaves room for the perspective.
    EXPECT_NEAR(widthAt(320), 100, 12) << "turned by 60 degrees: about half as wide";
    // The side turned away is shorter than the side turned towards the viewer.
    auto shot = app->grabFrame();
    auto columnHeight = [&](int x) {
        int h = 0;
        for (int y = 0; y < 640; ++y) h += red(shot->getPixel32(x, y)) > 128;
        return h;
    };
    int left = 0, right = 959;
    while (left < 960 && red(shot->getPixel32(left, 320)) < 128) ++left;
    while (right > 0 && red(shot->getPixel32(right, 320)) < 128) --right;
    // Measured two pixels in from either side, away from the soft edge columns.
    EXPECT_GT(columnHeight(left + 2), columnHeight(right - 2));
}

TEST_F(RenderTest, ScreenshotWritesAPng) {
    stage().addChild(rect(0xFF6B6B, 0, 0, 480, 640));
    std::string path = (std::filesystem::temp_directory_path() / "zandrel-shot" / "frame.png").string();
    // Removes a file left by an earlier run, so the size checked below belongs to this one. The
    // test does not create the directory, so where it is absent screenshot has to.
    std::filesystem::remove(path);
    ASSERT_TRUE(app->screenshot(path));
    EXPECT_GT(std::filesystem::file_size(path), 100u);
    // A path that cannot be created is reported as false.
    EXPECT_FALSE(app->screenshot("/proc/no-such-dir/frame.png"));
}
