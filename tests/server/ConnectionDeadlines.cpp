/*
 * Keeps a table of open TLS connections by socket, each with the moment its present step must be
 * over, and one thread that shuts down the sockets whose moment has passed. TLS callbacks add a
 * connection when its handshake starts, move it to the request limit when that ends, and drop it
 * when its TLS object is freed. renew() finds a connection by its remote port and sets its time
 * anew. The callers' threads and the watching thread share the table under mutex_, and a change
 * that sets a new deadline signals changed_.
 */
#include "ConnectionDeadlines.hpp"

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <mutex>

namespace zandrel::testserver {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Where a TLS context keeps its watcher, and a TLS object its socket.
int contextIndex = -1;
int connectionIndex = -1;
// The indexes hold for the whole process, so all watchers share one pair.
std::once_flag indexesMade;

struct Watched {
    ConnectionDeadlines* owner;
    int fd;
};

int remotePortOf(int fd) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
    if (addr.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    if (addr.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
    return 0;
}

}  // namespace

// The thread starts in the initializer list; this works because thread_ is declared last, after
// the mutex, the condition and the tables that run() uses.
ConnectionDeadlines::ConnectionDeadlines(Ms handshake, Ms request)
    : handshake_(handshake), request_(request), thread_([this] { run(); }) {
    std::call_once(indexesMade, [] {
        contextIndex = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
        connectionIndex = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, &ConnectionDeadlines::onFree);
    });
}

ConnectionDeadlines::~ConnectionDeadlines() {
    {
        // Set under the mutex, so that run() cannot check the flag, miss the notification and then
        // sleep on.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ConnectionDeadlines::watch(SSL_CTX* ctx) {
    SSL_CTX_set_ex_data(ctx, contextIndex, this);
    SSL_CTX_set_info_callback(ctx, &ConnectionDeadlines::onInfo);
    // A renegotiation would be a handshake without a limit of its own.
    SSL_CTX_set_options(ctx, SSL_OP_NO_RENEGOTIATION);
}

void ConnectionDeadlines::onInfo(const SSL* constSsl, int where, int) {
    SSL* ssl = const_cast<SSL*>(constSsl);
    auto* self = static_cast<ConnectionDeadlines*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), contextIndex));
    if (!self) return;
    if (where & SSL_CB_HANDSHAKE_START) {
        // A connection that already has its record keeps it, so a second handshake start gains no
        // new time.
        if (!SSL_get_ex_data(ssl, connectionIndex)) self->started(ssl);
    } else if (where & SSL_CB_HANDSHAKE_DONE) {
        if (auto* watched = static_cast<Watched*>(SSL_get_ex_data(ssl, connectionIndex)))
            self->handshakeDone(watched->fd);
    }
}

void ConnectionDeadlines::onFree(void*, void* ptr, CRYPTO_EX_DATA*, int, long, void*) {
    auto* watched = static_cast<Watched*>(ptr);
    // OpenSSL also calls this for TLS objects that never had a record set.
    if (!watched) return;
    watched->owner->forget(watched->fd);
    delete watched;
}

void ConnectionDeadlines::started(SSL* ssl) {
    const int fd = SSL_get_fd(ssl);
    if (fd < 0) return;
    SSL_set_ex_data(ssl, connectionIndex, new Watched{this, fd});
    std::lock_guard lock(mutex_);
    Connection c;
    c.remotePort = remotePortOf(fd);
    c.deadline = SteadyClock::now() + handshake_;
    connections_[fd] = c;
    // Port 0 means the peer could not be read; such a connection has its handshake limit but
    // cannot be renewed.
    if (c.remotePort) byPort_[c.remotePort] = fd;
    changed_.notify_all();
}

void ConnectionDeadlines::handshakeDone(int fd) {
    std::lock_guard lock(mutex_);
    auto it = connections_.find(fd);
    // Only the first: later handshake messages (a key update) must not renew the time.
    if (it == connections_.end() || !it->second.handshaking) return;
    it->second.handshaking = false;
    it->second.deadline = SteadyClock::now() + request_;
    changed_.notify_all();
}

// No notification is needed: at worst run() wakes for a deadline that is gone, scans the table and
// sleeps again.
void ConnectionDeadlines::forget(int fd) {
    std::lock_guard lock(mutex_);
    auto it = connections_.find(fd);
    if (it == connections_.end()) return;
    byPort_.erase(it->second.remotePort);
    connections_.erase(it);
}

void ConnectionDeadlines::renew(int remotePort) {
    std::lock_guard lock(mutex_);
    auto port = byPort_.find(remotePort);
    if (port == byPort_.end()) return;
    auto it = connections_.find(port->second);
    // During the handshake its own limit stands.
    if (it == connections_.end() || it->second.handshaking) return;
    it->second.deadline = SteadyClock::now() + request_;
    changed_.notify_all();
}

void ConnectionDeadlines::cutAll() {
    std::lock_guard lock(mutex_);
    for (auto& [fd, c] : connections_) {
        ::shutdown(fd, SHUT_RDWR);
        // The largest time means "no deadline", so run() does not shut the socket down again.
        c.deadline = SteadyClock::time_point::max();
    }
}

void ConnectionDeadlines::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // Each pass scans the whole table and sleeps until the earliest deadline still ahead. With
        // deadlines 2 s and 5 s away it waits 2 s, unless a change wakes it sooner.
        auto next = SteadyClock::time_point::max();
        const auto now = SteadyClock::now();
        for (auto& [fd, c] : connections_) {
            if (c.deadline <= now) {
                // The socket stays open until its worker closes it, after
                // forget(): this cannot reach a socket reused by another.
                ::shutdown(fd, SHUT_RDWR);
                c.deadline = SteadyClock::time_point::max();
            } else {
                next = std::min(next, c.deadline);
            }
        }
        if (next == SteadyClock::time_point::max())
            changed_.wait(lock);
        else
            changed_.wait_until(lock, next);
    }
}

}  // namespace zandrel::testserver
