// The HTTPS client against real TLS servers on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>

#include "TestSupport.hpp"

namespace zandrel::testing {
namespace {

using testserver::GameServer;
using testserver::GameServerOptions;

struct Result {
    int calls = 0;
    rt::HttpResponse response;
};

rt::HttpRequest policyRequest(int port) {
    return {"https://127.0.0.1:" + std::to_string(port) + "/controller/registration_ctrl.php",
            {{"method", "retrieve_policy"}}};
}

Result postAndWait(rt::HttpClient& http, const rt::HttpRequest& request) {
    Result result;
    http.post(request, [&](rt::HttpClient::TransferId, const rt::HttpResponse& r) {
        ++result.calls;
        result.response = r;
    });
    EXPECT_EQ(result.calls, 0) << "a callback must never run inside post";
    EXPECT_TRUE(pumpUntil([&] { http.pump(); }, [&] { return result.calls > 0; }));
    return result;
}

TEST(HttpClient, AnswersFromATrustedServer) {
    GameServer server(GameServerOptions{TEST_SALT, TEST_SEPARATOR, {}, 10, {}});
    const int port = server.start(TestPki::get().serverCertFile, TestPki::get().serverKeyFile);
    ASSERT_GT(port, 0) << server.error();
    rt::HttpClient http({TestPki::get().caFile});
    Result r = postAndWait(http, policyRequest(port));
    EXPECT_EQ(r.calls, 1);
    EXPECT_TRUE(r.response.ok) << r.response.error;
    EXPECT_EQ(r.response.status, 200);
    EXPECT_NE(r.response.body.find("\"policy\""), std::string::npos);
}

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
        GameServer server(GameServerOptions{TEST_SALT, TEST_SEPARATOR, {}, 10, {}});
        const int port = server.start(c.cert, c.key);
        ASSERT_GT(port, 0) << server.error();
        rt::HttpClient http(rt::HttpClientOptions{c.trustTestCa ? pki.caFile : ""});
        Result r = postAndWait(http, policyRequest(port));
        EXPECT_EQ(r.calls, 1) << c.name;
        EXPECT_FALSE(r.response.ok) << c.name;
        EXPECT_EQ(r.response.status, 0) << c.name;
        EXPECT_TRUE(r.response.body.empty()) << c.name;
        EXPECT_FALSE(r.response.error.empty()) << c.name;
    }
}

TEST(HttpClient, RefusesAddressesThatAreNotHttps) {
    rt::HttpClient http;
    for (const char* url : {"http://127.0.0.1:8443/controller/vt_game_ctrl.php", "ftp://127.0.0.1/x", "127.0.0.1:8443",
                            "", "https://"}) {
        Result r = postAndWait(http, {url, {{"a", "b"}}});
        EXPECT_EQ(r.calls, 1) << url;
        EXPECT_FALSE(r.response.ok) << url;
    }
    EXPECT_EQ(http.activeTransfers(), 0u);
}

TEST(HttpClient, ReportsAClosedPort) {
    rt::HttpClient http({TestPki::get().caFile});
    Result r = postAndWait(http, policyRequest(closedPort()));
    EXPECT_EQ(r.calls, 1);
    EXPECT_FALSE(r.response.ok);
    EXPECT_FALSE(r.response.error.empty());
}

TEST(HttpClient, FormEncodesNamesAndValues) {
    EXPECT_EQ(rt::HttpClient::formEncode({{"username", "Ann Lee"}, {"request", "{\"a\":\"x&y=z+%\"}"}}),
              "username=Ann+Lee&request=%7B%22a%22%3A%22x%26y%3Dz%2B%25%22%7D");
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
    EXPECT_EQ(http.activeTransfers(), 1u);
    EXPECT_TRUE(pumpUntil([&] { http.pump(); }, [&] { return http.activeTransfers() == 0; }));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(canned.requestsRead(), 1) << "the request is still sent, not cancelled";
}

// The client knows no game: the program names itself, or nothing is sent.
TEST(HttpClient, SendsTheUserAgentItIsGiven) {
    CannedTlsServer canned(TestPki::get().server);
    canned.setReply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
    for (const std::string agent : {"Example/2.1", ""}) {
        rt::HttpClientOptions options;
        options.caFile = TestPki::get().caFile;
        options.userAgent = agent;
        rt::HttpClient http(options);
        int calls = 0;
        http.post(policyRequest(canned.port()), [&](auto, const auto&) { ++calls; });
        ASSERT_TRUE(pumpUntil([&] { http.pump(); }, [&] { return calls == 1; }));
        const std::string head = canned.lastHead() + "\r\n";
        if (agent.empty()) {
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
    for (int i = 0; i < 3; ++i) http.post(policyRequest(canned.port()), [&](auto, const auto&) { ++calls; });
    std::chrono::steady_clock::duration longest{};
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < until) {
        const auto start = std::chrono::steady_clock::now();
        http.pump();
        longest = std::max(longest, std::chrono::steady_clock::now() - start);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(canned.requestsRead(), 3);
    // A pump that waited for the answer would take the whole half second; the
    // longest one is the first, which starts three TLS handshakes.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count(), 100);
    canned.release("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
    EXPECT_TRUE(pumpUntil([&] { http.pump(); }, [&] { return calls == 3; }));
}

}  // namespace
}  // namespace zandrel::testing
