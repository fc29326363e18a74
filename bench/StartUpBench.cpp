// Cold start to the first drawn title frame, in the software renderer at
// 1920 x 1080. Each run is a fresh process (fork), so the text table, fonts
// and caches are loaded anew. The circle's designed one-second closing is
// stepped over on a manual clock: what is measured is the work, not the wait.
// Also the resident memory at the title and while a franchise song plays.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "Main.hpp"
#include "runtime/app/App.hpp"
#include "GameSettings.hpp"
#include "runtime/app/Settings.hpp"
#include "screens/TransitionScreen.hpp"
#include "songs/SongPlayer.hpp"

namespace {

// Starts the game to its first drawn title frame, then returns what `then`
// makes of the App and the milliseconds that took.
double startToTitle(const std::function<double(rt::App&, double)>& then) {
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
    return then(app, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
}

// Resident memory of this process in MB.
double residentMb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return -1;
}

// Two seconds of frames in real time, so that the sound device plays along.
void playFor(rt::App& app, const std::function<void()>& eachFrame = nullptr) {
    for (int i = 0; i < 120; ++i) {
        if (eachFrame) eachFrame();
        app.step(16);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
}

// Runs `measure` in a fresh process: its result, or -1 when it failed.
double inChild(const std::function<double()>& measure) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        double value = measure();
        (void)!write(fds[1], &value, sizeof value);
        _exit(0);
    }
    close(fds[1]);
    double value = -1;
    (void)!read(fds[0], &value, sizeof value);
    close(fds[0]);
    waitpid(child, nullptr, 0);
    return value;
}

void quietEnvironment() {
    setenv("ZANDREL_HEADLESS", "1", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

void BM_ColdStartToTitle(benchmark::State& state) {
    quietEnvironment();
    for (auto _ : state) {
        double ms = inChild([] { return startToTitle([](rt::App&, double took) { return took; }); });
        if (ms < 0) state.SkipWithError("the start-up failed");
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_ColdStartToTitle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void reportResident(benchmark::State& state, const std::function<double(rt::App&)>& measure) {
    quietEnvironment();
    double mb = -1;
    for (auto _ : state) mb = inChild([&] { return startToTitle([&](rt::App& app, double) { return measure(app); }); });
    if (mb < 0) state.SkipWithError("the start-up failed");
    state.counters["VmRSS_MB"] = mb;
}

void BM_ResidentAtTitle(benchmark::State& state) {
    reportResident(state, [](rt::App& app) {
        playFor(app);
        return residentMb();
    });
}
BENCHMARK(BM_ResidentAtTitle)->Unit(benchmark::kMillisecond)->Iterations(1);

// The longest franchise song, from the title, started as a gig starts it.
void BM_ResidentWhileFranchiseSongPlays(benchmark::State& state) {
    reportResident(state, [](rt::App& app) {
        nlohmann::json request = {{"songClass", "TallimoSong7"}, {"tallimo", true}};
        zandrel::SongPlayer player(nlohmann::json::array(), 0, nullptr, request);
        player.init(0);
        int64_t t = 0;
        playFor(app, [&] {
            player.update(t);
            t += 16;
        });
        double mb = residentMb();
        player.stop();
        return mb;
    });
}
BENCHMARK(BM_ResidentWhileFranchiseSongPlays)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
