#include "StalledClients.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "OpenFileLimit.hpp"

namespace zandrel::testserver {

namespace {

using SteadyClock = std::chrono::steady_clock;

// A TLS record head announcing 512 bytes of handshake: the hello that follows
// comes one zero byte at a time.
const std::string HELLO_HEAD("\x16\x03\x01\x02\x00", 5);
const std::string REQUEST_HEAD = "POST /controller/vt_game_ctrl.php HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";

}  // namespace

struct StalledClients::Client {
    int fd = -1;
    SSL* ssl = nullptr;
    bool inPlace = false;
    bool ended = false;
    std::size_t sent = 0;
    SteadyClock::time_point placedAt;
    int endedAfterMs = -1;
};

StalledClients::StalledClients(int port, StallKind kind, int count, int trickleMs) : kind_(kind), trickleMs_(trickleMs) {
    // A server in this process holds the other end of every connection.
    OpenFileLimit::raiseTo(static_cast<std::size_t>(count) * 2 + 256);
    if (kind == StallKind::SLOW_HEADERS) {
        SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set_verify(ctx, SSL_VERIFY_NONE, nullptr);  // only the server's patience is under test
        ctx_ = ctx;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < count; ++i) {
        auto* c = new Client;
        clients_.push_back(c);
        c->fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (c->fd < 0 || ::connect(c->fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            c->ended = true;
            ++ended_;
            continue;
        }
        ::fcntl(c->fd, F_SETFL, ::fcntl(c->fd, F_GETFL) | O_NONBLOCK);
        c->placedAt = SteadyClock::now();
        if (kind == StallKind::SLOW_HEADERS) {
            c->ssl = SSL_new(static_cast<SSL_CTX*>(ctx_));
            SSL_set_fd(c->ssl, c->fd);
            SSL_set_connect_state(c->ssl);
        } else {
            c->inPlace = true;
            ++stalling_;
        }
    }
    thread_ = std::thread([this] { run(); });
}

StalledClients::~StalledClients() {
    stopping_ = true;
    thread_.join();
    for (Client* c : clients_) {
        if (c->ssl) SSL_free(c->ssl);
        if (c->fd >= 0) ::close(c->fd);
        delete c;
    }
    ERR_clear_error();
    if (ctx_) SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
}

bool StalledClients::waitInPlace(int realMs) {
    const auto end = SteadyClock::now() + std::chrono::milliseconds(realMs);
    while (stalling_ + ended_ < static_cast<int>(clients_.size())) {
        if (SteadyClock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::vector<int> StalledClients::endedAfterMs() const {
    std::lock_guard lock(mutex_);
    std::vector<int> out;
    for (const Client* c : clients_) out.push_back(c->endedAfterMs);
    return out;
}

void StalledClients::run() {
    std::vector<pollfd> polled(clients_.size());
    auto nextTrickle = SteadyClock::now();
    while (!stopping_) {
        const bool trickle = SteadyClock::now() >= nextTrickle;
        if (trickle) nextTrickle += std::chrono::milliseconds(trickleMs_);
        for (std::size_t i = 0; i < clients_.size(); ++i) {
            Client& c = *clients_[i];
            polled[i] = {c.ended ? -1 : c.fd, POLLIN, 0};
            if (c.ended) continue;
            if (c.ssl && !c.inPlace) {
                const int r = SSL_do_handshake(c.ssl);
                if (r == 1) {
                    c.inPlace = true;
                    c.placedAt = SteadyClock::now();
                    ++stalling_;
                } else {
                    const int error = SSL_get_error(c.ssl, r);
                    if (error == SSL_ERROR_WANT_WRITE) polled[i].events |= POLLOUT;
                    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) end(c);
                }
                ERR_clear_error();
                continue;
            }
            if (!trickle || kind_ == StallKind::IDLE) continue;
            if (kind_ == StallKind::SLOW_HELLO) {
                const std::string bytes = c.sent == 0 ? HELLO_HEAD : std::string(1, '\0');
                if (::send(c.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) > 0) ++c.sent;
            } else {
                const char byte = c.sent < REQUEST_HEAD.size() ? REQUEST_HEAD[c.sent] : 'a';
                if (SSL_write(c.ssl, &byte, 1) == 1) ++c.sent;
                ERR_clear_error();
            }
        }
        ::poll(polled.data(), polled.size(), 20);
        for (std::size_t i = 0; i < clients_.size(); ++i) {
            Client& c = *clients_[i];
            if (c.ended || !(polled[i].revents & (POLLIN | POLLHUP | POLLERR)) || (c.ssl && !c.inPlace)) continue;
            char buffer[4096];
            bool gone;
            if (c.ssl) {
                const int n = SSL_read(c.ssl, buffer, sizeof buffer);
                const int error = n > 0 ? SSL_ERROR_NONE : SSL_get_error(c.ssl, n);
                // Session tickets after the handshake are no end.
                gone = error != SSL_ERROR_NONE && error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE;
                ERR_clear_error();
            } else {
                const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
                gone = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
            }
            if (gone) end(c);
        }
    }
}

void StalledClients::end(Client& c) {
    std::lock_guard lock(mutex_);
    c.ended = true;
    c.endedAfterMs = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - c.placedAt).count());
    if (c.inPlace) --stalling_;
    ++ended_;
}

}  // namespace zandrel::testserver
