// The program: settings, the window, the game.
#include <cstdio>
#include <exception>
#include <string>

#include "GameSettings.hpp"
#include "Main.hpp"
#include "runtime/app/App.hpp"
#include "runtime/app/Assets.hpp"
#include "runtime/app/Settings.hpp"
#include "runtime/store/KeyValueStore.hpp"

int main() {
    // First, so that a signal during the start also ends the game in order.
    rt::App::quitOnTerminationSignals();
    // A damaged installation stops here, before a screen needs the missing file.
    if (std::string missing = rt::Assets::missingInstalledFile(); !missing.empty()) {
        std::fprintf(stderr, "zandrel: the installed file %s is missing or unreadable\n", missing.c_str());
        return 2;
    }
    auto loaded = zandrel::GameSettings::load();
    if (!loaded.settings) {
        std::fprintf(stderr, "zandrel: %s\n", loaded.error.c_str());
        return 2;
    }
    const zandrel::GameSettings& settings = *loaded.settings;
    if (std::string problem = rt::prepareDataDir(settings.dataDir); !problem.empty()) {
        std::fprintf(stderr, "zandrel: %s\n", problem.c_str());
        return 2;
    }
    zandrel::GameSettings::setCurrent(settings);
    // Before the window: an unreadable store is set aside now, one that the
    // machine will not let the game write stops the start here.
    try {
        rt::KeyValueStore::instance();
    } catch (const rt::StoreError& e) {
        std::fprintf(stderr, "zandrel: %s\n", e.what());
        return 2;
    }
    try {
        rt::AppOptions options;
        options.width = settings.windowWidth;
        options.height = settings.windowHeight;
        options.headless = settings.headless;
        options.title = "Zandrel";
        rt::App app(options);
        // A graphics driver may draw smaller pictures than the game's own limit.
        if (std::string problem = zandrel::GameSettings::checkWindowFits(settings.windowWidth, settings.windowHeight,
                                                                         app.maxBitmapSide());
            !problem.empty()) {
            std::fprintf(stderr, "zandrel: %s\n", problem.c_str());
            return 2;
        }
        auto game = zandrel::Main::start(app.stage());
        try {
            app.run();
        } catch (...) {
            game->shutDown();
            throw;
        }
        game->shutDown();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zandrel: %s\n", e.what());
        return 1;
    }
    return 0;
}
