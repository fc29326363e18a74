#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "GameServer.hpp"

namespace httplib {
class SSLServer;
}

namespace zandrel::testing {

inline constexpr const char* LOGIN_SALT = "Lg5tR8wQ2zX7vB";
inline constexpr const char* LOGIN_SEPARATOR = "k3-Pw9_m2Hx5";

// The loopback game server behind a listener of the tests' own: both
// controllers go to the game server unless the test has scripted the next
// answers or holds the requests unanswered; every request is recorded.
// One per test program, on one port, so that the game's client (made once)
// can reach it; it can be stopped and started again on the same port.
class LoginServer {
public:
    struct Canned {
        int status = 200;
        std::string body;
    };
    // A request as it arrived: the controller's path and the form variables.
    struct Seen {
        std::string path;
        std::multimap<std::string, std::string> form;
        std::string value(const std::string& key) const;
    };

    static LoginServer& get();
    ~LoginServer();

    std::string baseUrl() const { return "https://127.0.0.1:" + std::to_string(port_); }
    const std::string& caFile() const { return caFile_; }
    testserver::GameServer& game() { return *game_; }

    // A fresh game server with these accounts (and the scripts and records cleared).
    void reset(std::vector<testserver::Account> accounts);
    void answerNext(Canned answer);
    // While held, requests wait unanswered; release lets them go on.
    void hold();
    void release();
    // Stops listening (no connection can be made) and starts again on the same port.
    void stop();
    void start();

    std::vector<Seen> seen() const;
    // The accounts the registrations made, name to password.
    std::map<std::string, std::string> registered() const;

private:
    LoginServer();
    void listen();
    void answer(const std::string& path, const std::multimap<std::string, std::string>& form, int& status,
                std::string& body);

    std::string dir_, caFile_, certFile_, keyFile_;
    std::unique_ptr<testserver::GameServer> game_;
    std::unique_ptr<httplib::SSLServer> http_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::deque<Canned> canned_;
    std::vector<Seen> seen_;
    std::map<std::string, std::string> registered_;
    bool holding_ = false;
    bool stopping_ = false;
};

}  // namespace zandrel::testing
