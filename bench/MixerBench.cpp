// The loop mixer in the software renderer at 1920 x 1080: building it for a
// stored song of 60 loops (ten on each row) until it is shown and drawn once,
// and one frame while a loop of the first row is dragged along it over the
// others (the pointer moves, the block snaps to the beat under it, the whole
// stage is drawn), also in a window by both of its paths (BenchApp.hpp).
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchApp.hpp"
#include "ScratchProfile.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/app/App.hpp"
#include "runtime/app/Assets.hpp"
#include "runtime/input/InputRouter.hpp"
#include "screens/IScreen.hpp"
#include "screens/mixer/MixerScreen.hpp"
#include "sounds/SoundReference.hpp"

namespace {

using zandrel::MixerScreen;

// Ten loops of each instrument type, one after the other with a beat between.
zandrel::ScreenData sixtyLoops() {
    zandrel::ScreenData loops = zandrel::ScreenData::array();
    int length = 0;
    for (int type = 0; type < MixerScreen::ROWS; ++type) {
        const auto* loop = zandrel::SoundReference::instance().getSoundListByInstrumentID(type).front();
        for (int k = 0; k < 10; ++k) {
            const int start = k * (loop->length + 500);
            loops.push_back({{"id", loop->id}, {"st", start}});
            length = std::max(length, start + loop->length - 1);
        }
    }
    return {{"name", "Sixty"}, {"id", 0}, {"published", false}, {"length", length}, {"array", loops}};
}

std::shared_ptr<MixerScreen> build(rt::App& app, rt::Container& parent, const zandrel::ScreenData& song) {
    // Not the first visit: the tutorial would open over it.
    zandrel::PlayerData::instance().isTutorialFirstTime(MixerScreen::TUTORIAL.key);
    auto screen = std::make_shared<MixerScreen>();
    bool ready = false;
    screen->init([&] { ready = true; }, song);
    while (!ready) app.step(16);
    screen->show(parent);
    app.step(16);
    zandrel::bench::finishFrame(app);
    return screen;
}

std::unique_ptr<rt::App> makeTextApp(zandrel::bench::Path path = zandrel::bench::Path::Headless) {
    // A stored profile, so that the tutorial seen in `build` stays seen.
    static zandrel::bench::ScratchProfile profile{"mixer"};
    auto app = zandrel::bench::makeApp(path);
    zandrel::Localization::loadFromFile(rt::Assets::path("text/localization.xml"));
    zandrel::Localization::setLanguage(zandrel::Localization::EN);
    return app;
}

void BM_BuildMixerScreen(benchmark::State& state) {
    auto app = makeTextApp();
    auto parent = std::make_shared<rt::Container>();
    app->stage().addChild(parent);
    const auto song = sixtyLoops();
    for (auto _ : state) {
        auto screen = build(*app, *parent, song);
        benchmark::DoNotOptimize(screen->samples().size());
        state.PauseTiming();
        screen->remove();
        state.ResumeTiming();
    }
    zandrel::GlobalUtil::instance().setStage(nullptr);
}
BENCHMARK(BM_BuildMixerScreen)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void mixerFrame(benchmark::State& state, zandrel::bench::Path path) {
    auto app = makeTextApp(path);
    auto parent = std::make_shared<rt::Container>();
    app->stage().addChild(parent);
    auto screen = build(*app, *parent, sixtyLoops());
    app->step(1000);  // the tray is in
    // The first loop of the first row, picked up by its middle.
    const rt::Rect b = screen->samples().front()->getBounds(nullptr);
    const double y = b.y + b.height / 2;
    double x = b.x + b.width / 2;
    app->input().pointerDown(x, y);
    app->step(16);
    app->input().pointerMove(x + 1, y);
    app->step(16);
    if (!screen->heldSample()) state.SkipWithError("the block was not picked up");
    const double reach = 0.6 * zandrel::GlobalUtil::instance().fullScreenWidth;
    double step = 7;
    for (auto _ : state) {
        // Back and forth along the row, over the other loops.
        if (x > reach || x < b.x) step = -step;
        x += step;
        app->input().pointerMove(x, y);
        app->step(16);
        zandrel::bench::finishFrame(*app);
    }
    app->input().pointerUp(x, y);
    app->step(16);
    screen->remove();
    zandrel::GlobalUtil::instance().setStage(nullptr);
}
const bool mixerFrames = zandrel::bench::registerPaths("BM_MixerFrame", mixerFrame, [](auto* b) {
    b->Unit(benchmark::kMillisecond)->MinTime(2.0);
});

}  // namespace
