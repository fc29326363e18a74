/*
 * Checks that a window without an accelerated renderer shows the same pixels as a headless app
 * drawing the same scene, and that a window can also draw with compositing turned off. Both tests
 * get their app from makeApp and fill it with buildScene, so frames differ only by the way they
 * were drawn.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

#include "FilledRect.hpp"
#include "runtime/app/App.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/BitmapData.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/display/Stage.hpp"

using namespace rt;

namespace {

// Plain, faded, scaled and turned pictures and a fill: the compositor's paths
// and SDL's fallback beside each other.
void buildScene(Stage& stage) {
    stage.color = 0x203040;
    // At alpha 0xC0 the picture blends with the stage even where it is placed plainly, while its
    // opaque green patch shows unmixed there.
    auto picture = std::make_shared<BitmapData>(64, 48, 0xC0804020);
    picture->fillRect({8, 8, 20, 12}, 0xFF00FF00);
    const struct {
        double x, y, scale, rotation, alpha;
    } placements[] = {{10, 10, 1, 0, 1}, {100, 10, 1, 0, 0.5}, {200, 10, 2.3, 0, 1}, {400, 100, 1.5, 30, 0.8}};
    for (const auto& p : placements) {
        auto b = std::make_shared<Bitmap>(picture);
        b->x = p.x, b->y = p.y, b->scaleX = b->scaleY = p.scale, b->rotation = p.rotation, b->alpha = p.alpha;
        stage.addChild(b);
    }
    stage.addChild(filledRect(600, 300, 120, 80, 0xFF8000, 0.6));
}

// The manual clock starts at 0 in each app, so the frames compared do not depend on real time.
std::unique_ptr<App> makeApp(bool headless, bool compositeUnaccelerated = true) {
    AppOptions o;
    o.width = 960;
    o.height = 640;
    o.headless = headless;
    o.compositeUnaccelerated = compositeUnaccelerated;
    o.clock = std::make_shared<ManualClock>(0);
    return std::make_unique<App>(o);
}

}  // namespace

// SDL's dummy driver gives a window whose only renderer is the software one:
// the window composites its frame, and what it presents is the headless frame.
TEST(WindowRenderTest, AWindowWithoutAccelerationPresentsTheCompositedFrame) {
    // Declared outside the block so that the reference frame outlives the headless app, which is
    // gone before the window's app is made.
    BitmapDataPtr headless;
    {
        auto app = makeApp(true);
        buildScene(app->stage());
        headless = app->grabFrame();
    }
    ASSERT_TRUE(headless);
    auto app = makeApp(false);
    ASSERT_TRUE(app->window());
    EXPECT_TRUE(app->composited());
    buildScene(app->stage());
    // The second round shows that drawing over an already presented frame changes nothing.
    for (int frame = 0; frame < 2; ++frame) {
        app->step(16);  // a window's frame is drawn and presented
        SDL_Surface* shown = SDL_GetWindowSurface(app->window());
        ASSERT_TRUE(shown);
        ASSERT_EQ(SDL_BYTESPERPIXEL(shown->format->format), 4);
        int differing = 0;
        for (int y = 0; y < 640; ++y) {
            // The pitch is in bytes and may be more than 960 * 4, so each row is found by bytes
            // before it is read as pixels.
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(shown->pixels) + y * shown->pitch);
            // The top byte is masked off because only the colour is compared. Counting gives one
            // failure with a total instead of one for each pixel.
            for (int x = 0; x < 960; ++x) differing += (row[x] & 0xFFFFFF) != (headless->getPixel32(x, y) & 0xFFFFFF);
        }
        EXPECT_EQ(differing, 0) << "frame " << frame;
    }
    auto grabbed = app->grabFrame();
    ASSERT_TRUE(grabbed);
    // The first point lies in the plain picture's green patch, the second in the faded orange
    // fill. Alpha is compared here too.
    EXPECT_EQ(grabbed->getPixel32(20, 20), headless->getPixel32(20, 20));
    EXPECT_EQ(grabbed->getPixel32(650, 320), headless->getPixel32(650, 320));
}

TEST(WindowRenderTest, AWindowCanStillBeDrawnBySdlAlone) {
    auto app = makeApp(false, false);
    EXPECT_FALSE(app->composited());
    buildScene(app->stage());
    app->step(16);
    auto frame = app->grabFrame();
    ASSERT_TRUE(frame);
    // The picture is at (10, 10) and its patch starts 8 further in, so the patch covers x 18..38
    // and y 18..30.
    EXPECT_EQ(frame->getPixel32(25, 22) & 0xFFFFFF, 0x00FF00u) << "the plain picture's green patch";
}
