// The player profile of a long game (100 songs, 20 albums, everything
// owned): one change with its whole save (record text, codec, committed
// write), loading it from the store, and the server form both ways.
#include <unistd.h>

#include <filesystem>

#include <benchmark/benchmark.h>

#include "../tests/profile/HeavyProfile.hpp"
#include "player/PlayerData.hpp"
#include "runtime/app/Settings.hpp"
#include "runtime/store/KeyValueStore.hpp"
#include "screens/Notification.hpp"

namespace {

using zandrel::PlayerData;

// The heavy profile, built once in a data directory of its own.
PlayerData& heavy() {
    static PlayerData& profile = [] () -> PlayerData& {
        std::string dir = std::filesystem::temp_directory_path().string() + "/zandrel-bench-profile-" + std::to_string(getpid());
        std::filesystem::create_directories(dir);
        rt::Settings settings = rt::Settings::current();
        settings.dataDir = dir;
        rt::Settings::setCurrent(settings);
        rt::KeyValueStore::resetInstance();
        // There is no stage here to show the toasts of a long game on.
        zandrel::Notification::setListener([](const zandrel::DisplayableText&) {});
        PlayerData& p = PlayerData::instance();
        p.init("bench");
        zandrel::buildHeavyProfile(p);
        std::atexit([] {
            rt::KeyValueStore::resetInstance();
            std::filesystem::remove_all(rt::Settings::current().dataDir);
        });
        return p;
    }();
    return profile;
}

void BM_SaveAfterOneChange(benchmark::State& state) {
    PlayerData& p = heavy();
    int64_t cash = p.cash();
    for (auto _ : state) p.setCash(++cash);
    state.counters["textBytes"] = static_cast<double>(p.record().toText().size());
    state.counters["storedBytes"] = static_cast<double>(p.exportToString().size());
}

void BM_RecordText(benchmark::State& state) {
    PlayerData& p = heavy();
    for (auto _ : state) benchmark::DoNotOptimize(p.record().toText());
}

void BM_LocalForm(benchmark::State& state) {
    PlayerData& p = heavy();
    for (auto _ : state) benchmark::DoNotOptimize(p.exportToString(true));
}

void BM_Load(benchmark::State& state) {
    PlayerData& p = heavy();
    for (auto _ : state) p.init("bench");
    if (p.songList().size() != 100) state.SkipWithError("the profile did not load");
}

void BM_ExportServerForm(benchmark::State& state) {
    PlayerData& p = heavy();
    for (auto _ : state) benchmark::DoNotOptimize(p.exportToString(false));
}

void BM_ImportServerForm(benchmark::State& state) {
    PlayerData& p = heavy();
    std::string form = p.exportToString(false);
    for (auto _ : state) {
        if (!p.importFromString(form, false)) {
            state.SkipWithError("import failed");
            break;
        }
    }
}

}  // namespace

BENCHMARK(BM_SaveAfterOneChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocalForm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportServerForm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportServerForm)->Unit(benchmark::kMillisecond);
