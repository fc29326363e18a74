// The loopback server's answer to a well-behaved login while many
// connections stall: idle, in a slow TLS hello, or in a request head sent a
// byte at a time. Each run starts a server with its usual deadlines, stalls
// the connections, then logs in three times, each on a new connection
// through the game's HTTPS client; its time is the slowest of the three.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "GameServer.hpp"
#include "Pumping.hpp"
#include "StalledClients.hpp"
#include "TestCertificates.hpp"
#include "runtime/net/HttpClient.hpp"

using namespace zandrel;
using Clock = std::chrono::steady_clock;

namespace {

struct Pki {
    std::string dir;
    testserver::LoopbackFiles files;
    Pki() {
        char dirTemplate[] = "/tmp/zandrel-bench-XXXXXX";
        if (!mkdtemp(dirTemplate)) throw std::runtime_error("mkdtemp");
        dir = dirTemplate;
        files = testserver::TestCertificates::writeLoopback(dir, "bench CA");
    }
    ~Pki() { std::filesystem::remove_all(dir); }
};

const Pki& pki() {
    static Pki p;
    return p;
}

// One login on a connection of its own; its time in seconds, or -1 when no
// accepted answer came within 30 s.
double timedLogin(int port) {
    rt::HttpClient http{rt::HttpClientOptions{pki().files.caFile}};
    nlohmann::json request = {{"method", "login"}, {"params", {{"username", "bench"}, {"password", "pw"}}}};
    bool done = false, accepted = false;
    const auto start = Clock::now();
    http.post({"https://127.0.0.1:" + std::to_string(port) + "/controller/vt_game_ctrl.php",
               {{"username", "bench"}, {"request", request.dump()}}},
              [&](rt::HttpClient::TransferId, const rt::HttpResponse& r) {
                  accepted = r.status == 200 && r.body.find("\"success\":1") != std::string::npos;
                  done = true;
              });
    testserver::pumpUntil([&] { http.pump(); }, [&] { return done; }, 30000);
    return accepted ? std::chrono::duration<double>(Clock::now() - start).count() : -1;
}

}  // namespace

// range(0): the stall (0 idle, 1 slow hello, 2 slow head); range(1): how many.
static void BM_LoginWhileStalled(benchmark::State& state) {
    std::signal(SIGPIPE, SIG_IGN);
    const auto kind = static_cast<testserver::StallKind>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    double slowest = 0, stalling = 0, failed = 0;
    for (auto _ : state) {
        testserver::GameServer server{{"salt", "|", {{"bench", "pw", "B", "E"}}, 10, {}}};
        const int port = server.start(pki().files.certFile, pki().files.keyFile);
        if (port < 0) throw std::runtime_error(server.error());
        double worst = 0;
        {
            testserver::StalledClients stalled(port, kind, count);
            // A server that holds handshakes in line never lets them all in place.
            stalled.waitInPlace(3000);
            stalling = stalled.stalling();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            for (int i = 0; i < 3; ++i) {
                const double t = timedLogin(port);
                if (t < 0) ++failed;
                worst = std::max(worst, t < 0 ? 30.0 : t);
            }
        }
        server.stop();
        slowest = worst;
        state.SetIterationTime(worst);
    }
    state.counters["slowest_ms"] = slowest * 1e3;
    state.counters["stalling"] = stalling;
    state.counters["failed"] = failed;
}
BENCHMARK(BM_LoginWhileStalled)
    ->ArgNames({"kind", "count"})
    ->ArgsProduct({{0, 1, 2}, {130, 1000}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
