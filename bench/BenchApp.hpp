#pragma once

// A headless app on a manual clock at the budgets' size, with the stage
// metrics set from it: what every screen benchmark starts from. Frame
// benchmarks also run in a window (SDL's dummy driver unless the environment
// names another), drawn by the compositor or by SDL's renderer alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/app/App.hpp"

namespace zandrel::bench {

enum class Path { Headless, WindowCompositor, WindowSdl };

inline std::unique_ptr<rt::App> makeApp(int width = 1920, int height = 1080, Path path = Path::Headless) {
    rt::AppOptions o;
    o.width = width;
    o.height = height;
    o.headless = path == Path::Headless;
    o.compositeUnaccelerated = path != Path::WindowSdl;
    o.clock = std::make_shared<rt::ManualClock>(0);
    if (!o.headless) setenv("SDL_VIDEODRIVER", "dummy", 0);
    auto app = std::make_unique<rt::App>(o);
    auto& g = GlobalUtil::instance();
    g.setStage(&app->stage());
    g.setScaleFactor();
    return app;
}

inline std::unique_ptr<rt::App> makeApp(Path path) { return makeApp(1920, 1080, path); }

// After app.step(): a window has drawn and presented its frame there; a
// headless app draws it now.
inline void finishFrame(rt::App& app) {
    if (app.headless()) app.draw();
}

// NAME headless, NAME/window_compositor and NAME/window_sdl, each set up by `configure`.
template <class Configure>
bool registerPaths(const std::string& name, void (*body)(benchmark::State&, Path), Configure configure) {
    const std::pair<const char*, Path> paths[] = {
        {"", Path::Headless}, {"/window_compositor", Path::WindowCompositor}, {"/window_sdl", Path::WindowSdl}};
    for (const auto& [suffix, path] : paths) configure(benchmark::RegisterBenchmark((name + suffix).c_str(), body, path));
    return true;
}

}  // namespace zandrel::bench
