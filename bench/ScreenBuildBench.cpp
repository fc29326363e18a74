// Every screen of the game built in the software renderer at 1920 x 1080, one
// case per row of the table: the screen's init and the frames of its build
// jobs until it reports ready, then its show, as the switcher does before the
// circle opens. The first build of a screen also reads its art files; the
// counter first_ms keeps that one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

#include "BenchApp.hpp"
#include "player/PlayerData.hpp"
#include "player/ProfileCatalogue.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/Scheduler.hpp"
#include "runtime/app/App.hpp"
#include "runtime/app/Assets.hpp"
#include "runtime/app/Settings.hpp"
#include "runtime/audio/Audio.hpp"
#include "runtime/store/KeyValueStore.hpp"
#include "screens/ScreenRequests.hpp"
#include "screens/bank/BankScreen.hpp"
#include "screens/game/BackgroundReference.hpp"
#include "screens/game/GameScreen.hpp"
#include "screens/map/MapScreen.hpp"
#include "screens/songselection/SongSelectionScreen.hpp"
#include "screens/start/StartScreen.hpp"
#include "screens/stores/CandyStoreScreen.hpp"
#include "screens/stores/MusicStoreScreen.hpp"
#include "screens/training/MemberTrainingDisplay.hpp"
#include "screens/training/TrainingScreen.hpp"
#include "sounds/SoundReference.hpp"

namespace {

using namespace zandrel;

// A gig at the arena with its first franchise song.
ScreenData arenaGig() {
    BackgroundReference::currentArea = BackgroundReference::ARENA;
    const SoundData& song = *SoundReference::instance().getSoundDataByID(BackgroundReference::getTallimoSongs().at(0));
    ScreenData beats = ScreenData::array();
    for (const auto& e : song.beatList) beats.push_back({{"st", e.st}, {"ch", e.ch}});
    PerformanceRequest r;
    r.mode = PerformanceRequest::Mode::Gig;
    r.franchise = true;
    r.name = song.name;
    r.song = {{"tallimo", true}, {"name", song.name}, {"beatList", beats}, {"songClass", song.soundClass}};
    return ScreenRequests::encode(r);
}

ScreenData keshCutscene() {
    const TrainingScreen::Member& kesh = TrainingScreen::MEMBERS.at(0);
    return ScreenRequests::encode(CutsceneRequest{kesh.cutscene, 2, kesh.nameId, kesh.type});
}

struct ScreenCase {
    const char* name;
    std::function<IScreenPtr()> make;
    std::function<ScreenData()> data;  // null: the screen takes none
};

const ScreenCase SCREENS[] = {
    {"title", [] { return std::make_shared<StartScreen>(); }, nullptr},
    {"map", [] { return std::make_shared<MapScreen>(); }, nullptr},
    {"song list at the arena",
     [] {
         BackgroundReference::currentArea = BackgroundReference::ARENA;
         return std::make_shared<SongSelectionScreen>();
     },
     nullptr},
    {"gig at the arena", [] { return std::make_shared<GameScreen>(); }, arenaGig},
    {"candy store", [] { return std::make_shared<CandyStoreScreen>(); }, nullptr},
    {"music store", [] { return std::make_shared<MusicStoreScreen>(); }, nullptr},
    {"bank", [] { return std::make_shared<BankScreen>(); }, nullptr},
    {"training centre", [] { return std::make_shared<TrainingScreen>(); }, nullptr},
    {"level-up cutscene", [] { return std::make_shared<MemberTrainingDisplay>(); }, keshCutscene},
};

void BM_BuildScreen(benchmark::State& state) {
    const ScreenCase& c = SCREENS[state.range(0)];
    state.SetLabel(c.name);
    rt::Audio::instance().useManualOutput();
    const auto dir = std::filesystem::temp_directory_path() / ("zandrel-screen-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    rt::Settings::setCurrent(rt::Settings{dir.string()});
    rt::KeyValueStore::resetInstance();
    {
        auto app = bench::makeApp();
        Localization::loadFromFile(rt::Assets::path("text/localization.xml"));
        Localization::setLanguage(Localization::EN);
        PlayerData& profile = PlayerData::instance();
        profile.setCatalogue(ProfileCatalogue::defaults());
        profile.init("bench");
        profile.setFame(5);  // every place and venue open
        auto parent = std::make_shared<rt::Container>();
        app->stage().addChild(parent);
        double firstMs = -1;
        for (auto _ : state) {
            const auto begin = std::chrono::steady_clock::now();
            IScreenPtr screen = c.make();
            bool ready = false;
            screen->init([&] { ready = true; }, c.data ? c.data() : ScreenData());
            while (!ready) app->step(16);
            screen->show(*parent);
            if (firstMs < 0)
                firstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
            state.PauseTiming();
            screen->remove();
            app->step(16);
            state.ResumeTiming();
        }
        state.counters["first_ms"] = firstMs;
        Scheduler::instance().reset();
        parent->removeFromParent();
        GlobalUtil::instance().setStage(nullptr);
    }
    rt::KeyValueStore::resetInstance();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BuildScreen)
    ->DenseRange(0, static_cast<int>(std::size(SCREENS)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace
