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

#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/Scheduler.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "rhythm/ChannelReference.hpp"
#include "rhythm/RhythmController.hpp"
#include "rhythm/RhythmHandler.hpp"
#include "runtime/app/App.hpp"
#include "runtime/app/Assets.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/display/Bitmap.hpp"
#include "score/ScoreDisplayHandler.hpp"
#include "score/ScoreReference.hpp"
#include "screens/game/BackgroundReference.hpp"

namespace {

using zandrel::BackgroundReference;

const std::vector<std::string>& stageArt() {
    static const std::vector<std::string> names = {
        "GameBackDiner", "GameBackCafe", "GameBackBistro", "GameBackPark", "GameBackMall", "GameBackTheatre",
        "GameBackColiseum", "GameBackArena", "NetworkBackground", "GameKesh", "GameQuessa", "GameOrrik", "GameTev",
        "GameIldra", "GameYenna", "GameButton1", "GameButton2", "GameButton3", "GameButton4", "GameLane"};
    return names;
}

// False, with the benchmark skipped, when some of the art is not there yet.
bool artPresent(benchmark::State& state) {
    std::string missing;
    for (const std::string& name : stageArt())
        if (!rt::ArtLibrary::exists(name)) missing += (missing.empty() ? "" : ", ") + name;
    if (missing.empty()) return true;
    state.SkipWithError(("the stage art is not in assets/art yet; missing: " + missing).c_str());
    return false;
}

std::unique_ptr<rt::App> makeApp() {
    rt::AppOptions o;
    o.width = 1920;
    o.height = 1080;
    o.headless = true;
    o.clock = std::make_shared<rt::ManualClock>(0);
    auto app = std::make_unique<rt::App>(o);
    auto& g = zandrel::GlobalUtil::instance();
    g.setStage(&app->stage());
    g.setScaleFactor();
    return app;
}

// Builds the current area's stage on `layer`, running the job queue to its end.
void buildStage(rt::App& app, const std::shared_ptr<rt::Container>& layer,
                const std::shared_ptr<BackgroundReference::MemberList>& members) {
    BackgroundReference::initBackground(layer, members);
    bool done = false;
    zandrel::Scheduler::instance().startProcess([&] { done = true; });
    while (!done) app.step(16);
}

void BM_BuildVenueStage(benchmark::State& state) {
    if (!artPresent(state)) return;
    auto app = makeApp();
    BackgroundReference::currentArea = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto layer = std::make_shared<rt::Container>();
        auto members = std::make_shared<BackgroundReference::MemberList>();
        buildStage(*app, layer, members);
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
    const auto& g = zandrel::GlobalUtil::instance();
    zandrel::Localization::loadFromFile(rt::Assets::path("text/localization.xml"));
    zandrel::Localization::setLanguage(zandrel::Localization::EN);

    BackgroundReference::currentArea = BackgroundReference::ARENA;
    auto back = std::make_shared<rt::Container>();
    auto members = std::make_shared<BackgroundReference::MemberList>();
    app->stage().addChild(back);
    buildStage(*app, back, members);
    for (auto& m : *members) m->play();

    // The game layer: origin at the bottom centre; the lane art, then the notes, then the words.
    auto game = std::make_shared<rt::Container>();
    game->x = g.fullScreenWidth / 2.0;
    game->y = g.fullScreenHeight;
    app->stage().addChild(game);
    auto laneClip = rt::ArtLibrary::load("GameLane");
    auto lanePicture = zandrel::BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*laneClip, g.scaleFactor,
                                                                                           g.scaleFactor);
    auto lanes = std::make_shared<rt::Bitmap>(lanePicture->bitmapData, true);
    lanes->x = -lanePicture->xOrigin;
    lanes->y = -lanePicture->yOrigin;
    game->addChild(lanes);
    for (int k = 1; k <= 4; ++k) {
        auto start = laneClip->childPlacement("start" + std::to_string(k));
        auto target = laneClip->childPlacement("target" + std::to_string(k));
        if (!start || !target) {
            state.SkipWithError("GameLane lacks its start and target markers");
            return;
        }
        zandrel::ChannelReference::instance().addChannelData(
            static_cast<int>(start->x * g.scaleFactor), static_cast<int>(start->y * g.scaleFactor),
            static_cast<int>(target->x * g.scaleFactor), static_cast<int>(target->y * g.scaleFactor), k,
            start->scaleX);
    }
    auto notes = std::make_shared<rt::Container>();
    game->addChild(notes);
    auto words = std::make_shared<rt::Container>();
    game->addChild(words);
    zandrel::ScoreDisplayHandler popUps(words);
    zandrel::RhythmController controller(
        [&](int d, int x, int y) { popUps.showScore(zandrel::ScoreReference::getScore(d), x, y > 0 ? 0 : y); },
        notes);
    zandrel::RhythmHandler feed(steadyChart(100000), [&](const zandrel::NoteChartEntry& e) { controller.pushRhythm(e); });
    controller.reset();
    feed.init(1200);

    int t = -1200;
    int live = 0;
    std::vector<double> frameMs;
    frameMs.reserve(1 << 16);
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        t += 16;
        app->step(16);
        feed.update(t);
        controller.update(t);
        popUps.update();
        // A tap every fourth frame, on the lanes in turn; the other notes go by as misses.
        if ((t / 16) % 4 == 0) controller.triggerChannel(1 + (t / 16 / 4) % 4);
        for (auto& m : *members) m->update(16);
        app->draw();
        frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        live = 0;
        for (int k = 1; k <= 4; ++k) live += controller.liveCount(k);
    }
    std::sort(frameMs.begin(), frameMs.end());
    if (!frameMs.empty()) state.counters["median_ms"] = frameMs[frameMs.size() / 2];
    state.counters["live_notes"] = live;
    state.counters["live_words"] = popUps.liveCount();
    controller.remove();
    popUps.remove();
    zandrel::ChannelReference::cleanUp();
    zandrel::GlobalUtil::instance().setStage(nullptr);
}
BENCHMARK(BM_GigFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
