// The training centre and the level-up cutscene in the software renderer at
// 1920 x 1080: building the training centre (background, six members with
// every frame rasterised, one a frame through the job queue, decor, exit and
// cash line, then shown and drawn once), building Tev's cutscene of 302
// frames (clip, texts, mask, shown and its first frame drawn), and one frame
// of the cutscene's play, averaged over its whole length (with the median
// frame, the slowest of the first pass through the story, as the player sees
// it, and the slowest of all).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "BenchApp.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/Scheduler.hpp"
#include "runtime/app/App.hpp"
#include "runtime/app/Assets.hpp"
#include "runtime/art/Clip.hpp"
#include "screens/ScreenRequests.hpp"
#include "screens/training/MemberTrainingDisplay.hpp"
#include "screens/training/TrainingScreen.hpp"

namespace {

using zandrel::MemberTrainingDisplay;
using zandrel::TrainingScreen;

std::unique_ptr<rt::App> makeTextApp() {
    auto app = zandrel::bench::makeApp();
    zandrel::Localization::loadFromFile(rt::Assets::path("text/localization.xml"));
    return app;
}

zandrel::ScreenData tevRequest() {
    const TrainingScreen::Member& tev = TrainingScreen::MEMBERS[5];
    return zandrel::ScreenRequests::encode(zandrel::CutsceneRequest{tev.cutscene, 2, tev.nameId, 0});
}

void BM_BuildTrainingScreen(benchmark::State& state) {
    auto app = makeTextApp();
    auto parent = std::make_shared<rt::Container>();
    app->stage().addChild(parent);
    for (auto _ : state) {
        auto screen = std::make_shared<TrainingScreen>();
        bool ready = false;
        screen->init([&] { ready = true; }, nullptr);
        while (!ready) app->step(16);
        // Not the first visit: the tutorial would open over it.
        screen->show(*parent);
        app->step(16);
        app->draw();
        benchmark::DoNotOptimize(screen->members().size());
        state.PauseTiming();
        screen->remove();
        state.ResumeTiming();
    }
    zandrel::GlobalUtil::instance().setStage(nullptr);
}
BENCHMARK(BM_BuildTrainingScreen)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BuildCutscene(benchmark::State& state) {
    auto app = makeTextApp();
    auto parent = std::make_shared<rt::Container>();
    app->stage().addChild(parent);
    for (auto _ : state) {
        auto scene = std::make_shared<MemberTrainingDisplay>();
        scene->init([] {}, tevRequest());
        scene->show(*parent);
        app->step(33);
        app->draw();
        benchmark::DoNotOptimize(scene->clip()->currentFrame());
        state.PauseTiming();
        scene->remove();
        state.ResumeTiming();
    }
    zandrel::GlobalUtil::instance().setStage(nullptr);
}
BENCHMARK(BM_BuildCutscene)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_CutsceneFrame(benchmark::State& state) {
    auto app = makeTextApp();
    auto parent = std::make_shared<rt::Container>();
    app->stage().addChild(parent);
    auto scene = std::make_shared<MemberTrainingDisplay>();
    scene->init([] {}, tevRequest());
    scene->show(*parent);
    std::vector<double> frameMs;
    double firstPassMaxMs = 0;
    bool firstPass = true;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        // Round and round the whole story, not only its first frames.
        if (!scene->clip()->isPlaying()) {
            scene->clip()->gotoAndPlay(1);
            firstPass = false;
        }
        app->step(33);
        app->draw();
        frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        if (firstPass) firstPassMaxMs = std::max(firstPassMaxMs, frameMs.back());
    }
    if (!frameMs.empty()) {
        state.counters["first_pass_max_ms"] = firstPassMaxMs;
        state.counters["max_ms"] = *std::max_element(frameMs.begin(), frameMs.end());
        std::nth_element(frameMs.begin(), frameMs.begin() + frameMs.size() / 2, frameMs.end());
        state.counters["median_ms"] = frameMs[frameMs.size() / 2];
        state.counters["whole_story"] = firstPass ? 0 : 1;
    }
    scene->remove();
    zandrel::GlobalUtil::instance().setStage(nullptr);
}
BENCHMARK(BM_CutsceneFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
