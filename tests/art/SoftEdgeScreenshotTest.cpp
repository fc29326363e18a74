#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "../runtime/AppFixture.hpp"
#include "ArtTestSupport.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/Shape.hpp"

namespace {

class SoftEdgeScreenshot : public AppFixture {};

// A picture with soft edges, converted and shown 4× enlarged (nearest
// neighbour, so every pixel of the bitmap is seen) over a light and a blue
// ground. Premultiplied pixels taken for straight ones would darken every
// partly transparent pixel: a dark rim round the sun.
TEST_F(SoftEdgeScreenshot, SoftEdgesBlendWithoutDarkFringes) {
    auto item = zandrel::BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*loadFixture("SoftEdge.svg"));
    ASSERT_TRUE(item);
    const uint32_t grounds[2] = {0xF7F3E9, 0x4D96FF};
    for (int i = 0; i < 2; ++i) {
        auto ground = std::make_shared<rt::Shape>();
        ground->beginFill(grounds[i]);
        ground->drawRect(480.0 * i, 0, 480, 640);
        stage().addChild(ground);
        auto holder = std::make_shared<rt::Container>();
        holder->x = 480.0 * i + 240;
        holder->y = 320;
        holder->scaleX = holder->scaleY = 4;
        auto bitmap = std::make_shared<rt::Bitmap>(item->bitmapData, false);
        bitmap->x = -item->xOrigin;
        bitmap->y = -item->yOrigin;
        holder->addChild(bitmap);
        stage().addChild(holder);
    }
    std::filesystem::create_directories(ART_SCREENSHOTS);
    ASSERT_TRUE(app->screenshot(std::string(ART_SCREENSHOTS) + "/art_soft_edge_4x.png"));

    auto shot = app->grabFrame();
    ASSERT_TRUE(shot);
    // Each channel of the sun (#FFD93D), the coral ring (#FF6B6B) and the
    // ground; a blend of them never falls below the darkest of the three.
    const uint32_t art[2] = {0xFFD93D, 0xFF6B6B};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "light ground" : "blue ground");
        int floorOf[3];
        for (int c = 0; c < 3; ++c) {
            int shift = 16 - 8 * c;
            floorOf[c] = std::min({static_cast<int>((art[0] >> shift) & 255), static_cast<int>((art[1] >> shift) & 255),
                                   static_cast<int>((grounds[i] >> shift) & 255)}) - 3;
        }
        int softPixels = 0, darker = 0;
        for (int y = 320 - 220; y < 320 + 220; ++y)
            for (int x = 480 * i + 20; x < 480 * i + 460; ++x) {
                uint32_t p = shot->getPixel32(x, y);
                if (rgbOf(p) != grounds[i]) ++softPixels;
                for (int c = 0; c < 3; ++c)
                    if (static_cast<int>((p >> (16 - 8 * c)) & 255) < floorOf[c]) {
                        ++darker;
                        break;
                    }
            }
        EXPECT_GT(softPixels, 10000);  // the picture is there
        EXPECT_EQ(darker, 0);
    }
}

}  // namespace
