#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace zandrel::testserver {

// How a stalled client holds its connection open.
enum class StallKind {
    IDLE,          // connects and sends nothing
    SLOW_HELLO,    // starts a TLS hello and sends one byte of it at a time
    SLOW_HEADERS,  // finishes the handshake, then sends a request head one byte at a time
};

// Connections to a loopback server that stall in one way, kept stalling from
// a thread of their own (one byte per connection every `trickleMs`) until
// the server ends them or this object goes; the time each lasted is kept.
class StalledClients {
public:
    StalledClients(int port, StallKind kind, int count, int trickleMs = 500);
    ~StalledClients();
    StalledClients(const StalledClients&) = delete;
    StalledClients& operator=(const StalledClients&) = delete;

    // Waits until every connection stalls where it should (connected; for
    // SLOW_HEADERS also past the handshake) or has been ended; false when
    // `realMs` passed first.
    bool waitInPlace(int realMs);
    int stalling() const { return stalling_; }
    int ended() const { return ended_; }
    // For each connection, how long after it was in place the server ended
    // it, in ms; -1 while it lasts.
    std::vector<int> endedAfterMs() const;

private:
    struct Client;
    void run();
    void end(Client& c);

    const StallKind kind_;
    const int trickleMs_;
    std::vector<Client*> clients_;
    void* ctx_ = nullptr;  // SSL_CTX
    std::atomic<int> stalling_{0};
    std::atomic<int> ended_{0};
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::thread thread_;
};

}  // namespace zandrel::testserver
