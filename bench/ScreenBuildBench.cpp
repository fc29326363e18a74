// Every screen of the game (the mixer has its own, BM_BuildMixerScreen) built
// in the software renderer at 1920 x 1080, one case per row of the table: the
// screen's init and the frames of its build jobs until it reports ready, then
// its show, as the switcher does before the circle opens. The first build of a
// screen also reads its art files and rasterises its pictures (each run starts
// with none kept); the counter first_ms keeps that one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>


#include "BenchApp.hpp"
#include "ScratchProfile.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/Scheduler.hpp"
#include "quorvengine/utils/converter/ArtPictureCache.hpp"
#include "runtime/app/App.hpp"
#include "runtime/app/Assets.hpp"
#include "runtime/audio/Audio.hpp"
#include "screens/ScreenRequests.hpp"
#include "screens/bank/BankScreen.hpp"
#include "screens/game/BackgroundReference.hpp"
#include "screens/game/GameScreen.hpp"
#include "screens/hq/HQScreen.hpp"
#include "screens/map/MapScreen.hpp"
#include "screens/network/NetworkSelectionScreen.hpp"
#include "screens/production/ProductionScreen.hpp"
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

// A profile that owns every instrument model and consumable and has won half
// the achievements: the headquarters makes a picture per owned entry.
void ownEverything() {
    PlayerData& p = PlayerData::instance();
    for (int id = 0; id < 60; ++id) p.obtainInstrument(id);
    for (int id = 0; id < 16; ++id) p.obtainItem(id, 3);
    for (int id = 1; id <= 15; id += 2) p.obtainAchievement(id);
    p.isTutorialFirstTime(HQScreen::TUTORIAL.key);  // the tutorial would open over the room
}

// Twenty albums of eight songs for the studio's carousel.
void pressTwentyAlbums() {
    PlayerData& profile = PlayerData::instance();
    for (int a = 0; a < 20; ++a) {
        PlayerData::Json songs = PlayerData::Json::array();
        for (int s = 0; s < 8; ++s) songs.push_back({{"name", "Song " + std::to_string(a * 8 + s)}, {"id", a * 8 + s}});
        if (!profile.saveAlbumData({{"name", "Album " + std::to_string(a)}, {"id", a}, {"coverIndex", a % 16},
                                    {"borderIndex", a % 16}, {"titleColor", 0xFFFFFF}, {"shadowColor", 0xA9A9A9},
                                    {"day", 1}, {"cost", 1500}, {"sales", 0}, {"songs", songs}}))
            throw std::runtime_error("the bench profile refused an album");
    }
}

struct ScreenCase {
    const char* name;
    std::function<IScreenPtr()> make;
    std::function<ScreenData()> data;  // null: the screen takes none
    std::function<void()> prepare;     // the profile the screen is built for; null: a new one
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
    {"headquarters, everything owned", [] { return std::make_shared<HQScreen>(); }, nullptr, ownEverything},
    {"production studio, 20 albums", [] { return std::make_shared<ProductionScreen>(); }, nullptr, pressTwentyAlbums},
    {"song network", [] { return std::make_shared<NetworkSelectionScreen>(); }, nullptr},
};

void BM_BuildScreen(benchmark::State& state) {
    const ScreenCase& c = SCREENS[state.range(0)];
    state.SetLabel(c.name);
    rt::Audio::instance().useManualOutput();
    const bench::ScratchProfile scratch{"screen"};
    ArtPictureCache::instance().clear();
    {
        auto app = bench::makeApp();
        Localization::loadFromFile(rt::Assets::path("text/localization.xml"));
        Localization::setLanguage(Localization::EN);
        PlayerData::instance().setFame(5);  // every place and venue open
        if (c.prepare) c.prepare();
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
        // What the shared picture cache holds for this screen.
        state.counters["kept_MB"] = static_cast<double>(ArtPictureCache::instance().bytes()) / (1 << 20);
        Scheduler::instance().reset();
        parent->removeFromParent();
        GlobalUtil::instance().setStage(nullptr);
    }
}
BENCHMARK(BM_BuildScreen)
    ->DenseRange(0, static_cast<int>(std::size(SCREENS)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace
