// The network's share of a frame: requests to the loopback game server
// through the real HTTPS path, pumped as the frame loop pumps them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "GameServer.hpp"
#include "TestCertificates.hpp"
#include "runtime/app/Clock.hpp"
#include "runtime/net/HttpClient.hpp"
#include "server/RequestHandler.hpp"
#include "server/ServerInterface.hpp"
#include "server/ServerReply.hpp"

using namespace zandrel;
using Clock = std::chrono::steady_clock;

namespace {

// Sets up a local HTTPS server with its own certificates, logs a client in to it, and times the
// calls that pump the client's request queue. Requests go from the ServerInterface through the
// RequestHandler to the HttpClient, and the waiting loops pump the handler until the callbacks
// have run. Both benchmarks share one Rig and sleep between pumps outside the timed spans. The
// profile is a stub with fixed answers, there because the client takes one.
class BenchProfile : public ServerProfile {
public:
    std::string name() const override { return "bench"; }
    std::string serverForm() const override { return "e30=\n"; }
    std::optional<Song> song(int) const override { return std::nullopt; }
    Summary summary() const override { return {}; }
};

// The server, a client logged in to it, and a queue on real time.
struct Rig {
    std::string dir;
    testserver::GameServer server{{"Tq7xZ2mK9pL4wR", "a1-B2_c3D4e5F", {{"bench", "pw", "B", "E"}}, 10, {}}};
    rt::SteadyClock clock;
    std::unique_ptr<rt::HttpClient> http;
    std::unique_ptr<RequestHandler> handler;
    BenchProfile profile;
    std::unique_ptr<ServerInterface> client;

    Rig() {
        std::signal(SIGPIPE, SIG_IGN);
        char dirTemplate[] = "/tmp/zandrel-bench-XXXXXX";
        if (!mkdtemp(dirTemplate)) throw std::runtime_error("mkdtemp");
        dir = dirTemplate;
        const testserver::LoopbackFiles files = testserver::TestCertificates::writeLoopback(dir, "bench CA");
        const int port = server.start(files.certFile, files.keyFile);
        if (port < 0) throw std::runtime_error(server.error());
        http = std::make_unique<rt::HttpClient>(rt::HttpClientOptions{files.caFile});
        handler = std::make_unique<RequestHandler>(*http, clock);
        client = std::make_unique<ServerInterface>(
            *handler, ServerInterface::Config{"https://127.0.0.1:" + std::to_string(port), "Tq7xZ2mK9pL4wR",
                                              "a1-B2_c3D4e5F"},
            &profile);
        bool done = false;
        client->login("bench", "pw", [&](unsigned status, const std::optional<std::string>& text) {
            auto reply = ServerReply::readLogin(status, text);
            if (reply.outcome != ReplyOutcome::ACCEPTED) throw std::runtime_error("bench login refused");
            client->setLoggedIn(true);
            client->setKey(reply.sessionCode);
            done = true;
        });
        while (!done) handler->pump();
    }
    ~Rig() {
        client.reset();
        handler.reset();
        http.reset();
        server.stop();
        std::filesystem::remove_all(dir);
    }
};

Rig& rig() {
    // Built on the first call, before that benchmark's loop, so certificates and login are in no
    // iteration time.
    static Rig r;
    return r;
}

// The rest of a frame: the network is pumped once every 16 ms.
void frameGap() { std::this_thread::sleep_for(std::chrono::milliseconds(16)); }

}  // namespace

// 100 requests queued at once, pumped once a frame until all are answered.
// The benchmark's time is what the network took of the frames in all;
// `wall_ms` is how long the last answer took to arrive.
static void BM_HundredQueuedRequests(benchmark::State& state) {
    Rig& r = rig();
    double totalPump = 0, longest = 0, wall = 0;
    int64_t pumps = 0, failed = 0;
    for (auto _ : state) {
        int answered = 0;
        const auto start = Clock::now();
        for (int i = 0; i < 100; ++i)
            r.client->getSongList("new", 1, [&](unsigned status, const std::optional<std::string>& text) {
                // Refused answers count too; otherwise one failure would keep the wait loop below
                // running forever.
                ++answered;
                if (!ServerReply::accepted(status, text)) ++failed;
            });
        // Queueing the 100 requests counts as network time, so it enters the iteration time, but
        // not longest, which covers single pumps.
        double spent = std::chrono::duration<double>(Clock::now() - start).count();
        while (answered < 100) {
            frameGap();
            const auto t0 = Clock::now();
            r.handler->pump();
            const double dt = std::chrono::duration<double>(Clock::now() - t0).count();
            spent += dt;
            longest = std::max(longest, dt);
            ++pumps;
        }
        // Unlike spent, this includes the frame gaps: an answer that arrives during a sleep waits
        // for the next pump.
        wall += std::chrono::duration<double>(Clock::now() - start).count();
        totalPump += spent;
        state.SetIterationTime(spent);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frames"] = static_cast<double>(pumps) / n;
    state.counters["wall_ms"] = wall / n * 1e3;
    state.counters["mean_pump_us"] = pumps ? totalPump / static_cast<double>(pumps) * 1e6 : 0;
    state.counters["max_pump_us"] = longest * 1e6;
    state.counters["failed"] = static_cast<double>(failed);
}
BENCHMARK(BM_HundredQueuedRequests)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// The time of one frame's pump while 10 transfers are in flight (refilled as
// they end): what the network costs a frame.
static void BM_PumpWithTenInFlight(benchmark::State& state) {
    Rig& r = rig();
    int inFlight = 0;
    int64_t answers = 0;
    double longest = 0;
    std::vector<double> samples;
    // Tops the count back up to 10: if one pump ends three transfers, three new ones are sent. It
    // runs after the pump has been timed, so sending is not part of a sample.
    auto refill = [&] {
        while (inFlight < 10) {
            ++inFlight;
            r.client->getSongInfo(4241774, [&](unsigned, const std::optional<std::string>&) {
                --inFlight;
                ++answers;
            });
        }
    };
    refill();
    for (auto _ : state) {
        frameGap();
        const auto t0 = Clock::now();
        r.handler->pump();
        const double dt = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(dt);
        samples.push_back(dt);
        longest = std::max(longest, dt);
        refill();
    }
    std::sort(samples.begin(), samples.end());
    // With 600 samples the index is 600 * 99 / 100 = 594, the 595th smallest; the division rounds
    // down, so it stays inside any non-empty vector.
    state.counters["p99_pump_us"] = samples.empty() ? 0 : samples[samples.size() * 99 / 100] * 1e6;
    state.counters["max_pump_us"] = longest * 1e6;
    // Taken before the final drain, so later answers are not counted. The drain itself must finish
    // before returning, because the callbacks refer to these locals.
    state.counters["answers"] = static_cast<double>(answers);
    while (inFlight > 0) r.handler->pump();
}
BENCHMARK(BM_PumpWithTenInFlight)->Unit(benchmark::kMicrosecond)->Iterations(600)->UseManualTime();
