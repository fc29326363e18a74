// The loopback game server against what a careless or hostile client sends:
// large bodies, slow and idle connections, text that is not UTF-8, ids past
// 32 bits, and more accounts and songs than one run should hold.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <thread>
#include <tuple>
#include <utility>

#include "Crypt.hpp"
#include "OpenFileLimit.hpp"
#include "StalledClients.hpp"
#include "TestSupport.hpp"

namespace zandrel::testing {
namespace {

using nlohmann::json;
using testserver::GameServer;
using testserver::GameServerOptions;
using Clock = std::chrono::steady_clock;

// Paths that post() appends straight after the port, so each must begin with a slash. The raw
// connection tests write the registration path out again in their own request text.
constexpr const char* GAME = "/controller/vt_game_ctrl.php";
constexpr const char* REGISTRATION = "/controller/registration_ctrl.php";

// Whole milliseconds since `start`, rounded down. The steady clock keeps these measurements right
// when the system time is changed during a test.
int msSince(Clock::time_point start) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// A server of its own for each test, and a client that posts any form to it.
class Served {
public:
    // SIGPIPE is ignored for the whole process because SSL_write has no flag to suppress it:
    // writing to a connection the server has just cut would otherwise kill the test program. A
    // start that yields no positive port throws, so no test runs against a server that is not
    // listening.
    explicit Served(GameServerOptions options = base()) : server(std::move(options)) {
        std::signal(SIGPIPE, SIG_IGN);
        port = server.start(TestPki::get().serverCertFile, TestPki::get().serverKeyFile);
        if (port <= 0) throw std::runtime_error("game server: " + server.error());
    }

    // Static, so that a test can take these options and change a limit before the server is built.
    // The salt and separator must be the ones call() and callAs() sign with, and the user names
    // and passwords here are the ones the tests log in with.
    static GameServerOptions base() {
        GameServerOptions o;
        o.signSalt = TEST_SALT;
        o.signSeparator = TEST_SEPARATOR;
        o.accounts = {{"tester", "secret-1", "Tess", "Ter"}, {"other", "secret-2", "Otto", "Her"}};
        return o;
    }

    // Posts `form` and waits at most `realMs` for the answer; status 0 when none came.
    rt::HttpResponse post(const char* path, std::vector<std::pair<std::string, std::string>> form, int realMs = 10000) {
        rt::HttpResponse response;
        bool done = false;
        http.post({"https://127.0.0.1:" + std::to_string(port) + path, std::move(form)},
                  [&](rt::HttpClient::TransferId, const rt::HttpResponse& r) {
                      response = r;
                      done = true;
                  });
        // Pumps the client until the callback has set `done` or `realMs` has passed. In the second
        // case `response` is still the default one, which is how a caller sees that no answer
        // came.
        pumpUntil([&] { http.pump(); }, [&] { return done; }, realMs);
        return response;
    }

    // Posts a form that must be answered with status 200 and parses the answer. The status is
    // checked with EXPECT because ASSERT cannot be used in a function that returns a value.
    // Parsing runs with exceptions off, so a body that is not JSON gives a discarded value instead
    // of a parse exception.
    json reply(const char* path, std::vector<std::pair<std::string, std::string>> form) {
        auto r = post(path, std::move(form));
        EXPECT_EQ(r.status, 200) << r.error;
        return json::parse(r.body, nullptr, false);
    }

    // The user name goes out twice, as a form field and inside the request's JSON. An answer
    // without "success" reads as -1 and so counts as a failed login. Tests log in first because
    // call() signs with the session code the server holds for the user.
    bool logIn(const std::string& user, const std::string& password) {
        json request = {{"method", "login"}, {"params", {{"username", user}, {"password", password}}}};
        return reply(GAME, {{"username", user}, {"request", request.dump()}}).value("success", -1) == 1;
    }

    // A game method signed as the game signs it, with `payload` as the data's text.
    json call(const std::string& user, const std::string& method, const std::string& payload) {
        // The signature covers the exact text of `payload`, and the same text is pasted into the
        // request below. Building the request as a json object could reorder keys or change
        // spacing, and the signed bytes would then differ from the sent ones. `payload` must
        // therefore be valid JSON by itself.
        const std::string signature = Crypt::encrypt(server.sessionCode(user), payload, TEST_SALT, TEST_SEPARATOR);
        const std::string request =
            "{\"method\":\"" + method + "\",\"params\":{\"data\":" + payload + ",\"enc_data\":\"" + signature + "\"}}";
        return reply(GAME, {{"username", user}, {"request", request}});
    }

    // `localId` is text pasted in as a bare number, so a test can send ids of any size. The name
    // goes through json's dump(), which adds the quotes and escapes whatever needs it.
    json publish(const std::string& user, const std::string& localId, const std::string& name = "Song") {
        return call(
            user, "publish_song",
            "{\"data_str\":\"W10=\",\"song_name\":" + json(name).dump() + ",\"local_song_id\":" + localId + "}");
    }

    // Declared before `http`, so it is built first and destroyed last: the client is gone before
    // the server it talks to.
    GameServer server;
    int port = 0;
    // Verifies the server against the test CA, so the certificate given to start() must chain to
    // it.
    rt::HttpClient http{rt::HttpClientOptions{TestPki::get().caFile}};
};

// --- Bodies -------------------------------------------------------------------

TEST(GameServerBodies, TakesFormsUpToItsLimitAndRefusesLonger) {
    struct Case {
        const char* name;
        std::size_t bodyBytes;
        long status;
    };
    // Sizes are of the whole encoded body, not of the padding. The limit is inclusive:
    // MAX_BODY_BYTES itself is accepted and a single byte more gives 413.
    const std::vector<Case> cases = {
        {"just over 8 KiB", 8193, 200},
        {"a profile of a hundred songs", 151758, 200},
        {"exactly the limit", GameServer::MAX_BODY_BYTES, 200},
        {"one byte over the limit", GameServer::MAX_BODY_BYTES + 1, 413},
    };
    Served s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::string, std::string>> form = {{"method", "retrieve_policy"}, {"pad", ""}};
        // Encoding the form with an empty pad gives the fixed part of the body, and the rest is
        // filled with 'x', which encodes to one byte. With method=retrieve_policy&pad= as the bare
        // form, 27 bytes, the 8193 case gets 8166 of them. The assertion below guards this sum,
        // since a body one byte off would miss the limit being tested.
        const std::size_t bare = rt::HttpClient::formEncode(form).size();
        form[1].second.assign(c.bodyBytes - bare, 'x');
        ASSERT_EQ(rt::HttpClient::formEncode(form).size(), c.bodyBytes);
        auto r = s.post(REGISTRATION, form);
        EXPECT_EQ(r.status, c.status) << r.error;
        if (c.status == 200) {
            EXPECT_NE(r.body.find("\"policy\""), std::string::npos) << "the form was read";
        }
    }
}

TEST(GameServerBodies, AProfileOfAHundredSongsUploadsAndComesBack) {
    Loopback net;
    // The text repeats a piece of 38 characters that contains '+' and '/'. A '+' sent unescaped in
    // a form would come back as a space, so the comparison at the end also catches an escaping
    // mistake.
    std::string form = "eyJ";
    while (form.size() < 151758) form += "abcdefghijklmnopqrstuvwxyz0123456789+/";
    // The loop overshoots: 3 characters plus 3994 pieces of 38 make 151775, and the last 17 are
    // cut off here.
    form.resize(151758);
    net.profile.form = form;
    ASSERT_TRUE(net.logIn("secret-1"));

    Outcome upload;
    net.client.uploadData(upload.callback());
    ASSERT_TRUE(net.waitFor(upload));
    EXPECT_EQ(ServerReply::outcome(upload.status, upload.text), ReplyOutcome::ACCEPTED);

    // Downloads through the same client and login, so the text compared below has gone to the
    // server and back.
    Outcome download;
    net.client.downloadData(download.callback());
    ASSERT_TRUE(net.waitFor(download));
    auto reply = ServerReply::readDownload(download.status, download.text);
    ASSERT_EQ(reply.outcome, ReplyOutcome::ACCEPTED);
    EXPECT_EQ(reply.localDataStr, form);
}

// --- Slow and idle connections -----------------------------------------------------

// A connection that the test drives by hand, byte by byte.
class RawConnection {
public:
    // Opens a TCP connection to the loopback address and does not throw on failure; tests check
    // connected() instead. The three-second limits apply to blocking calls on the socket, so a
    // server that stalls during the handshake fails the test rather than hanging it.
    explicit RawConnection(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        timeval limit{3, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    // SSL_set_fd leaves the descriptor to its owner, so it is closed here separately. No TLS
    // shutdown is sent. OpenSSL's error queue belongs to the thread, not to the connection, so it
    // is emptied to keep old errors from being taken for those of the next connection.
    ~RawConnection() {
        if (ssl_) SSL_free(ssl_);
        if (ctx_) SSL_CTX_free(ctx_);
        ERR_clear_error();
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would free the TLS objects and close the descriptor a second time. This is why the
    // tests keep groups of connections as unique_ptr.
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return connected_; }

    // The TLS handshake (the server's certificate is not checked: only its
    // time limits are under test).
    bool startTls() {
        ctx_ = SSL_CTX_new(TLS_client_method());
        ssl_ = SSL_new(ctx_);
        SSL_set_fd(ssl_, fd_);
        // The socket still blocks here, so the constructor's time limits bound the handshake.
        // After a failure `ctx_` and `ssl_` stay set and the destructor frees them.
        if (SSL_connect(ssl_) != 1) return false;
        // From here on reads only look: a blocking read would wait for data that never comes.
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
        return true;
    }

    // Sends all of `bytes` (waiting up to 3 s while the server reads too
    // slowly); false when it could not.
    bool send(const std::string& bytes) {
        if (!ssl_) return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
        for (;;) {
            const int n = SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()));
            const int error = n > 0 ? SSL_ERROR_NONE : SSL_get_error(ssl_, n);
            ERR_clear_error();
            if (error != SSL_ERROR_WANT_WRITE && error != SSL_ERROR_WANT_READ) return n > 0;
            pollfd p{fd_, static_cast<short>(error == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN), 0};
            if (::poll(&p, 1, 3000) <= 0) return false;
        }
    }

    // True once the server has ended the connection (looked for up to
    // `waitMs`); what it sent before is kept for received().
    bool closedByServer(int waitMs = 0) {
        // Once an end has been seen it is remembered, so later calls neither poll nor read again.
        if (closed_) return true;
        pollfd p{fd_, POLLIN, 0};
        // A timeout, or a failing poll, counts as still open. Hang-ups and socket errors wake poll
        // even though only POLLIN is asked for, so they reach the read below and are recognised
        // there.
        if (::poll(&p, 1, waitMs) <= 0) return false;
        char buffer[4096];
        if (ssl_) {
            const int n = SSL_read(ssl_, buffer, sizeof buffer);
            // Post-handshake messages such as session tickets are no end.
            const int error = n > 0 ? SSL_ERROR_NONE : SSL_get_error(ssl_, n);
            // Wanting to read or write only means that no full record is there yet. Any other
            // error is an end, whether the server closed TLS properly, dropped the socket or broke
            // the protocol.
            closed_ = error != SSL_ERROR_NONE && error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE;
            if (n > 0) received_.append(buffer, static_cast<std::size_t>(n));
            ERR_clear_error();
        } else {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            // Zero bytes is an orderly close, and an error such as a reset also counts as one.
            // Only "nothing to read yet" leaves the connection open.
            closed_ = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
        }
        return closed_;
    }

    // What the server has sent since the last call.
    std::string received() { return std::exchange(received_, std::string()); }

private:
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
    std::string received_;
    SSL_CTX* ctx_ = nullptr;
    // Null until startTls() is called. While it is null, send() and closedByServer() use the bare
    // socket.
    SSL* ssl_ = nullptr;
};

// One second for each limit, short enough for a test. The callers accept a cut within 3000 ms and
// give up at 5000 ms, which leaves room for a slow machine.
GameServerOptions quickDeadlines() {
    GameServerOptions o = Served::base();
    o.handshakeTimeoutMs = 1000;
    o.requestTimeoutMs = 1000;
    return o;
}

// Feeds `bytes(i)` to every open connection every 100 ms until all have been
// ended by the server or `realMs` pass; meanwhile asks the server for its
// policy and expects an answer within two seconds. Returns the time taken.
int trickleUntilCut(Served& s, std::vector<std::unique_ptr<RawConnection>>& connections,
                    const std::function<std::string(int)>& bytes, int realMs) {
    const auto start = Clock::now();
    std::atomic<bool> stop{false};
    // Stays -1 unless one full pass finds every connection ended, so callers tell "not all were
    // cut in time" from a real duration by its sign.
    std::atomic<int> elapsed{-1};
    // The feeding runs on its own thread so that this thread can post at the same time. Until the
    // join, only the feeder touches the connections. `bytes(i)` is called once for each open
    // connection with the same i, so it must depend on i alone and not on how often it has been
    // called.
    std::thread feeder([&] {
        for (int i = 0; !stop && msSince(start) < realMs; ++i) {
            bool allCut = true;
            for (auto& c : connections) {
                if (c->closedByServer()) continue;
                allCut = false;
                c->send(bytes(i));
            }
            // The time is taken in the first pass that finds nothing left open, so it can run
            // about one 100 ms pause behind the last cut. It counts from the start of the feeding,
            // not from when the connections were opened.
            if (allCut) {
                elapsed = msSince(start);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // Gives the feeder time for a pass or two, so that the slow connections are already busy when
    // the policy is asked for.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto asked = Clock::now();
    auto r = s.post(REGISTRATION, {{"method", "retrieve_policy"}}, 2000);
    EXPECT_EQ(r.status, 200) << "the server must keep answering while the slow connections are open";
    EXPECT_LT(msSince(asked), 2000);
    // The join must come before `elapsed` is read, because the feeder may still be about to set
    // it.
    feeder.join();
    stop = true;
    return elapsed;
}

TEST(GameServerConnections, TricklingRequestsAreCutAtTheirDeadline) {
    // Requests that never end, one byte every 100 ms: each read is quick,
    // the request as a whole is not.
    const std::string head = "POST /controller/registration_ctrl.php HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
    const std::string bodyHead =
        "POST /controller/registration_ctrl.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 100000\r\n\r\nmethod=retrieve_policy&pad=";
    struct Case {
        const char* name;
        std::function<std::string(int)> bytes;
    };
    // At ten bytes a second the 74-byte head would take over seven seconds, so a one-second
    // deadline falls within its first line. The second case sends a complete head and 27 bytes of
    // body at once, then one 'x' at a time towards the promised 100000, so only a limit on the
    // whole request can end it.
    const std::vector<Case> cases = {
        {"in its head", [&](int i) { return std::string(1, i < int(head.size()) ? head[i] : 'a'); }},
        {"in its body", [&](int i) { return i == 0 ? bodyHead : std::string(1, 'x'); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Served s(quickDeadlines());
        std::vector<std::unique_ptr<RawConnection>> tricklers;
        // The handshakes are made one after another while the earlier connections stay open and
        // silent, so the loop also shows that an unfinished client does not keep the next one out.
        for (int i = 0; i < 20; ++i) {
            tricklers.push_back(std::make_unique<RawConnection>(s.port));
            ASSERT_TRUE(tricklers.back()->connected());
            ASSERT_TRUE(tricklers.back()->startTls()) << "handshake " << i;
        }
        int cutAfter = trickleUntilCut(s, tricklers, c.bytes, 5000);
        EXPECT_GE(cutAfter, 0) << "every trickling request is cut";
        EXPECT_LT(cutAfter, 3000);
    }
}

TEST(GameServerConnections, AConnectionLastsAsLongAsItsRequestsKeepTime) {
    GameServerOptions o = Served::base();
    // Shorter than the 400 ms pause before each request, while the request limit is longer. A
    // handshake limit that went on counting after the handshake would cut the connection during
    // the first pause.
    o.handshakeTimeoutMs = 300;
    o.requestTimeoutMs = 600;
    Served s(o);
    RawConnection c(s.port);
    ASSERT_TRUE(c.connected());
    ASSERT_TRUE(c.startTls());
    const std::string body = "method=retrieve_policy";
    // Without a "Connection: close" header HTTP/1.1 keeps the connection open for the next
    // request. Content-Length must match the body exactly, or the server would take the start of
    // the following request as part of this one.
    const std::string request =
        "POST /controller/registration_ctrl.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
    // Five requests 400 ms apart on one connection: far past both limits in
    // all, each well within its own.
    const auto start = Clock::now();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        c.send(request);
        // An answer may arrive in several pieces, so they are gathered until the policy shows up.
        // If the server closes first, the loop ends and the assertion fails.
        std::string answer;
        while (answer.find("\"policy\"") == std::string::npos && !c.closedByServer(2000)) answer += c.received();
        ASSERT_NE(answer.find("\"policy\""), std::string::npos) << "answered on the same connection";
    }
    // The pauses alone make 2000 ms, more than three times the request limit, so no limit on the
    // connection as a whole can have been in force.
    EXPECT_GT(msSince(start), 2000);
}

TEST(GameServerConnections, RequestsReadButUnansweredStayWithinTheirBudget) {
    GameServerOptions o = Served::base();
    o.maxBufferedBytes = 1024 * 1024;
    Served s(o);
    std::string body = "method=retrieve_policy&pad=";
    body.resize(600000, 'x');
    const std::string head =
        "POST /controller/registration_ctrl.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n";
    auto answered = [](RawConnection& c) {
        std::string answer;
        while (answer.find("\"policy\"") == std::string::npos && !c.closedByServer(3000)) answer += c.received();
        return answer.rfind("HTTP/1.1 200", 0) == 0 && answer.find("\"policy\"") != std::string::npos;
    };
    RawConnection first(s.port), second(s.port), third(s.port);
    for (RawConnection* c : {&first, &second, &third}) {
        ASSERT_TRUE(c->connected());
        ASSERT_TRUE(c->startTls());
    }
    // Half a megabyte held for the first request, then a whole request of
    // 600 kB that would pass the megabyte: its connection ends unanswered.
    ASSERT_TRUE(first.send(head + body.substr(0, 500000)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    second.send(head + body);
    bool ended = false;
    // What comes first may be the handshake's session tickets.
    for (int i = 0; i < 30 && !ended; ++i) ended = second.closedByServer(100);
    EXPECT_TRUE(ended);
    EXPECT_EQ(second.received(), "");
    // The first ends within the budget and is answered; its bytes are then
    // freed for the next.
    ASSERT_TRUE(first.send(body.substr(500000)));
    EXPECT_TRUE(answered(first));
    ASSERT_TRUE(third.send(head + body));
    EXPECT_TRUE(answered(third));
}

TEST(GameServerConnections, ConnectionsThatNeverFinishTheHandshakeAreCut) {
    struct Case {
        const char* name;
        int count;
        std::function<std::string(int)> bytes;
    };
    // A TLS record header announcing 512 bytes of handshake, then one zero
    // byte at a time.
    const std::string recordHead("\x16\x03\x01\x02\x00", 5);
    // None of these connections calls startTls(), so their bytes reach the server as plain TCP.
    // The idle ones send nothing at all, and only a timer of the server's own can end them.
    const std::vector<Case> cases = {
        {"idle, never starting TLS", 100, [](int) { return std::string(); }},
        {"trickling the hello", 20, [&](int i) { return i == 0 ? recordHead : std::string(1, '\0'); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Served s(quickDeadlines());
        std::vector<std::unique_ptr<RawConnection>> connections;
        for (int i = 0; i < c.count; ++i) {
            connections.push_back(std::make_unique<RawConnection>(s.port));
            ASSERT_TRUE(connections.back()->connected());
        }
        int cutAfter = trickleUntilCut(s, connections, c.bytes, 5000);
        EXPECT_GE(cutAfter, 0) << "every connection is cut";
        EXPECT_LT(cutAfter, 3000);
    }
}

// Many peers stalling at once, each in the same way: a well-behaved login
// is answered at once all the while, and every stalled peer is dropped at
// its deadline, not before. Far more of them than the worker threads.
class GameServerStalls : public ::testing::TestWithParam<std::tuple<testserver::StallKind, int>> {};

// How late, in deadlines, a stalled peer may see its end: the address
// sanitizer makes the server's loop about twice as slow.
#if defined(__SANITIZE_ADDRESS__)
constexpr double LATE_DROP = 2.0;
#else
constexpr double LATE_DROP = 1.5;
#endif

TEST_P(GameServerStalls, ALoginIsAnsweredWhileThePeersStallAndEachIsDroppedAtItsDeadline) {
    const auto [kind, count] = GetParam();
    const int DEADLINE_MS = count > 200 ? 6000 : 3000;
    // A thousand handshakes, made by one thread on each side, take seconds
    // under a sanitizer: those that stall after theirs wait for them.
    const bool afterHandshake = kind == testserver::StallKind::SLOW_HEADERS;
    // This process holds both ends of every connection.
    const auto files = static_cast<std::size_t>(count) * 2 + 256;
    if (testserver::OpenFileLimit::raiseTo(files) < files)
        GTEST_SKIP() << files << " open files needed; the limit is " << testserver::OpenFileLimit::current();
    GameServerOptions o = Served::base();
    o.handshakeTimeoutMs = afterHandshake ? 30000 : DEADLINE_MS;
    o.requestTimeoutMs = DEADLINE_MS;
    Served s(o);
    testserver::StalledClients stalled(s.port, kind, count, 200);
    ASSERT_TRUE(stalled.waitInPlace(afterHandshake ? 20000 : DEADLINE_MS / 2))
        << stalled.stalling() << " of " << count << " in place";
    ASSERT_EQ(stalled.stalling(), count);

    const auto asked = Clock::now();
    EXPECT_TRUE(s.logIn("tester", "secret-1"));
    EXPECT_LT(msSince(asked), 2000);
    EXPECT_EQ(stalled.ended(), 0) << "no stalled peer is dropped before its deadline";

    const auto waitEnd = Clock::now() + std::chrono::milliseconds(DEADLINE_MS + 3000);
    while (stalled.ended() < count && Clock::now() < waitEnd) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::vector<int> lasted = stalled.endedAfterMs();
    ASSERT_EQ(stalled.ended(), count) << "every stalled peer is dropped";
    // The peer notices its start a little after the server does, and its
    // end, among a thousand others on a busy machine, later still.
    EXPECT_GE(*std::min_element(lasted.begin(), lasted.end()), DEADLINE_MS - 250);
    EXPECT_LE(*std::max_element(lasted.begin(), lasted.end()), DEADLINE_MS * LATE_DROP);
}

std::string stallName(const ::testing::TestParamInfo<GameServerStalls::ParamType>& param) {
    static const char* const kinds[] = {"Idle", "SlowHello", "SlowHeaders"};
    return kinds[static_cast<int>(std::get<0>(param.param))] + std::to_string(std::get<1>(param.param));
}

INSTANTIATE_TEST_SUITE_P(Kinds, GameServerStalls,
                         ::testing::Combine(::testing::Values(testserver::StallKind::IDLE,
                                                              testserver::StallKind::SLOW_HELLO,
                                                              testserver::StallKind::SLOW_HEADERS),
                                            ::testing::Values(200, 1000)),
                         stallName);

// --- Framing ------------------------------------------------------------------

TEST(GameServerFraming, ARequestWithoutOneClearLengthIsRefusedAndItsConnectionEnds) {
    const std::string body = "method=retrieve_policy";
    const std::string length = std::to_string(body.size());
    struct Case {
        const char* name;
        std::string headers;
        const char* status;
    };
    const std::vector<Case> cases = {
        {"one length", "Content-Length: " + length, "200"},
        {"one length, its name in capitals", "CONTENT-LENGTH: " + length, "200"},
        {"two different lengths", "Content-Length: 5\r\nContent-Length: 7", "400"},
        {"the same length twice", "Content-Length: " + length + "\r\nContent-Length: " + length, "400"},
        {"a list of lengths", "Content-Length: " + length + ", " + length, "400"},
        {"a length that is not a number", "Content-Length: -" + length, "400"},
        {"a length beside a transfer coding", "Content-Length: " + length + "\r\nTransfer-Encoding: chunked", "400"},
        {"a transfer coding alone", "Transfer-Encoding: chunked", "411"},
        {"a head past 64 KiB", "Content-Length: " + length + "\r\nX-Pad: " + std::string(70000, 'p'), "431"},
    };
    Served s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection raw(s.port);
        ASSERT_TRUE(raw.connected());
        ASSERT_TRUE(raw.startTls());
        raw.send("POST /controller/registration_ctrl.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                 "Content-Type: application/x-www-form-urlencoded\r\n" +
                 c.headers + "\r\n\r\n" + body);
        std::string answer;
        while (answer.find("\"policy\"") == std::string::npos && !raw.closedByServer(2000)) answer += raw.received();
        answer += raw.received();
        EXPECT_EQ(answer.rfind(std::string("HTTP/1.1 ") + c.status, 0), 0u) << answer.substr(0, 200);
        if (std::string(c.status) != "200") {
            EXPECT_TRUE(raw.closedByServer(2000)) << "the connection ends: where the next request starts is unknown";
            EXPECT_EQ(answer.find("policy"), std::string::npos);
        }
    }
}

// --- Text that is not UTF-8 ------------------------------------------------------

std::vector<std::pair<std::string, std::string>> registration(const std::string& field, const std::string& value) {
    std::vector<std::pair<std::string, std::string>> form = {{"method", "register"},
                                                             {"first_name", "Mai"},
                                                             {"last_name", "Lund"},
                                                             {"email", "mai@example.org"},
                                                             {"parent_email", "p@example.org"},
                                                             {"parent_name", "Per Lund"},
                                                             {"gender", "f"},
                                                             {"month", "4"},
                                                             {"day", "12"},
                                                             {"year", "2001"},
                                                             {"parent_first_name", "Per"},
                                                             {"parent_last_name", "Lund"},
                                                             {"tnc", "1"}};
    // Replaces the value of the named field in an otherwise complete form. A name that matches no
    // field, such as the empty one, leaves the form as it is.
    for (auto& [k, v] : form)
        if (k == field) v = value;
    return form;
}

TEST(GameServerText, RegistrationWithTextThatIsNotUtf8IsRefusedBeforeAnAccountIsMade) {
    struct Case {
        const char* field;
        std::string value;
        const char* label;  // the field's name in the refusal
    };
    const std::vector<Case> cases = {
        {"first_name", "Ma\xff", "First Name"},
        {"last_name", "L\xc3", "Last_Name"},                           // cut short
        {"email", "mai\xc0\xae@example.org", "Email Address"},         // overlong
        {"parent_name", "Per \xed\xa0\x80", "Parent Name"},            // a surrogate
        {"parent_last_name", "\xf4\x90\x80\x80", "Parent Last Name"},  // past U+10FFFF
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // Declared before the server so that it outlives it, because the callback holds a
        // reference to it. Each case has its own server and therefore starts from zero.
        int made = 0;
        GameServerOptions o = Served::base();
        o.onRegistered = [&](const std::string&, const std::string&) { ++made; };
        Served s(o);
        auto r = s.post(REGISTRATION, registration(c.field, c.value));
        ASSERT_EQ(r.status, 200) << r.error;
        // The transport status is passed as SUCCESS because the HTTP status has just been
        // asserted. What is judged here is the body.
        auto reply = ServerReply::readRegistration(RequestHandler::SUCCESS, r.body);
        EXPECT_EQ(reply.outcome, ReplyOutcome::REFUSED);
        // The fixed opening of the message is 34 characters long, and the labels of the refused
        // fields follow it. The labels are the server's own spelling, such as "Last_Name", and not
        // the form's keys.
        EXPECT_EQ(reply.msg.substr(0, 34), "These fields are not valid UTF-8: ");
        EXPECT_NE(reply.msg.find(c.label), std::string::npos) << reply.msg;
        EXPECT_EQ(made, 0);
        // Nothing was kept: the same details in valid text make the account.
        EXPECT_EQ(s.reply(REGISTRATION, registration(c.field, "Valid")).value("success", -1), 1);
        // The count moving from 0 to 1 on the same server shows that the callback does work, so
        // the zero after the refusal means something.
        EXPECT_EQ(made, 1);
    }
}

TEST(GameServerText, GameRequestsWithTextThatIsNotUtf8AreRefused) {
    Served s;
    ASSERT_TRUE(s.logIn("tester", "secret-1"));
    // The bad byte is once in the form's user name and once inside the request's JSON. The second
    // request is written by hand because json's dump() throws on text that is not UTF-8.
    for (const auto& [user, request] : std::vector<std::pair<std::string, std::string>>{
             {"tester\xff", R"({"method":"login","params":{"username":"tester","password":"secret-1"}})"},
             {"tester", "{\"method\":\"login\",\"params\":{\"username\":\"tester\",\"password\":\"\xff\"}}"}}) {
        auto r = s.post(GAME, {{"username", user}, {"request", request}});
        EXPECT_EQ(r.status, 200) << r.error;
        EXPECT_EQ(r.body, R"({"success":0,"msg":"Malformed request."})");
    }
}

TEST(GameServerText, AFailureInsideTheServerShowsNoInternalText) {
    GameServerOptions o = Served::base();
    // The exception is thrown from the server's own callback, and its text carries a marker that
    // the answer is searched for below.
    o.onRegistered = [](const std::string&, const std::string&) { throw std::runtime_error("internal detail 7f3a"); };
    Served s(o);
    RawConnection c(s.port);
    ASSERT_TRUE(c.connected());
    ASSERT_TRUE(c.startTls());
    std::string body;
    // The body is joined without percent-encoding. That works because these values contain none of
    // '&', '=', '%' or '+', and their spaces are turned into '+' next.
    for (const auto& [k, v] : registration("", "")) body += (body.empty() ? "" : "&") + k + "=" + v;
    for (auto& ch : body)
        if (ch == ' ') ch = '+';
    // "Connection: close" asks the server to end the connection after its answer, and that end is
    // what stops the reading loop below.
    c.send(
        "POST /controller/registration_ctrl.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    std::string answer;
    while (!c.closedByServer(2000)) answer += c.received();
    answer += c.received();
    // rfind with position 0 tests only the start of the text, so this checks the status line.
    EXPECT_EQ(answer.rfind("HTTP/1.1 500", 0), 0u) << answer;
    EXPECT_EQ(answer.find("7f3a"), std::string::npos) << answer;
    EXPECT_NE(answer.find(R"({"success":0,"msg":"The server could not handle this request."})"), std::string::npos)
        << answer;
}

// --- Ids past 32 bits -----------------------------------------------------------

TEST(GameServerIds, SongIdsAreNeverCutTo32Bits) {
    Served s;
    ASSERT_TRUE(s.logIn("tester", "secret-1"));
    auto published = s.publish("tester", "3");
    ASSERT_EQ(published.value("success", -1), 1);
    const int64_t id = published["data"]["zandrel_song_id"].get<int64_t>();
    // Adding 2^32 leaves the low 32 bits unchanged: an id of 5 would become 4294967301, which cut
    // to 32 bits is 5 again. A server that narrowed the id would find the real song and accept the
    // calls below.
    const std::string alias = std::to_string(id + (int64_t{1} << 32));

    EXPECT_EQ(
        s.call("tester", "fetch_song_data", "{\"zandrel_song_id\":" + std::to_string(id) + "}").value("success", -1),
        1);
    // `extra` holds the fields a method needs besides the id, so each payload is complete and the
    // id is the only thing to refuse. The call above has shown that the real id is accepted.
    for (const auto& [method, extra] :
         std::vector<std::pair<std::string, std::string>>{{"fetch_song_data", ""},
                                                          {"rate_song", ",\"rating\":5"},
                                                          {"save_statistics", ",\"scores\":900"},
                                                          {"fetch_song_leaderboard", ""}}) {
        SCOPED_TRACE(method);
        EXPECT_EQ(s.call("tester", method, "{\"zandrel_song_id\":" + alias + extra + "}").value("success", -1), 0);
    }
    auto data = s.call("tester", "fetch_song_data", "{\"zandrel_song_id\":" + std::to_string(id) + "}");
    EXPECT_EQ(data["data"]["rating"], 0) << "the rating went to no song";
    auto board = s.call("tester", "fetch_song_leaderboard", "{\"zandrel_song_id\":" + std::to_string(id) + "}");
    EXPECT_EQ(board["data"], json::array()) << "the score went to no song";

    // A local id past 32 bits is a song of its own, not song 3 again.
    auto other = s.publish("tester", std::to_string(3 + (int64_t{1} << 32)));
    ASSERT_EQ(other.value("success", -1), 1);
    // Publishing the same local id again replaces a song, so a local id of 4294967299 cut to 3
    // would have returned the first song's id.
    EXPECT_NE(other["data"]["zandrel_song_id"].get<int64_t>(), id);
}

// --- Caps per run ---------------------------------------------------------------

TEST(GameServerCaps, RegistrationsAndPublishedSongsStopAtTheirCaps) {
    GameServerOptions o = Served::base();
    o.maxRegistrations = 2;
    o.maxPublishedSongs = 2;
    Served s(o);

    // Each address is different, so the third refusal comes from the cap and not from a repeated
    // player. The two accounts from base() do not count towards it, since two registrations still
    // succeed.
    for (int i = 0; i < 3; ++i) {
        auto form = registration("email", "player" + std::to_string(i) + "@example.org");
        auto r = s.post(REGISTRATION, form);
        ASSERT_EQ(r.status, 200) << r.error;
        auto reply = ServerReply::readRegistration(RequestHandler::SUCCESS, r.body);
        if (i < 2) {
            EXPECT_EQ(reply.outcome, ReplyOutcome::ACCEPTED) << reply.msg;
        } else {
            EXPECT_EQ(reply.outcome, ReplyOutcome::REFUSED);
            EXPECT_EQ(reply.msg, "This server takes no more players: it holds the 2 registrations of this run.");
        }
    }

    ASSERT_TRUE(s.logIn("tester", "secret-1"));
    ASSERT_TRUE(s.logIn("other", "secret-2"));
    // Both accounts use local id 1 and get separate songs, so a local id is unique only within its
    // account. Together they fill the cap of 2, which counts songs across accounts.
    EXPECT_EQ(s.publish("tester", "1").value("success", -1), 1);
    EXPECT_EQ(s.publish("other", "1").value("success", -1), 1);
    auto refused = s.publish("tester", "2");
    EXPECT_EQ(refused.value("success", -1), 0);
    EXPECT_EQ(refused.value("msg", ""), "This server takes no more published songs in this run.");
    EXPECT_EQ(s.publish("tester", "1", "Renamed").value("success", -1), 1) << "publishing a song again replaces it";
    auto list = s.call("tester", "fetch_published_songs", R"({"filter":"new","page":1})");
    ASSERT_EQ(list["data"]["songs"].size(), 2u);
    // The renamed song comes before the one `other` published after its first version, so
    // publishing again also moves a song to the front of the "new" list.
    EXPECT_EQ(list["data"]["songs"][0]["song_name"], "Renamed");
}


// --- The song network -------------------------------------------------------------

// A method signed with the session of `signer` but sent in the name of `user`.
json callAs(Served& s, const std::string& user, const std::string& signer, const std::string& method,
            const std::string& payload, const std::string& signature = "") {
    // No signature given: the signer's; "-": an empty one.
    const std::string sig = signature.empty()   ? Crypt::encrypt(s.server.sessionCode(signer), payload, TEST_SALT, TEST_SEPARATOR)
                            : signature == "-" ? std::string()
                                               : signature;
    // The form names `user` while the signature may come from the session of `signer`. With both
    // the same and no signature given, this sends what Served::call() sends.
    const std::string request =
        "{\"method\":\"" + method + "\",\"params\":{\"data\":" + payload + ",\"enc_data\":\"" + sig + "\"}}";
    return s.reply(GAME, {{"username", user}, {"request", request}});
}

TEST(GameServerNetwork, RefusesWhatARealServerMust) {
    Served s;
    ASSERT_TRUE(s.logIn("tester", "secret-1"));
    ASSERT_TRUE(s.logIn("other", "secret-2"));
    const std::string id = std::to_string(s.publish("tester", "1")["data"]["zandrel_song_id"].get<int64_t>());
    // Left without its closing brace, so that each case can add its own fields and then close the
    // object.
    const std::string song = "{\"zandrel_song_id\":" + id;
    struct Case {
        const char* name;
        std::string user, signer, method, payload, signature;
        const char* msg;
    };
    // Each case departs from a valid request in one respect, so its message shows which check
    // refused it. The ratings 0 and 6 lie just outside the accepted range. The signature cases
    // include plain queries, which need a valid signature as much as changes do.
    const std::vector<Case> cases = {
        {"unsigned", "other", "other", "rate_song", song + ",\"rating\":4}", "-", "Invalid signature."},
        {"wrongly signed", "other", "other", "save_statistics", song + ",\"scores\":5}",
         "0123456789abcdef0123456789abcdef01234567", "Invalid signature."},
        {"a session of another user", "other", "tester", "fetch_song_leaderboard", song + "}", "", "Invalid signature."},
        {"a page of songs unsigned", "other", "other", "fetch_published_songs", R"({"filter":"new","page":1})", "-",
         "Invalid signature."},
        {"a rating of 0", "other", "other", "rate_song", song + ",\"rating\":0}", "", "Cannot rate that."},
        {"a rating of 6", "other", "other", "rate_song", song + ",\"rating\":6}", "", "Cannot rate that."},
        {"a rating with a fraction", "other", "other", "rate_song", song + ",\"rating\":3.5}", "", "Cannot rate that."},
        {"a rating as text", "other", "other", "rate_song", song + ",\"rating\":\"4\"}", "", "Cannot rate that."},
        {"a rating of an unknown song", "other", "other", "rate_song", "{\"zandrel_song_id\":77,\"rating\":4}", "",
         "Cannot rate that."},
        {"a score for an unknown song", "other", "other", "save_statistics", "{\"zandrel_song_id\":77,\"scores\":5}", "",
         "Cannot save that."},
        {"a negative score", "other", "other", "save_statistics", song + ",\"scores\":-5}", "", "Cannot save that."},
        {"page 0", "other", "other", "fetch_published_songs", R"({"filter":"new","page":0})", "", "Missing data."},
        {"an unknown filter", "other", "other", "fetch_published_songs", R"({"filter":"old","page":1})", "",
         "Unknown filter."},
        {"a page past the end", "other", "other", "fetch_published_songs", R"({"filter":"new","page":2})", "",
         "No more songs."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty `signature` means signing as `signer`; for the other values `signer` has no
        // effect.
        auto r = callAs(s, c.user, c.signer, c.method, c.payload, c.signature);
        EXPECT_EQ(r.value("success", -1), 0);
        EXPECT_EQ(r.value("msg", ""), c.msg);
    }
    // Nothing of it reached the song.
    auto board = s.call("tester", "fetch_song_leaderboard", song + "}");
    EXPECT_EQ(board["data"], json::array());
    EXPECT_EQ(s.call("tester", "fetch_song_data", song + "}")["data"]["rating"], 0);
}

TEST(GameServerNetwork, RatingsAverageOnePerAccountAndScoresKeepTheBest) {
    Served s;
    ASSERT_TRUE(s.logIn("tester", "secret-1"));
    ASSERT_TRUE(s.logIn("other", "secret-2"));
    const std::string id = std::to_string(s.publish("tester", "1")["data"]["zandrel_song_id"].get<int64_t>());
    const std::string song = "{\"zandrel_song_id\":" + id;
    auto rating = [&] { return s.call("tester", "fetch_song_data", song + "}")["data"]["rating"].get<double>(); };
    struct Rate {
        const char* user;
        int stars;
        // The average expected after the step. 4 gives 4, then 2 from the same account replaces it
        // and gives 2, where counting both would give 3. A 5 from `tester` makes (2 + 5) / 2 =
        // 3.5, and sending it again changes nothing.
        double average;
    };
    // A rating sent twice replaces the account's first one.
    for (const Rate& r : {Rate{"other", 4, 4}, Rate{"other", 2, 2}, Rate{"tester", 5, 3.5}, Rate{"tester", 5, 3.5}}) {
        SCOPED_TRACE(std::string(r.user) + " " + std::to_string(r.stars));
        EXPECT_EQ(s.call(r.user, "rate_song", song + ",\"rating\":" + std::to_string(r.stars) + "}").value("success", -1), 1);
        EXPECT_DOUBLE_EQ(rating(), r.average);
    }
    struct Score {
        const char* user;
        int score;
        std::vector<std::pair<std::string, int>> board;
    };
    // The steps build on each other. The board holds one row per account, highest score first, so
    // 400 puts `tester` below 500 and 900 then moves that row to the top. Rows are compared in
    // order, so a wrong order fails as well.
    const std::vector<Score> scores = {
        {"other", 500, {{"other", 500}}},
        {"other", 300, {{"other", 500}}},                    // below the best: kept out
        {"tester", 400, {{"other", 500}, {"tester", 400}}},
        {"tester", 900, {{"tester", 900}, {"other", 500}}},  // above the best: replaces it
    };
    for (const auto& sc : scores) {
        SCOPED_TRACE(std::string(sc.user) + " " + std::to_string(sc.score));
        EXPECT_EQ(s.call(sc.user, "save_statistics", song + ",\"scores\":" + std::to_string(sc.score) + "}").value("success", -1), 1);
        auto board = s.call("other", "fetch_song_leaderboard", song + "}")["data"];
        std::vector<std::pair<std::string, int>> rows;
        for (const auto& e : board) rows.emplace_back(e["username"], e["scores"]);
        EXPECT_EQ(rows, sc.board);
    }
}

TEST(GameServerNetwork, PagesHoldThePageSizeUntilTheLastAndTheTopRatedComeFirst) {
    GameServerOptions o = Served::base();
    o.pageSize = 3;
    Served s(o);
    ASSERT_TRUE(s.logIn("tester", "secret-1"));
    // Song ids in order of publishing, counted from zero: ids[1] belongs to "S2" and ids[4] to
    // "S5", the two songs rated below.
    std::vector<std::string> ids;
    for (int i = 1; i <= 7; ++i)
        ids.push_back(std::to_string(s.publish("tester", std::to_string(i), "S" + std::to_string(i))["data"]["zandrel_song_id"].get<int64_t>()));
    s.call("tester", "rate_song", "{\"zandrel_song_id\":" + ids[1] + ",\"rating\":5}");
    s.call("tester", "rate_song", "{\"zandrel_song_id\":" + ids[4] + ",\"rating\":3}");
    auto names = [&](const std::string& filter, int page) {
        auto r = s.call("tester", "fetch_published_songs",
                        "{\"filter\":\"" + filter + "\",\"page\":" + std::to_string(page) + "}");
        std::vector<std::string> out;
        // A marker instead of an empty list, so that a refused page cannot be mistaken for a page
        // without songs.
        if (r.value("success", -1) != 1) return std::vector<std::string>{"refused"};
        for (const auto& e : r["data"]["songs"]) out.push_back(e["song_name"]);
        return out;
    };
    struct Case {
        const char* filter;
        int page;
        std::vector<std::string> names;
    };
    // Seven songs at three a page fill two pages and leave one song for the third, so page 4 is
    // refused. By rating, S2 with 5 stars and S5 with 3 come first, then the unrated songs in
    // publishing order: S1 ends page 1, S3, S4 and S6 make page 2, and S7 is left for page 3.
    const std::vector<Case> cases = {
        {"new", 1, {"S7", "S6", "S5"}},   {"new", 3, {"S1"}},           {"new", 4, {"refused"}},
        {"rating", 1, {"S2", "S5", "S1"}}, {"rating", 3, {"S7"}},
    };
    for (const auto& c : cases) EXPECT_EQ(names(c.filter, c.page), c.names) << c.filter << " " << c.page;
    // This filter is not cut at the page size of 3: the first page holds as many songs as
    // franchiseSongIds() lists.
    EXPECT_EQ(names("tallimo", 1).size(), GameServer::franchiseSongIds().size()) << "one page, whatever its size";
}

TEST(GameServerCaps, OneAccountPublishesAtMostItsShare) {
    GameServerOptions o = Served::base();
    o.maxSongsPerAccount = 2;
    o.maxChartBytes = 16;
    o.maxTitleBytes = 8;
    Served s(o);
    ASSERT_TRUE(s.logIn("tester", "secret-1"));
    ASSERT_TRUE(s.logIn("other", "secret-2"));
    struct Case {
        const char* name;
        std::string user, payload;
        int success;
    };
    // The cases run in order on one server and depend on what came before. "Three" has 5 bytes,
    // under the title limit of 8, so only the account's share can refuse it. The last two fail on
    // size, with 24 characters of chart against 16 and 12 bytes of title against 8, while `other`
    // still has room for a second song.
    const std::vector<Case> cases = {
        {"first", "tester", R"({"data_str":"W10=","song_name":"One","local_song_id":1})", 1},
        {"second", "tester", R"({"data_str":"W10=","song_name":"Two","local_song_id":2})", 1},
        {"a third of the same account", "tester", R"({"data_str":"W10=","song_name":"Three","local_song_id":3})", 0},
        {"the first again, replaced", "tester", R"({"data_str":"W10=","song_name":"Uno","local_song_id":1})", 1},
        {"another account", "other", R"({"data_str":"W10=","song_name":"Mine","local_song_id":1})", 1},
        {"a chart too long", "other", R"({"data_str":"W3siaWQiOjAsInN0IjowfV0=","song_name":"Big","local_song_id":2})", 0},
        {"a title too long", "other", R"({"data_str":"W10=","song_name":"Far too long","local_song_id":2})", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(s.call(c.user, "publish_song", c.payload).value("success", -1), c.success) << c.name;
    auto list = s.call("tester", "fetch_published_songs", R"({"filter":"new","page":1})");
    // Two songs from `tester` and one from `other`: the replacement added no entry, and the
    // refused ones left none behind.
    EXPECT_EQ(list["data"]["songs"].size(), 3u);
}

}  // namespace
}  // namespace zandrel::testing
