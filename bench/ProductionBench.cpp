// The production studio in the software renderer at 1920 x 1080: building
// it (background, dimmer, every cover picture and border square, the album
// wizard with its three pages, tabs and cover thumbnails, the carousel and
// the album pop-up), shown over a profile of 20 albums and drawn once.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchApp.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/app/App.hpp"
#include "runtime/app/Assets.hpp"
#include "screens/production/ProductionScreen.hpp"

namespace {

using zandrel::PlayerData;
using zandrel::ProductionScreen;

// Twenty albums in the profile in memory (nothing is written: no profile is loaded).
void addAlbums() {
    PlayerData& profile = PlayerData::instance();
    for (int a = static_cast<int>(profile.albumList().size()); a < 20; ++a) {
        PlayerData::Json songs = PlayerData::Json::array();
        for (int s = 0; s < 8; ++s) songs.push_back({{"name", "Song " + std::to_string(a * 8 + s)}, {"id", a * 8 + s}});
        profile.saveAlbumData({{"name", "Album " + std::to_string(a)}, {"id", a}, {"coverIndex", a % 16},
                               {"borderIndex", a % 16}, {"titleColor", 0xFFFFFF}, {"shadowColor", 0xA9A9A9},
                               {"day", 1}, {"cost", 1500}, {"sales", 0}, {"songs", songs}});
    }
}

void BM_BuildProductionScreen(benchmark::State& state) {
    auto app = zandrel::bench::makeApp();
    zandrel::Localization::loadFromFile(rt::Assets::path("text/localization.xml"));
    addAlbums();
    auto parent = std::make_shared<rt::Container>();
    app->stage().addChild(parent);
    for (auto _ : state) {
        auto screen = std::make_shared<ProductionScreen>();
        bool ready = false;
        screen->init([&] { ready = true; }, nullptr);
        screen->show(*parent);
        app->step(16);
        app->draw();
        benchmark::DoNotOptimize(ready);
        state.PauseTiming();
        screen->remove();
        state.ResumeTiming();
    }
    zandrel::GlobalUtil::instance().setStage(nullptr);
}
BENCHMARK(BM_BuildProductionScreen)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
