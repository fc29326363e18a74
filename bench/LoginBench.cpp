// The login pop-up at the title's tap in the software renderer at 1920 x 1080:
// building it (its panel, fields and buttons and the hidden registration
// form, all rasterised once) and showing it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "BenchApp.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/app/App.hpp"
#include "runtime/app/Assets.hpp"
#include "runtime/app/Settings.hpp"
#include "runtime/store/KeyValueStore.hpp"
#include "screens/misc/Overlay.hpp"
#include "screens/start/LoginPopUp.hpp"

namespace {

void BM_OpenLoginPopUp(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / ("zandrel-login-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    rt::Settings::setCurrent(rt::Settings{dir.string()});
    rt::KeyValueStore::resetInstance();
    auto app = zandrel::bench::makeApp();
    zandrel::Localization::loadFromFile(rt::Assets::path("text/localization.xml"));
    zandrel::Localization::setLanguage(zandrel::Localization::EN);
    auto parent = std::make_shared<rt::Container>();
    app->stage().addChild(parent);

    // The first one also reads the art files; later ones find them parsed.
    double firstMs = -1;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        auto login = std::make_shared<zandrel::LoginPopUp>();
        login->show(*parent);
        if (firstMs < 0)
            firstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        benchmark::DoNotOptimize(login->panel().get());
        state.PauseTiming();
        login->remove();
        zandrel::Overlay::hide();
        app->step(600);
        state.ResumeTiming();
    }
    state.counters["first_ms"] = firstMs;

    parent.reset();
    zandrel::GlobalUtil::instance().setStage(nullptr);
    app.reset();
    rt::KeyValueStore::resetInstance();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OpenLoginPopUp)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
