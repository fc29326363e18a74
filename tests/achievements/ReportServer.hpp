#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameServer.hpp"

namespace httplib {
class SSLServer;
}

namespace zandrel::testing {

inline constexpr const char* TEST_SALT = "Hq3vN8rT2kW5yB";
inline constexpr const char* TEST_SEPARATOR = "x9.Lm4_Qz7Pc2";

// The certificate authority the client trusts and the loopback server's
// identity, made once per test program.
struct ReportPki {
    std::string caFile;
    std::string certFile;
    std::string keyFile;
    static const ReportPki& get();
};

// The loopback game server behind a listener that can hold the game
// methods' requests, answer them with scripted texts instead, and tells
// what arrived. The login always goes straight to the game server.
class ReportServer {
public:
    struct Canned {
        int status = 200;
        std::string body;
    };
    // A game method as it arrived.
    struct Seen {
        std::string user;
        std::string method;
        nlohmann::json data;
    };

    explicit ReportServer(std::vector<testserver::Account> accounts);
    ~ReportServer();
    ReportServer(const ReportServer&) = delete;
    ReportServer& operator=(const ReportServer&) = delete;

    std::string baseUrl() const { return "https://127.0.0.1:" + std::to_string(port_); }
    testserver::GameServer& game() { return game_; }

    // The next requests are answered with these, in order, instead of by the game server.
    void answerNext(Canned answer);
    // While held, requests wait unanswered; release() lets them go on.
    void hold();
    void release();

    std::vector<Seen> seen() const;
    // The ids a method's data carried, in arrival order ("achievement", "assignment").
    std::vector<int> ids(const std::string& method, const std::string& field) const;
    // The most requests that were waiting for their answer at one time.
    int maxInFlight() const;

private:
    testserver::GameServer game_;
    std::unique_ptr<httplib::SSLServer> http_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool holding_ = false;
    bool stopping_ = false;
    std::deque<Canned> canned_;
    std::vector<Seen> seen_;
    int inFlight_ = 0;
    int maxInFlight_ = 0;
};

}  // namespace zandrel::testing
