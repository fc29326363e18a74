// The town map in the software renderer at 1920 x 1080: building the map
// screen (its three frame jobs: the map art, the places with their locks, the
// status bar, the menu and the tutorial), and one frame while the player
// drags the map (input, follower, clamp and draw), also in a window by
// both of its paths (BenchApp.hpp).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BenchApp.hpp"
#include "ScratchProfile.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/Scheduler.hpp"
#include "runtime/app/App.hpp"
#include "runtime/app/Assets.hpp"
#include "runtime/input/InputRouter.hpp"
#include "screens/map/MapScreen.hpp"
#include "server/ServerInterface.hpp"

namespace {

using zandrel::MapScreen;

// A headless stage at 1920 x 1080 with a profile of fame 2 (some places
// locked) for a logged-in player (the assignment board shows).
struct MapBench {
    explicit MapBench(zandrel::bench::Path path = zandrel::bench::Path::Headless) {
        app = zandrel::bench::makeApp(path);
        zandrel::Localization::loadFromFile(rt::Assets::path("text/localization.xml"));
        zandrel::Localization::setLanguage(zandrel::Localization::EN);
        auto& player = zandrel::PlayerData::instance();
        player.isTutorialFirstTime(MapScreen::TUTORIAL.key);
        player.setFame(2);
        zandrel::ServerInterface::instance().setLoggedIn(true);
        parent = std::make_shared<rt::Container>();
        app->stage().addChild(parent);
    }
    ~MapBench() {
        zandrel::ServerInterface::instance().setLoggedIn(false);
        zandrel::Scheduler::instance().reset();
        parent.reset();
        zandrel::GlobalUtil::instance().setStage(nullptr);
        app.reset();
    }
    // init and the frames until the map reports it is built.
    std::shared_ptr<MapScreen> build() {
        auto map = std::make_shared<MapScreen>();
        bool ready = false;
        map->init([&] { ready = true; }, nullptr);
        while (!ready) app->step(16);
        return map;
    }

    zandrel::bench::ScratchProfile profile{"map"};
    std::unique_ptr<rt::App> app;
    std::shared_ptr<rt::Container> parent;
};

void BM_BuildMapScreen(benchmark::State& state) {
    MapBench bench;
    // The first build also reads the art files; later ones find them parsed.
    double firstMs = -1;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        auto map = bench.build();
        if (firstMs < 0)
            firstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        benchmark::DoNotOptimize(map->places().size());
        state.PauseTiming();
        map->remove();
        state.ResumeTiming();
    }
    state.counters["first_ms"] = firstMs;
}
BENCHMARK(BM_BuildMapScreen)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void mapFrame(benchmark::State& state, zandrel::bench::Path path) {
    MapBench bench(path);
    auto map = bench.build();
    map->show(*bench.parent);
    auto& input = bench.app->input();
    // A drag that sweeps back and forth across the screen, the map following it.
    double x = 960, y = 540, dx = 24, dy = 11;
    input.pointerDown(x, y);
    // Far enough first that the drag is a pan: however few frames are timed,
    // the release then opens no place (a short drag is a tap on the place below).
    for (int i = 0; i < 5; ++i) {
        x += dx;
        y += dy;
        input.pointerMove(x, y);
        bench.app->step(16);
    }
    std::vector<double> frameMs;
    frameMs.reserve(1 << 16);
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        if (x + dx < 200 || x + dx > 1720) dx = -dx;
        if (y + dy < 200 || y + dy > 880) dy = -dy;
        x += dx;
        y += dy;
        input.pointerMove(x, y);
        bench.app->step(16);
        zandrel::bench::finishFrame(*bench.app);
        frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    input.pointerUp(x, y);
    std::sort(frameMs.begin(), frameMs.end());
    if (!frameMs.empty()) state.counters["median_ms"] = frameMs[frameMs.size() / 2];
    map->remove();
}
const bool mapFrames = zandrel::bench::registerPaths("BM_MapFrame", mapFrame, [](auto* b) {
    b->Unit(benchmark::kMillisecond)->MinTime(2.0);
});

}  // namespace
