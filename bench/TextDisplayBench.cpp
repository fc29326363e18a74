// Laying out and rasterising labels: a screen build makes dozens of them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/store/KeyValueStore.hpp"
#include "runtime/text/FontLibrary.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace {

using zandrel::Localization;

// The shipped table, a store of its own, and the metrics of a 1920 x 1080 screen.
struct Setup {
    // The process id in the directory name keeps two benchmark runs on one machine from opening
    // the same database file.
    Setup() {
        auto dir = std::filesystem::temp_directory_path() / ("zandrel-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        store = std::make_unique<rt::KeyValueStore>((dir / "stores.sqlite").string());
        Localization::setStore(store.get());
        Localization::loadLocalizations();
        auto& g = zandrel::GlobalUtil::instance();
        g.setFullScreenSize(1920, 1080);
        g.setScaleFactor();
        path = dir;
    }
    ~Setup() {
        // The order matters: Localization was given a raw pointer, so it is detached before the
        // store is destroyed, and the directory goes last, once nothing holds the database open.
        // The error_code form of remove_all reports a failure without throwing out of the
        // destructor.
        Localization::setStore(nullptr);
        store.reset();
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::unique_ptr<rt::KeyValueStore> store;
    std::filesystem::path path;
};

Setup& setup() {
    // Built by the first benchmark that asks, then shared; its destructor runs at process exit.
    static Setup s;
    return s;
}

const char* kIds[] = {"vtStr000", "vtStr001", "vtStr002", "vtStr003", "vtStr004", "vtStr005", "vtStr006", "vtStr007"};

void build100(benchmark::State& state, bool everyLanguage) {
    setup();
    double sf = zandrel::GlobalUtil::instance().scaleFactor;
    for (auto _ : state) {
        // With everyLanguage, i = 0, 13, 26 and so on up to 91 pick languages 0 to 7, so
        // languages() must hold at least eight.
        for (int i = 0; i < 100; ++i) {
            // A screen is built in one language; switching costs a store write.
            if (everyLanguage && i % 13 == 0) Localization::setLanguage(Localization::languages()[static_cast<size_t>(i / 13)]);
            // Sizes cycle through 30, 40, 50 and 60. As 8 is a multiple of 4, an id keeps its
            // size: vtStr005 is drawn at 40 on every pass.
            zandrel::TextDisplay label(kIds[i % 8], 30 + (i % 4) * 10, 0xFFFFFF, sf);
            benchmark::DoNotOptimize(label.item());
        }
    }
    // The language is shared state, so English is restored for the benchmarks that run next.
    Localization::setLanguage(Localization::EN);
    state.SetItemsProcessed(state.iterations() * 100);
}

void BM_TextDisplay100English(benchmark::State& state) { build100(state, false); }
void BM_TextDisplay100EveryLanguage(benchmark::State& state) { build100(state, true); }

// The first text of the process: fonts and aliases are loaded once.
void BM_FontLibraryFirstUse(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(&rt::FontLibrary::instance());
}

void BM_LiveFieldSetText(benchmark::State& state) {
    setup();
    auto field = zandrel::TextDisplay::getTLFTextField(30, 0xFFFFFF);
    int n = 0;
    for (auto _ : state) {
        // The counter changes the text on each pass, from 12500 to 12501 and on, so no pass sets
        // the string already there.
        field->setText("$" + Localization::numberFormat(12500 + n++));
        benchmark::DoNotOptimize(field->textWidth());
    }
}

}  // namespace

// One iteration only, and registered first: a later call would merely find the instance already
// built.
BENCHMARK(BM_FontLibraryFirstUse)->Iterations(1);
BENCHMARK(BM_TextDisplay100English)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextDisplay100EveryLanguage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveFieldSetText)->Unit(benchmark::kMicrosecond);
