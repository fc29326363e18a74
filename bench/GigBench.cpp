// The gig's stage and frame in the software renderer at 1920 x 1080:
// building a venue's stage (background and six band members at bgScaleFactor,
// every job of the queue run), and one frame of play (stage, lanes, 40 live
// notes and the grade words: update and draw). Both need the game's stage art.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "BenchApp.hpp"
#include "GigScene.hpp"
#include "quorvengine/Localization.hpp"
#include "runtime/app/Assets.hpp"

namespace {

using zandrel::BackgroundReference;
using zandrel::gigscene::GigScene;

// False, with the benchmark skipped, when some of the art is not there yet.
bool artPresent(benchmark::State& state) {
    std::string missing = zandrel::gigscene::missingArt();
    if (missing.empty()) return true;
    state.SkipWithError(("the stage art is not in assets/art yet; missing: " + missing).c_str());
    return false;
}

using zandrel::bench::makeApp;

void BM_BuildVenueStage(benchmark::State& state) {
    if (!artPresent(state)) return;
    auto app = makeApp();
    BackgroundReference::currentArea = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto layer = std::make_shared<rt::Container>();
        auto members = std::make_shared<BackgroundReference::MemberList>();
        zandrel::gigscene::buildStage(*app, layer, members);
        benchmark::DoNotOptimize(members->size());
    }
    zandrel::GlobalUtil::instance().setStage(nullptr);
}
BENCHMARK(BM_BuildVenueStage)
    ->DenseRange(BackgroundReference::DINER, BackgroundReference::NETWORK)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// A note every 36 ms over four lanes: released 1200 ms ahead and live until
// 300 ms late unless tapped, about 40 notes are live at a time.
std::vector<zandrel::NoteChartEntry> steadyChart(int count) {
    std::vector<zandrel::NoteChartEntry> chart;
    for (int i = 0; i < count; ++i) chart.push_back({36 * i, 1 + i % 4});
    return chart;
}

void BM_GigFrame(benchmark::State& state) {
    if (!artPresent(state)) return;
    auto app = makeApp();
    zandrel::Localization::loadFromFile(rt::Assets::path("text/localization.xml"));
    zandrel::Localization::setLanguage(zandrel::Localization::EN);
    BackgroundReference::currentArea = BackgroundReference::ARENA;
    {
        GigScene scene(*app);
        for (auto& m : *scene.members) m->play();
        scene.start(steadyChart(100000));
        int t = -1200;
        std::vector<double> frameMs;
        frameMs.reserve(1 << 16);
        for (auto _ : state) {
            auto begin = std::chrono::steady_clock::now();
            t += 16;
            app->step(16);
            scene.frame(t, 16);
            // A tap every fourth frame, on the lanes in turn; the other notes go by as misses.
            if ((t / 16) % 4 == 0) scene.controller->triggerChannel(1 + (t / 16 / 4) % 4);
            app->draw();
            frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        }
        std::sort(frameMs.begin(), frameMs.end());
        if (!frameMs.empty()) state.counters["median_ms"] = frameMs[frameMs.size() / 2];
        state.counters["live_notes"] = scene.liveNotes();
        state.counters["live_words"] = scene.popUps->liveCount();
    }
    zandrel::GlobalUtil::instance().setStage(nullptr);
}
BENCHMARK(BM_GigFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
