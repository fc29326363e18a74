// The performance screen itself in the software renderer at 1920 x 1080: a
// gig at the arena with its franchise track and a dense chart (a note every
// 36 ms over the four lanes), measured in the middle of the song. One
// iteration is one frame: the screen's update (song player, notes, grade
// words, band, progress bar) and the draw of the whole stage. A key press on
// every fourth frame, the other notes go by as misses. The resident memory
// of the process during the gig is reported as rss_mb. The frame also runs in
// a window by both of its paths (BenchApp.hpp).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchApp.hpp"
#include "player/PlayerData.hpp"
#include "player/ProfileCatalogue.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/app/App.hpp"
#include "runtime/app/Assets.hpp"
#include "runtime/app/Settings.hpp"
#include "runtime/audio/Audio.hpp"
#include "runtime/input/InputRouter.hpp"
#include "runtime/store/KeyValueStore.hpp"
#include "screens/ScreenRequests.hpp"
#include "screens/game/BackgroundReference.hpp"
#include "screens/game/GameScreen.hpp"
#include "sounds/SoundReference.hpp"

namespace {

using zandrel::BackgroundReference;
using zandrel::GameScreen;

double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb / 1024;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

void gigScreenFrame(benchmark::State& state, zandrel::bench::Path path) {
    rt::Audio::instance().useManualOutput();
    auto app = zandrel::bench::makeApp(path);
    zandrel::Localization::loadFromFile(rt::Assets::path("text/localization.xml"));
    zandrel::Localization::setLanguage(zandrel::Localization::EN);
    // The guest's profile in a data directory of its own, removed at the end.
    const std::string dir =
        std::filesystem::temp_directory_path().string() + "/zandrel-bench-gig-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    rt::Settings settings = rt::Settings::current();
    settings.dataDir = dir;
    rt::Settings::setCurrent(settings);
    rt::KeyValueStore::resetInstance();
    zandrel::PlayerData& profile = zandrel::PlayerData::instance();
    profile.setCatalogue(zandrel::ProfileCatalogue::defaults());
    profile.initGuest();
    BackgroundReference::currentArea = BackgroundReference::ARENA;

    const zandrel::SoundData& song =
        *zandrel::SoundReference::instance().getSoundDataByID(BackgroundReference::getTallimoSongs().at(0));
    zandrel::ScreenData beats = zandrel::ScreenData::array();
    for (int i = 0; i < song.length / 36; ++i) beats.push_back({{"st", 36 * i}, {"ch", 1 + i % 4}});
    zandrel::PerformanceRequest r;
    r.mode = zandrel::PerformanceRequest::Mode::Gig;
    r.franchise = true;
    r.name = song.name;
    r.song = {{"tallimo", true}, {"name", song.name}, {"beatList", beats}, {"songClass", song.soundClass}};

    auto parent = std::make_shared<rt::Container>();
    app->stage().addChild(parent);
    {
        auto screen = std::make_shared<GameScreen>();
        bool ready = false;
        screen->init([&] { ready = true; }, zandrel::ScreenRequests::encode(r));
        while (!ready) app->step(16);
        screen->show(*parent);
        // Into the middle of the song: the chart is dense there and the band plays.
        while (screen->songTime() < song.length / 2) app->step(16);
        std::vector<double> frameMs;
        frameMs.reserve(1 << 16);
        int frame = 0;
        for (auto _ : state) {
            if (screen->state() != GameScreen::State::Running) {
                state.SkipWithError("the song ended before the measurement did");
                break;
            }
            auto begin = std::chrono::steady_clock::now();
            if (++frame % 4 == 0) {
                const uint32_t key = GameScreen::LANE_KEYS[static_cast<size_t>((frame / 4) % 4)];
                app->input().keyDown(key, 0);
                app->input().keyUp(key, 0);
            }
            app->step(16);
            zandrel::bench::finishFrame(*app);
            frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        }
        std::sort(frameMs.begin(), frameMs.end());
        if (!frameMs.empty()) state.counters["median_ms"] = frameMs[frameMs.size() / 2];
        state.counters["rss_mb"] = residentMegabytes();
        screen->remove();
    }
    parent->removeFromParent();
    zandrel::GlobalUtil::instance().setStage(nullptr);
    rt::KeyValueStore::resetInstance();
    std::filesystem::remove_all(dir);
}
// A minute of the arena's song at most: the measurement must end inside it.
const bool gigScreenFrames = zandrel::bench::registerPaths("BM_GigScreenFrame", gigScreenFrame, [](auto* b) {
    b->Unit(benchmark::kMillisecond)->Iterations(1500);
});

}  // namespace
