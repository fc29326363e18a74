// The HTTPS client against real TLS servers on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "TestSupport.hpp"

namespace zandrel::testing {
namespace {

using testserver::GameServer;
using testserver::GameServerOptions;

// What one posted request came to: how often its callback ran and a copy of the response it was
// last given.
struct Result {
    int calls = 0;
    rt::HttpResponse response;
};

// Well-formed HTTPS request for the policy, shared by the tests so that what varies between them
// is the server, the client's options or the moment of the calls.
rt::HttpRequest policyRequest(int port) {
    return {"https://127.0.0.1:" + std::to_string(port) + "/controller/registration_ctrl.php",
            {{"method", "retrieve_policy"}}};
}

// Turns the callback interface into a plain call: posts, then pumps until the callback has run at
// least once. The callback writes to the local result by reference. Waiting for more than zero
// calls, not for exactly one, lets a caller's check for one call catch a callback run twice in the
// same pump.
Result postAndWait(rt::HttpClient& http, const rt::HttpRequest& request) {
    Result result;
    http.post(request, [&](rt::HttpClient::TransferId, const rt::HttpResponse& r) {
        ++result.calls;
        result.response = r;
    });
    // No pump has run yet, so a count above zero here could come from the post alone.
    EXPECT_EQ(result.calls, 0) << "a callback must never run inside post";
    EXPECT_TRUE(pumpUntil([&] { http.pump(); }, [&] { return result.calls > 0; }));
    return result;
}

TEST(HttpClient, AnswersFromATrustedServer) {
    GameServer server(GameServerOptions{TEST_SALT, TEST_SEPARATOR, {}, 10, {}});
    const int port = server.start(TestPki::get().serverCertFile, TestPki::get().serverKeyFile);
    // The port doubles as the error signal: zero or less means the server did not start. ASSERT
    // leaves the test here, because the checks below would then fail for the wrong reason.
    ASSERT_GT(port, 0) << server.error();
    rt::HttpClient http({TestPki::get().caFile});
    Result r = postAndWait(http, policyRequest(port));
    EXPECT_EQ(r.calls, 1);
    EXPECT_TRUE(r.response.ok) << r.response.error;
    EXPECT_EQ(r.response.status, 200);
    // A 200 alone would not show that the form fields arrived and were understood; the policy key
    // in the body does.
    EXPECT_NE(r.response.body.find("\"policy\""), std::string::npos);
}

// The third case serves the same certificate that the trusted-server test accepts, so there the
// difference lies in what the client trusts and not in the server.
TEST(HttpClient, RefusesCertificatesThatDoNotVerify) {
    struct Case {
        const char* name;
        std::string cert, key;
        bool trustTestCa;
    };
    const auto& pki = TestPki::get();
    const std::vector<Case> cases = {
        {"signed by an unknown CA", pki.untrustedCertFile, pki.untrustedKeyFile, true},
        {"made for another host", pki.wrongHostCertFile, pki.wrongHostKeyFile, true},
        {"our CA, but the client trusts only the system store", pki.serverCertFile, pki.serverKeyFile, false},
    };
    for (const auto& c : cases) {
        // Server and client are new for each case, so no open connection or TLS session from one
        // case can carry over into the next.
        GameServer server(GameServerOptions{TEST_SALT, TEST_SEPARATOR, {}, 10, {}});
        const int port = server.start(c.cert, c.key);
        ASSERT_GT(port, 0) << server.error();
        rt::HttpClient http(rt::HttpClientOptions{c.trustTestCa ? pki.caFile : ""});
        Result r = postAndWait(http, policyRequest(port));
        EXPECT_EQ(r.calls, 1) << c.name;
        EXPECT_FALSE(r.response.ok) << c.name;
        // The handshake ends before any HTTP is exchanged, so there is no status line to report:
        // status stays 0, the body stays empty, and the error text alone tells what happened.
        EXPECT_EQ(r.response.status, 0) << c.name;
        EXPECT_TRUE(r.response.body.empty()) << c.name;
        EXPECT_FALSE(r.response.error.empty()) << c.name;
    }
}

// A refused address is still reported through the callback in a later pump, like any other
// failure; postAndWait checks that it does not come from inside post.
TEST(HttpClient, RefusesAddressesThatAreNotHttps) {
    rt::HttpClient http;
    for (const char* url : {"http://127.0.0.1:8443/controller/vt_game_ctrl.php", "ftp://127.0.0.1/x", "127.0.0.1:8443",
                            "", "https://"}) {
        Result r = postAndWait(http, {url, {{"a", "b"}}});
        EXPECT_EQ(r.calls, 1) << url;
        EXPECT_FALSE(r.response.ok) << url;
    }
    // One client served all five addresses, so a refusal that left its transfer counted would show
    // up here.
    EXPECT_EQ(http.activeTransfers(), 0u);
}

// The address is well formed, so this failure comes from connecting and not from the check of the
// address.
TEST(HttpClient, ReportsAClosedPort) {
    rt::HttpClient http({TestPki::get().caFile});
    Result r = postAndWait(http, policyRequest(closedPort()));
    EXPECT_EQ(r.calls, 1);
    EXPECT_FALSE(r.response.ok);
    EXPECT_FALSE(r.response.error.empty());
}

TEST(HttpClient, FormEncodesNamesAndValues) {
    // A space becomes a plus sign, so a literal plus has to be escaped or the server would read it
    // as a space: "z+%" ends up as "z%2B%25". Pairs keep the order they are given in.
    EXPECT_EQ(rt::HttpClient::formEncode({{"username", "Ann Lee"}, {"request", "{\"a\":\"x&y=z+%\"}"}}),
              "username=Ann+Lee&request=%7B%22a%22%3A%22x%26y%3Dz%2B%25%22%7D");
    // Text is escaped byte by byte with upper-case hex digits: the two UTF-8 bytes c3 a0 give
    // %C3%A0. An empty value keeps its name and equals sign.
    EXPECT_EQ(rt::HttpClient::formEncode({{"song_name", "B\xc3\xa0i"}, {"e", ""}}), "song_name=B%C3%A0i&e=");
    EXPECT_EQ(rt::HttpClient::formEncode({{"safe", "AZaz09-._*"}}), "safe=AZaz09-._*");
}

TEST(HttpClient, ForgottenTransferRunsOnWithoutItsCallback) {
    CannedTlsServer canned(TestPki::get().server);
    canned.setReply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
    rt::HttpClient http({TestPki::get().caFile});
    int calls = 0;
    auto id = http.post(policyRequest(canned.port()), [&](auto, const auto&) { ++calls; });
    http.forget(id);
    // Forgetting drops the callback, not the transfer: it stays counted until a pump has taken its
    // end.
    EXPECT_EQ(http.activeTransfers(), 1u);
    EXPECT_TRUE(pumpUntil([&] { http.pump(); }, [&] { return http.activeTransfers() == 0; }));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(canned.requestsRead(), 1) << "the request is still sent, not cancelled";
}

// The client knows no game: the program names itself, or nothing is sent.
TEST(HttpClient, SendsTheUserAgentItIsGiven) {
    CannedTlsServer canned(TestPki::get().server);
    canned.setReply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
    // Both rounds talk to the same server, so the head must be read after this round's own answer;
    // the wait for one call ensures that.
    for (const std::string agent : {"Example/2.1", ""}) {
        rt::HttpClientOptions options;
        options.caFile = TestPki::get().caFile;
        options.userAgent = agent;
        rt::HttpClient http(options);
        int calls = 0;
        http.post(policyRequest(canned.port()), [&](auto, const auto&) { ++calls; });
        ASSERT_TRUE(pumpUntil([&] { http.pump(); }, [&] { return calls == 1; }));
        // The added line break lets the search below match a header that is the last line of the
        // head. The break in front of the name in the search pins it to the start of a line.
        const std::string head = canned.lastHead() + "\r\n";
        if (agent.empty()) {
            // Looks for the bare name, so a header sent with an empty value would fail as well.
            EXPECT_EQ(head.find("User-Agent"), std::string::npos) << head;
        } else {
            EXPECT_NE(head.find("\r\nUser-Agent: " + agent + "\r\n"), std::string::npos) << head;
        }
    }
}

TEST(HttpClient, PumpNeverWaitsForAServerThatHoldsItsAnswer) {
    CannedTlsServer canned(TestPki::get().server);
    canned.setHold(true);
    rt::HttpClient http({TestPki::get().caFile});
    int calls = 0;
    // With the server holding its answers, all three transfers stay unfinished together for the
    // whole measurement.
    for (int i = 0; i < 3; ++i) http.post(policyRequest(canned.port()), [&](auto, const auto&) { ++calls; });
    std::chrono::steady_clock::duration longest{};
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < until) {
        const auto start = std::chrono::steady_clock::now();
        http.pump();
        // Keeps the slowest single pump, since an average over hundreds of quick ones would hide
        // one that blocked.
        longest = std::max(longest, std::chrono::steady_clock::now() - start);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(calls, 0);
    // Shows that the pumps were quick while real work was under way: all three requests had
    // reached the server.
    EXPECT_EQ(canned.requestsRead(), 3);
    // A pump that waited for the answer would take the whole half second; the
    // longest one is the first, which starts three TLS handshakes.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count(), 100);
    // The held transfers must still be usable: once answered, each of the three runs its callback.
    canned.release("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
    EXPECT_TRUE(pumpUntil([&] { http.pump(); }, [&] { return calls == 3; }));
}

// --- The network thread -------------------------------------------------------

const std::string CANNED_OK = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";

// Waits in real time, without pumping, until `done` holds.
bool waitWithoutPumping(const std::function<bool()>& done) {
    // The empty step does nothing between checks, so any progress seen by the condition was made
    // without a pump.
    return pumpUntil([] {}, done);
}

// Time for answers already sent to reach the network thread, so that they
// wait for the pump rather than for the server.
void letAnswersArrive() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

TEST(HttpClientThread, TransfersRunWithoutAPumpAndEndOnlyInAPumpOnItsThread) {
    CannedTlsServer canned(TestPki::get().server);
    canned.setReply(CANNED_OK);
    rt::HttpClient http({TestPki::get().caFile});
    std::vector<std::thread::id> ranOn;
    for (int i = 0; i < 3; ++i)
        http.post(policyRequest(canned.port()), [&](auto, const rt::HttpResponse& r) {
            // The vector needs no lock as long as callbacks run inside a pump on this thread,
            // which is what the test checks.
            ranOn.push_back(std::this_thread::get_id());
            EXPECT_TRUE(r.ok) << r.error;
        });
    ASSERT_TRUE(waitWithoutPumping([&] { return canned.requestsRead() == 3; }))
        << "the requests reach the server with nobody pumping";
    letAnswersArrive();
    EXPECT_TRUE(ranOn.empty()) << "no callback without a pump";
    EXPECT_EQ(http.activeTransfers(), 3u) << "an end counts once a pump has taken it";
    ASSERT_TRUE(pumpUntil([&] { http.pump(); }, [&] { return ranOn.size() == 3; }));
    for (const auto& id : ranOn) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(http.activeTransfers(), 0u);
}

// An outcome that has arrived but waits for the pump is dropped when it is
// forgotten first, also by an earlier callback of the same pump.
TEST(HttpClientThread, ForgettingAnEndedTransferBeforeItsPumpDropsIt) {
    CannedTlsServer canned(TestPki::get().server);
    canned.setReply(CANNED_OK);
    rt::HttpClient http({TestPki::get().caFile});
    int forgottenCalls = 0, pairCalls = 0;
    const auto forgotten = http.post(policyRequest(canned.port()), [&](auto, const auto&) { ++forgottenCalls; });
    // Whichever of the pair runs first forgets the other.
    rt::HttpClient::TransferId pair[2] = {};
    // Both ids are stored before either callback can run, because callbacks wait for a pump. The
    // array is captured by reference and so shows the final ids; the index is captured by value
    // because it changes with the loop.
    for (int i = 0; i < 2; ++i)
        pair[i] = http.post(policyRequest(canned.port()), [&, i](auto, const auto&) {
            ++pairCalls;
            // Index 0 forgets pair[1] and index 1 forgets pair[0], so the test does not depend on
            // which of them ends first.
            http.forget(pair[1 - i]);
        });
    ASSERT_TRUE(waitWithoutPumping([&] { return canned.requestsRead() == 3; }));
    letAnswersArrive();
    http.forget(forgotten);
    // Waits for the count and not for callbacks, since two of the three transfers end without one.
    ASSERT_TRUE(pumpUntil([&] { http.pump(); }, [&] { return http.activeTransfers() == 0; }));
    EXPECT_EQ(forgottenCalls, 0);
    EXPECT_EQ(pairCalls, 1);
}

// Destroying the client with transfers held by the server, waiting for a
// connection and answered but not pumped: no callback runs, and each
// callback is freed on the thread that destroys the client.
TEST(HttpClientThread, DestroyedWithTransfersInFlightRunsNothingLate) {
    CannedTlsServer answering(TestPki::get().server), holding(TestPki::get().server);
    answering.setReply(CANNED_OK);
    holding.setHold(true);
    // Records the thread on which it is destroyed. Each callback shares ownership of one, so the
    // slot shows where the callback was freed.
    struct Witness {
        std::thread::id* freedOn;
        ~Witness() { *freedOn = std::this_thread::get_id(); }
    };
    constexpr int ANSWERED = 2, HELD = 7;  // more held than connections to one server
    // Sized once, before the loop, because each witness keeps a pointer to its slot; growing the
    // vector later would leave those pointers dangling. It also lives outside the client's block,
    // as the witnesses write to it while the client is destroyed.
    std::vector<std::thread::id> freedOn(ANSWERED + HELD);
    int calls = 0;
    {
        rt::HttpClientOptions options;
        options.caFile = TestPki::get().caFile;
        rt::HttpClient http(options);
        for (int i = 0; i < ANSWERED + HELD; ++i) {
            // The loop's own pointer goes at the end of each round, which leaves the callback held
            // by the client as the last owner.
            auto witness = std::make_shared<Witness>(Witness{&freedOn[i]});
            http.post(policyRequest(i < ANSWERED ? answering.port() : holding.port()),
                      [&calls, witness](auto, const auto&) { ++calls; });
        }
        // Reaching the limit exactly shows that the other held requests are still waiting for a
        // turn. HELD must stay above maxTransfersPerKind, or none would be waiting when the client
        // is destroyed.
        ASSERT_TRUE(waitWithoutPumping([&] {
            return answering.requestsRead() == ANSWERED &&
                   holding.requestsRead() == static_cast<int>(options.maxTransfersPerKind);
        }));
        letAnswersArrive();
        // All nine count: two answered but not pumped, the rest held by the server or waiting.
        EXPECT_EQ(http.activeTransfers(), static_cast<std::size_t>(ANSWERED + HELD));
    }
    EXPECT_EQ(calls, 0);
    for (const auto& id : freedOn) EXPECT_EQ(id, std::this_thread::get_id());
    holding.release("");
}

// A cancelled transfer closes its connection at once, and the next request
// of its kind, waiting for a turn, takes its place; one cancelled while it
// waits is never sent. No callback runs for either.
TEST(HttpClientThread, ACancelledTransferFreesItsTurnAndConnectionAtOnce) {
    CannedTlsServer holding(TestPki::get().server);
    holding.setHold(true);
    rt::HttpClientOptions options;
    options.caFile = TestPki::get().caFile;
    options.maxTransfersPerKind = 2;
    rt::HttpClient http(options);
    int calls = 0;
    std::vector<rt::HttpClient::TransferId> ids;
    for (int i = 0; i < 4; ++i) ids.push_back(http.post(policyRequest(holding.port()), [&](auto, const auto&) { ++calls; }));
    // With a limit of two, the first two requests are now held by the server and the last two wait
    // for a turn.
    ASSERT_TRUE(pumpUntil([&] { http.pump(); }, [&] { return holding.heldOpen() == 2; }));
    http.cancel(ids[3]);  // waiting: dropped
    http.cancel(ids[0]);  // running: its connection closes, the third takes its turn
    // requestsRead is a running total while heldOpen is the present state: requests 0, 1 and 2
    // were read, which makes three, and 1 and 2 are still open, which makes two.
    ASSERT_TRUE(pumpUntil([&] { http.pump(); }, [&] {
        return holding.requestsRead() == 3 && holding.heldOpen() == 2 && http.activeTransfers() == 2;
    }));
    http.cancel(ids[1]);
    http.cancel(ids[2]);
    EXPECT_TRUE(pumpUntil([&] { http.pump(); }, [&] { return holding.heldOpen() == 0 && http.activeTransfers() == 0; }, 2000));
    EXPECT_EQ(holding.requestsRead(), 3) << "the request cancelled while it waited is never sent";
    EXPECT_EQ(calls, 0);
}

// The time-out counts from the post: a request whose time runs out while it
// waits behind another of its kind ends without being sent.
TEST(HttpClientThread, TheTimeOutCountsTheWaitForATurn) {
    CannedTlsServer holding(TestPki::get().server);
    holding.setHold(true);
    rt::HttpClientOptions options;
    options.caFile = TestPki::get().caFile;
    options.maxTransfersPerKind = 1;
    options.transferTimeoutMs = 1000;
    rt::HttpClient http(options);
    std::vector<rt::HttpResponse> ended;
    for (int i = 0; i < 2; ++i)
        http.post(policyRequest(holding.port()), [&](auto, const rt::HttpResponse& r) { ended.push_back(r); });
    // Both were posted together, so both run out about one second later. Were the clock started at
    // the turn, the second would be sent once the first had ended, and the server would read two
    // requests.
    ASSERT_TRUE(pumpUntil([&] { http.pump(); }, [&] { return ended.size() == 2; }));
    EXPECT_FALSE(ended[0].ok);
    EXPECT_FALSE(ended[1].ok);
    EXPECT_EQ(holding.requestsRead(), 1) << "the second request is sent after its time ran out";
    holding.release("");
}

// Many requests at once, and more sent from the callbacks while a pump runs:
// each ends once, in a pump, with its own id.
TEST(HttpClientThread, ManyRequestsAtOnceEachEndOnce) {
    GameServer server(GameServerOptions{TEST_SALT, TEST_SEPARATOR, {}, 10, {}});
    const int port = server.start(TestPki::get().serverCertFile, TestPki::get().serverKeyFile);
    ASSERT_GT(port, 0) << server.error();
    rt::HttpClient http({TestPki::get().caFile});
    const auto mainThread = std::this_thread::get_id();
    // 80 requests are posted up front and 20 from callbacks, 100 in all.
    constexpr int FIRST = 80, FOLLOW_UPS = 20;
    // A set, so its final size of 100 also proves that no id was handed out twice.
    std::set<rt::HttpClient::TransferId> posted;
    std::map<rt::HttpClient::TransferId, int> ended;
    int failed = 0;
    // True just while a pump is on the stack, which lets the callback tell whether it was called
    // from one.
    bool pumping = false;
    // Held in a named std::function so that the callback can post further requests with itself as
    // their callback.
    std::function<void(rt::HttpClient::TransferId, const rt::HttpResponse&)> onDone =
        [&](rt::HttpClient::TransferId id, const rt::HttpResponse& r) {
            EXPECT_TRUE(pumping) << "a callback outside the pump";
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            ++ended[id];
            if (!r.ok || r.body.find("\"policy\"") == std::string::npos) ++failed;
            // Each of the first 20 callbacks posts one more request, taking the set from 80 to
            // 100; later ones find it full and post nothing, which ends the chain.
            if (posted.size() < FIRST + FOLLOW_UPS) posted.insert(http.post(policyRequest(port), onDone));
        };
    for (int i = 0; i < FIRST; ++i) posted.insert(http.post(policyRequest(port), onDone));
    ASSERT_TRUE(pumpUntil(
        [&] {
            pumping = true;
            http.pump();
            pumping = false;
        },
        [&] { return ended.size() == FIRST + FOLLOW_UPS && http.activeTransfers() == 0; }, 30000));
    EXPECT_EQ(posted.size(), static_cast<std::size_t>(FIRST + FOLLOW_UPS));
    // Looking up an id that never ended adds it with a count of 0, which fails here. After this
    // loop the map holds every posted id, so equal sizes below mean that no unknown id was
    // reported.
    for (auto id : posted) EXPECT_EQ(ended[id], 1) << id;
    EXPECT_EQ(ended.size(), posted.size());
    EXPECT_EQ(failed, 0);
}

}  // namespace
}  // namespace zandrel::testing
