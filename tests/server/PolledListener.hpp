#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <httplib.h>
#include <openssl/ssl.h>

namespace zandrel::testserver {

class ConnectionThreads;

struct ListenerOptions {
    // A TLS handshake, and each request, must arrive whole within these times
    // (a request's from the end of the handshake or the previous answer);
    // an answer must have gone out within the request time.
    std::chrono::milliseconds handshakeTimeout{5000};
    std::chrono::milliseconds requestTimeout{10000};
    std::size_t maxHeadBytes = 64 * 1024;
    std::size_t maxBodyBytes = 2 * 1024 * 1024;
    int requestsPerConnection = 1000;
    // Requests answered at once.
    int workerThreads = 8;
    // Connections held at once; past it new ones wait to be taken.
    std::size_t maxConnections = 4096;
    // Bytes of requests read but not yet answered, in all connections; a
    // connection whose request would pass it is ended.
    std::size_t maxBufferedBytes = 256 * 1024 * 1024;
};

// HTTPS on 127.0.0.1 for many slow or stalled peers: one thread accepts the
// connections, makes their TLS handshakes and reads their requests, all
// without blocking, and ends each one at its deadline; only a request read
// whole goes to a worker thread, which answers it. A peer that stalls costs
// a socket, never a thread.
class PolledListener {
public:
    // Answers one request; false when its connection must end.
    using Answer = std::function<bool(httplib::Stream&, bool lastOnConnection)>;

    PolledListener(ListenerOptions options, Answer answer);
    ~PolledListener();
    PolledListener(const PolledListener&) = delete;
    PolledListener& operator=(const PolledListener&) = delete;

    // The PEM files of the server's certificate chain and key; false when
    // they cannot be used together.
    bool useCertificate(const std::string& certFile, const std::string& keyFile);
    // Listens on 127.0.0.1:`port` (0: a free one) and serves from a thread
    // of its own; the port, or -1.
    int start(int port);
    // Ends every connection; answers under way finish first.
    void stop();

private:
    struct Connection;
    using TimePoint = std::chrono::steady_clock::time_point;

    void run();
    void acceptAll();
    void advance(Connection& c);
    // True when the connection has gone to a worker or has been ended.
    bool takeRequest(Connection& c);
    void handOver(Connection& c, int refusal);
    void answerOne(Connection& c);
    void takeReturned();
    void watch(Connection& c, unsigned events);
    void setDeadline(Connection& c, TimePoint deadline);
    void end(Connection& c);
    void pauseAccepting(bool paused);
    // Drops the first `bytes` of the connection's request bytes.
    void drop(Connection& c, std::size_t bytes);

    const ListenerOptions options_;
    const Answer answer_;
    SSL_CTX* ctx_ = nullptr;
    int listenFd_ = -1;
    int epollFd_ = -1;
    int wakeFd_ = -1;
    bool acceptPaused_ = false;
    TimePoint acceptRetry_{};
    std::unordered_map<int, std::unique_ptr<Connection>> connections_;  // by socket
    std::set<std::pair<TimePoint, int>> deadlines_;
    std::unique_ptr<ConnectionThreads> workers_;
    std::mutex returnedMutex_;
    std::vector<std::pair<Connection*, bool>> returned_;  // from the workers: keep open?
    std::atomic<bool> stopping_{false};
    std::size_t buffered_ = 0;  // by connections not with a worker
    std::thread thread_;
};

}  // namespace zandrel::testserver
