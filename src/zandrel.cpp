// The program: settings, the window, the game.
#include <cstdio>
#include <exception>

#include "Main.hpp"
#include "runtime/app/App.hpp"
#include "runtime/app/Settings.hpp"

int main() {
    auto loaded = rt::Settings::load();
    if (!loaded.settings) {
        std::fprintf(stderr, "zandrel: %s\n", loaded.error.c_str());
        return 2;
    }
    const rt::Settings& settings = *loaded.settings;
    if (std::string problem = rt::prepareDataDir(settings.dataDir); !problem.empty()) {
        std::fprintf(stderr, "zandrel: %s\n", problem.c_str());
        return 2;
    }
    rt::Settings::setCurrent(settings);
    try {
        rt::AppOptions options;
        options.width = settings.windowWidth;
        options.height = settings.windowHeight;
        options.headless = settings.headless;
        rt::App app(options);
        auto game = zandrel::Main::start(app.stage());
        app.run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zandrel: %s\n", e.what());
        return 1;
    }
    return 0;
}
