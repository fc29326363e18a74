#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "GameServer.hpp"
#include "Pumping.hpp"
#include "TestCertificates.hpp"
#include "runtime/app/Clock.hpp"
#include "runtime/net/HttpClient.hpp"
#include "server/RequestHandler.hpp"
#include "server/ServerInterface.hpp"
#include "server/ServerProfile.hpp"
#include "server/ServerReply.hpp"

namespace zandrel::testing {

inline constexpr const char* TEST_SALT = "Tq7xZ2mK9pL4wR";
inline constexpr const char* TEST_SEPARATOR = "a1-B2_c3D4e5F";

// Certificates made once per test program, written to a directory of its own.
struct TestPki {
    std::string dir;
    testserver::KeyAndCert ca;
    testserver::KeyAndCert server;         // 127.0.0.1 and localhost, signed by `ca`
    testserver::KeyAndCert otherCa;        // not trusted by the client
    testserver::KeyAndCert untrusted;      // 127.0.0.1, signed by `otherCa`
    testserver::KeyAndCert wrongHost;      // signed by `ca`, for another host only
    std::string caFile;
    std::string serverCertFile, serverKeyFile;
    std::string untrustedCertFile, untrustedKeyFile;
    std::string wrongHostCertFile, wrongHostKeyFile;

    static const TestPki& get();
};

using testserver::pumpUntil;

// A port on 127.0.0.1 on which nothing listens.
int closedPort();

// The form variables of a form-encoded body.
std::vector<std::pair<std::string, std::string>> parseForm(const std::string& body);

// A TLS server on 127.0.0.1 that answers every request with bytes given by
// the test, or holds the request without an answer until released.
class CannedTlsServer {
public:
    explicit CannedTlsServer(const testserver::KeyAndCert& identity);
    ~CannedTlsServer();
    int port() const { return port_; }
    // Sent after each request has been read; the connection then closes.
    void setReply(std::string bytes);
    // Holds every request from now on, answering nothing.
    void setHold(bool hold);
    // Holds, from now on, the requests whose body holds `text`; the others
    // are answered.
    void holdWhere(std::string text);
    // The held requests whose client has not closed the connection.
    int heldOpen() const { return heldOpen_; }
    // Answers the held requests with `bytes`.
    void release(std::string bytes);
    // The body of the last request read (the form variables).
    std::string lastBody();
    // The request line and headers of the last request read.
    std::string lastHead();
    int requestsRead() const { return requests_; }

private:
    void acceptLoop();
    void serve(int fd);

    void* ctx_ = nullptr;  // SSL_CTX
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> requests_{0};
    std::atomic<int> heldOpen_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string reply_;
    std::optional<std::string> hold_;  // held when the body holds it
    std::optional<std::string> released_;
    std::string lastBody_;
    std::string lastHead_;
    std::thread acceptThread_;
    std::vector<std::thread> connections_;
};

// A profile for the client to read.
class FakeProfile : public ServerProfile {
public:
    std::string userName = "tester";
    std::string form = "eyJjYXNoIjo1MDB9\n";
    std::vector<Song> songs;
    Summary values{1234, 567, 4.9, 3};

    std::string name() const override { return userName; }
    std::string serverForm() const override { return form; }
    std::optional<Song> song(int songId) const override {
        for (const auto& s : songs)
            if (s.id == songId) return s;
        return std::nullopt;
    }
    Summary summary() const override { return values; }
};

// One finished request as its callback saw it.
struct Outcome {
    int calls = 0;
    unsigned status = 99;
    std::optional<std::string> text;
    RequestHandler::Callback callback() {
        return [this](unsigned s, const std::optional<std::string>& t) {
            ++calls;
            status = s;
            text = t;
        };
    }
};

// A loopback game server with accounts, and a client on a manual clock.
class Loopback {
public:
    explicit Loopback(std::vector<testserver::Account> accounts = {{"tester", "secret-1", "Tess", "Ter"},
                                                                    {"other", "secret-2", "Otto", "Her"}});
    testserver::GameServer server;
    int port = 0;
    rt::ManualClock clock;
    rt::HttpClient http;
    RequestHandler handler;
    FakeProfile profile;
    ServerInterface client;

    std::string baseUrl() const { return "https://127.0.0.1:" + std::to_string(port); }
    void pump() { handler.pump(); }
    bool waitFor(const Outcome& outcome, int realMs = 10000);
    // Logs the profile's user in with its password and keeps the session.
    bool logIn(const std::string& password);
};

}  // namespace zandrel::testing
