/*
 * Runs a game server over HTTPS on the loopback address inside the test process. Handler threads
 * enter through answer, which records the request, waits while replies are held, and then sends
 * the next canned reply or asks the GameServer. The test steers this with reset, answerNext, hold
 * and release, and reads it back with seen and registered, with mutex_ guarding the shared state.
 * After stop, start can be called again and listens on the same port.
 */
#include "LoginServer.hpp"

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

// A key that was not sent reads as empty, the same as one sent with no value.
std::string LoginServer::Seen::value(const std::string& key) const {
    auto it = form.find(key);
    return it == form.end() ? std::string() : it->second;
}

// Made with new and never deleted, so its destructor does not run at exit; the directory is
// removed by an exit handler instead.
LoginServer& LoginServer::get() {
    static LoginServer* server = new LoginServer();
    return *server;
}

LoginServer::LoginServer() {
    // Writing to a connection the client has closed would otherwise end the whole test program.
    std::signal(SIGPIPE, SIG_IGN);
    char dirTemplate[] = "/tmp/zandrel-login-pki-XXXXXX";
    if (!mkdtemp(dirTemplate)) throw std::runtime_error("mkdtemp");
    dir_ = dirTemplate;
    // std::atexit takes a plain function, so the lambda cannot capture the path and reads it from
    // a static that is never destroyed.
    static const std::string* removeAtExit = new std::string(dir_);
    std::atexit([] { std::filesystem::remove_all(*removeAtExit); });
    const auto files = TestCertificates::writeLoopback(dir_, "Zandrel login test CA");
    caFile_ = files.caFile;
    certFile_ = files.certFile;
    keyFile_ = files.keyFile;
    reset({});
    start();
}

LoginServer::~LoginServer() { stop(); }

void LoginServer::reset(std::vector<testserver::Account> accounts) {
    auto game = std::make_unique<testserver::GameServer>(testserver::GameServerOptions{
        LOGIN_SALT, LOGIN_SEPARATOR, std::move(accounts), 10,
        [this](const std::string& name, const std::string& password) {
            std::lock_guard lock(mutex_);
            registered_[name] = password;
        }});
    std::lock_guard lock(mutex_);
    game_ = std::move(game);
    canned_.clear();
    seen_.clear();
    registered_.clear();
    holding_ = false;
}

void LoginServer::answer(const std::string& path, const std::multimap<std::string, std::string>& form, int& status,
                         std::string& body) {
    std::unique_lock lock(mutex_);
    // Recorded before the wait, so a test can see that a held request has arrived.
    seen_.push_back({path, form});
    // Stopping also ends the wait, or a held handler could keep stop from finishing.
    released_.wait(lock, [this] { return !holding_ || stopping_; });
    // Canned replies go out in the order added, one per request whatever its path, and the game
    // does not see those requests.
    if (!canned_.empty()) {
        status = canned_.front().status;
        body = std::move(canned_.front().body);
        canned_.pop_front();
        return;
    }
    testserver::GameServer& game = *game_;
    // Registration can call back into the function given in reset, which locks mutex_ itself, so
    // the lock is dropped first.
    lock.unlock();
    body = path == ServerInterface::GAME_CONTROLLER ? game.handleGame(form) : game.handleRegistration(form);
}

void LoginServer::start() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }
    http_ = std::make_unique<httplib::SSLServer>(certFile_.c_str(), keyFile_.c_str());
    if (!http_->is_valid()) throw std::runtime_error("login server: unusable certificate");
    http_->set_tcp_nodelay(true);
    http_->set_keep_alive_timeout(1);
    for (const char* path : {ServerInterface::GAME_CONTROLLER, ServerInterface::REGISTRATION_CONTROLLER}) {
        http_->Post(path, [this, path](const httplib::Request& req, httplib::Response& res) {
            int status = 200;
            std::string body;
            answer(path, req.params, status, body);
            res.status = status;
            res.set_content(body, "application/json");
        });
    }
    // Port 0 means not yet bound, so the system picks one; a later start asks for that same port,
    // so clients can keep the address they have.
    if (port_ == 0) {
        port_ = http_->bind_to_any_port("127.0.0.1");
    } else if (!http_->bind_to_port("127.0.0.1", port_)) {
        port_ = -1;
    }
    if (port_ <= 0) throw std::runtime_error("login server: cannot listen");
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    // A stop before the listening loop runs would be lost, and the join would wait for ever.
    while (!http_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void LoginServer::stop() {
    if (!http_) return;
    {
        // Set under the lock so that a handler cannot miss the change between testing its
        // condition and going to sleep. Waiting handlers are woken before the server is stopped
        // and its thread joined.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    released_.notify_all();
    http_->stop();
    if (thread_.joinable()) thread_.join();
    http_.reset();
}

void LoginServer::answerNext(Canned answer) {
    std::lock_guard lock(mutex_);
    canned_.push_back(std::move(answer));
}

void LoginServer::hold() {
    std::lock_guard lock(mutex_);
    holding_ = true;
}

void LoginServer::release() {
    {
        std::lock_guard lock(mutex_);
        holding_ = false;
    }
    released_.notify_all();
}

// The copy is made under the lock, so the caller can walk through it while handlers add more.
std::vector<LoginServer::Seen> LoginServer::seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
}

std::map<std::string, std::string> LoginServer::registered() const {
    std::lock_guard lock(mutex_);
    return registered_;
}

}  // namespace zandrel::testing
