// Drawing a gig-like scene in the software renderer at 1920 x 1080: one
// full-screen background and 150 alpha-blended sprites.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "runtime/app/App.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/render/Raster.hpp"

namespace {

// Paints three translucent discs once into bitmaps, shares them among 150 sprites over an opaque
// background, and times moving the sprites and drawing the stage. The loop draws without stepping
// the app, and the positions follow from a frame counter alone, so a given frame number gives the
// same picture in every run.
rt::BitmapDataPtr disc(int size, uint32_t rgb) {
    auto s = std::make_shared<rt::Shape>();
    s->beginFill(rgb, 0.85);
    s->drawCircle(size / 2.0, size / 2.0, size / 2.0 - 1);
    auto data = std::make_shared<rt::BitmapData>(size, size);
    rt::Raster::draw(*s, rt::Matrix{}, *data);
    return data;
}

void BM_DrawSceneSoftware1080p(benchmark::State& state) {
    rt::AppOptions o;
    o.width = 1920;
    o.height = 1080;
    o.headless = true;
    o.clock = std::make_shared<rt::ManualClock>();
    rt::App app(o);
    auto bg = std::make_shared<rt::BitmapData>(1920, 1080, 0xFF4D96FF);
    app.stage().addChild(std::make_shared<rt::Bitmap>(bg));
    std::vector<rt::BitmapDataPtr> pictures = {disc(96, 0xFF6B6B), disc(128, 0xFFD93D), disc(80, 0x6BCB77)};
    std::vector<std::shared_ptr<rt::Bitmap>> sprites;
    for (int i = 0; i < 150; ++i) {
        auto b = std::make_shared<rt::Bitmap>(pictures[static_cast<size_t>(i) % pictures.size()]);
        // Runs from 0.5 to 0.995 and never reaches 1, so every sprite needs blending; sprite 1
        // gets 0.5 + 0.5 * 0.37 = 0.685.
        b->alpha = 0.5 + 0.5 * ((i * 37) % 100) / 100.0;
        app.stage().addChild(b);
        sprites.push_back(b);
    }
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (size_t i = 0; i < sprites.size(); ++i) {
            // The index shifts each sprite's phase and so spreads them out; x stays within 160 to
            // 1760 and y within 90 to 990.
            double t = frame * 0.05 + static_cast<double>(i);
            sprites[i]->x = 960 + 800 * std::sin(t * 0.7);
            sprites[i]->y = 540 + 450 * std::cos(t * 0.3);
        }
        app.draw();
    }
}
BENCHMARK(BM_DrawSceneSoftware1080p)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
