// Cold start to the first drawn title frame, in the software renderer at
// 1920 x 1080. Each run is a fresh process (fork), so the text table, fonts
// and caches are loaded anew. The circle's designed one-second closing is
// stepped over on a manual clock: what is measured is the work, not the wait.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "Main.hpp"
#include "runtime/app/App.hpp"
#include "GameSettings.hpp"
#include "runtime/app/Settings.hpp"
#include "screens/TransitionScreen.hpp"

namespace {

double coldStartMs() {
    auto begin = std::chrono::steady_clock::now();
    auto loaded = zandrel::GameSettings::load();
    zandrel::GameSettings settings = *loaded.settings;
    rt::prepareDataDir(settings.dataDir);
    zandrel::GameSettings::setCurrent(settings);
    auto clock = std::make_shared<rt::ManualClock>(0);
    rt::AppOptions o;
    o.width = 1920;
    o.height = 1080;
    o.headless = true;
    o.clock = clock;
    rt::App app(o);
    auto game = zandrel::Main::start(app.stage());
    using State = zandrel::TransitionScreen::State;
    auto& switcher = zandrel::TransitionScreen::instance();
    app.step(1000);  // the circle has closed: the title screen is built
    while (switcher.state() == State::Building || switcher.state() == State::WaitingOneFrame) app.step(16);
    app.draw();  // the first frame with the title on it
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

void BM_ColdStartToTitle(benchmark::State& state) {
    setenv("ZANDREL_HEADLESS", "1", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) state.SkipWithError("pipe");
        pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            double ms = coldStartMs();
            (void)!write(fds[1], &ms, sizeof ms);
            _exit(0);
        }
        close(fds[1]);
        double ms = -1;
        (void)!read(fds[0], &ms, sizeof ms);
        close(fds[0]);
        waitpid(child, nullptr, 0);
        if (ms < 0) state.SkipWithError("the start-up failed");
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_ColdStartToTitle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
