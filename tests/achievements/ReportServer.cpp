/*
 * Serves the game's address over HTTPS on a thread of its own and lets the test steer the answers.
 * A request other than a login is recorded and counted, waits while the server is held, then gets
 * the next scripted answer or, with none queued, the game server's. The library's handler threads
 * and the test share the flags, queue and records under one mutex. The certificates are made once
 * and used by both server and client.
 */
#include "ReportServer.hpp"

#include <httplib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "TestCertificates.hpp"
#include "server/ServerInterface.hpp"

namespace zandrel::testing {

using testserver::TestCertificates;

const ReportPki& ReportPki::get() {
    // Initialised on first use, once even with several threads; if the making throws, the next
    // call tries again.
    static const ReportPki pki = [] {
        // A writable array, because mkdtemp replaces the X's in place.
        char dirTemplate[] = "/tmp/zandrel-achievements-pki-XXXXXX";
        if (!mkdtemp(dirTemplate)) throw std::runtime_error("mkdtemp");
        // A handler for atexit cannot capture, so the path is a static. It is allocated and never
        // freed, so it still exists when the handler runs at exit.
        static const std::string* removeAtExit = new std::string(dirTemplate);
        std::atexit([] { std::filesystem::remove_all(*removeAtExit); });
        const auto files = TestCertificates::writeLoopback(dirTemplate, "Zandrel achievements test CA");
        ReportPki p;
        p.caFile = files.caFile;
        p.certFile = files.certFile;
        p.keyFile = files.keyFile;
        return p;
    }();
    return pki;
}

ReportServer::ReportServer(std::vector<testserver::Account> accounts)
    : game_(testserver::GameServerOptions{TEST_SALT, TEST_SEPARATOR, std::move(accounts), 10, {}}) {
    // Writing to a connection the client has closed, after a timeout for instance, would otherwise
    // end the whole test program.
    std::signal(SIGPIPE, SIG_IGN);
    const ReportPki& pki = ReportPki::get();
    http_ = std::make_unique<httplib::SSLServer>(pki.certFile.c_str(), pki.keyFile.c_str());
    if (!http_->is_valid()) throw std::runtime_error("report server: unusable certificate");
    http_->set_tcp_nodelay(true);
    http_->set_keep_alive_timeout(1);
    http_->Post(zandrel::ServerInterface::GAME_CONTROLLER, [this](const httplib::Request& req, httplib::Response& res) {
        // Parsing without exceptions: unreadable text gives a value that is no object, and the
        // request is then recorded with an empty method.
        const auto request = nlohmann::json::parse(req.get_param_value("request"), nullptr, false);
        const bool login = request.is_object() && request.value("method", "") == "login";
        std::optional<Canned> canned;
        if (!login) {
            std::unique_lock lock(mutex_);
            Seen seen{req.get_param_value("username"), request.is_object() ? request.value("method", "") : "", {}};
            if (request.is_object() && request.contains("params") && request["params"].is_object())
                seen.data = request["params"].value("data", nlohmann::json());
            seen_.push_back(std::move(seen));
            // Counted before the wait, so two requests held together raise the maximum to 2.
            maxInFlight_ = std::max(maxInFlight_, ++inFlight_);
            // Waiting gives up the mutex, so the test can still read the records or call
            // release(). The stopping flag frees held requests when the server is destroyed.
            released_.wait(lock, [this] { return !holding_ || stopping_; });
            // Taken after the wait, so an answer scripted during a hold still applies to the held
            // request.
            if (!canned_.empty()) {
                canned = std::move(canned_.front());
                canned_.pop_front();
            }
        }
        if (canned) {
            res.status = canned->status;
            res.set_content(canned->body, "application/json");
        } else {
            // Runs without the mutex. A scripted answer skips this call, so the game server's own
            // state stays unchanged.
            res.set_content(game_.handleGame(req.params), "application/json");
        }
        if (!login) {
            std::lock_guard lock(mutex_);
            // Lowered before the library writes the response, so a client that waits for each
            // answer cannot raise the count above 1.
            --inFlight_;
        }
    });
    port_ = http_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("report server: cannot listen");
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    // A stop before the listening loop runs would be lost, and the join would wait for ever.
    while (!http_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ReportServer::~ReportServer() {
    {
        std::lock_guard lock(mutex_);
        // Held handlers must be woken before the stop, or their threads would never finish and the
        // join would hang.
        stopping_ = true;
    }
    released_.notify_all();
    http_->stop();
    thread_.join();
}

void ReportServer::answerNext(Canned answer) {
    std::lock_guard lock(mutex_);
    canned_.push_back(std::move(answer));
}

void ReportServer::hold() {
    std::lock_guard lock(mutex_);
    holding_ = true;
}

void ReportServer::release() {
    {
        std::lock_guard lock(mutex_);
        holding_ = false;
    }
    released_.notify_all();
}

std::vector<ReportServer::Seen> ReportServer::seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
}

std::vector<int> ReportServer::ids(const std::string& method, const std::string& field) const {
    std::vector<int> out;
    // Works on the copy from seen(), which takes the mutex itself. An entry whose field is missing
    // or not an integer is skipped.
    for (const auto& s : seen())
        if (s.method == method && s.data.is_object() && s.data.contains(field) && s.data[field].is_number_integer())
            out.push_back(s.data[field].get<int>());
    return out;
}

int ReportServer::maxInFlight() const {
    std::lock_guard lock(mutex_);
    return maxInFlight_;
}

}  // namespace zandrel::testing
