// The headquarters in the software renderer at 1920 x 1080, for a profile
// that owns every instrument model and every consumable and has won half the
// achievements: building the room, both inventories with a picture per owned
// entry, the status board and the trophy cabinet, then shown and drawn once.
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchApp.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/app/App.hpp"
#include "runtime/app/Assets.hpp"
#include "screens/hq/HQScreen.hpp"

namespace {

using zandrel::HQScreen;
using zandrel::PlayerData;

void fillProfile() {
    PlayerData& p = PlayerData::instance();
    for (int id = 0; id < 60; ++id) p.obtainInstrument(id);
    for (int id = 0; id < 16; ++id) p.obtainItem(id, 3);
    for (int id = 1; id <= 15; id += 2) p.obtainAchievement(id);
    // Not the first visit: the tutorial would open over the room.
    p.isTutorialFirstTime(HQScreen::TUTORIAL.key);
}

void BM_BuildHQScreen(benchmark::State& state) {
    auto app = zandrel::bench::makeApp();
    zandrel::Localization::loadFromFile(rt::Assets::path("text/localization.xml"));
    fillProfile();
    auto parent = std::make_shared<rt::Container>();
    app->stage().addChild(parent);
    for (auto _ : state) {
        auto screen = std::make_shared<HQScreen>();
        bool ready = false;
        screen->init([&] { ready = true; }, nullptr);
        screen->show(*parent);
        app->step(16);
        app->draw();
        state.counters["pictures"] =
            static_cast<double>(screen->instrumentPictures().size() + screen->itemPictures().size());
        state.PauseTiming();
        screen->remove();
        state.ResumeTiming();
    }
    zandrel::GlobalUtil::instance().setStage(nullptr);
}
BENCHMARK(BM_BuildHQScreen)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
