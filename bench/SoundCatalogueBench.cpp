// The sound catalogue's build at first use: 105 records, each with its note
// chart read from JSON and its playing length read from the Ogg file's last
// page (no decoding). Budget: under 50 ms.
#include <benchmark/benchmark.h>

#include <chrono>

#include "runtime/app/Assets.hpp"
#include "runtime/audio/AudioClip.hpp"
#include "sounds/SoundReference.hpp"

namespace {

// The real first use, measured once (the catalogue is built a single time per process).
void BM_CatalogueFirstUse(benchmark::State& state) {
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const auto& ref = zandrel::SoundReference::instance();
        benchmark::DoNotOptimize(&ref);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_CatalogueFirstUse)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same work repeated: every record made again from its files.
void BM_CatalogueRecords(benchmark::State& state) {
    const auto& list = zandrel::SoundReference::instance().getSoundList();
    for (auto _ : state) {
        std::vector<zandrel::SoundData> records;
        records.reserve(list.size());
        for (const auto& s : list)
            records.emplace_back(s.soundClass, s.id, s.instrumentID, s.cost, s.levelRequired,
                                 zandrel::SoundReference::loadChart(s.soundClass), s.name, s.description);
        benchmark::DoNotOptimize(records.data());
    }
}
BENCHMARK(BM_CatalogueRecords)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// What the gig's song player pays when it loads the longest franchise track.
void BM_DecodeLongestSong(benchmark::State& state) {
    std::string path = rt::Assets::path("music/TallimoSong7.ogg");
    for (auto _ : state) {
        auto loaded = rt::AudioClip::load(path);
        if (!loaded.clip) state.SkipWithError(loaded.error.c_str());
        benchmark::DoNotOptimize(loaded.clip.get());
    }
}
BENCHMARK(BM_DecodeLongestSong)->Unit(benchmark::kMillisecond);

}  // namespace
