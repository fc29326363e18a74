#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include <openssl/ssl.h>

namespace zandrel::testserver {

// Time limits for whole steps of a TLS connection: its handshake, and each
// request from the end of the previous answer until the request has been
// read, however slowly its bytes arrive. A connection past its limit is shut
// down under its worker, which then sees the connection end and lets it go.
//
// Connections are found through the TLS context: its info callback reports
// each one when its handshake starts and ends, and the connection is
// forgotten when its TLS object is freed, before its socket is closed.
class ConnectionDeadlines {
public:
    using Ms = std::chrono::milliseconds;

    ConnectionDeadlines(Ms handshake, Ms request);
    ~ConnectionDeadlines();
    ConnectionDeadlines(const ConnectionDeadlines&) = delete;
    ConnectionDeadlines& operator=(const ConnectionDeadlines&) = delete;

    // Watches every connection made with `ctx` from now on; this object must
    // outlive them.
    void watch(SSL_CTX* ctx);

    // The connection from 127.0.0.1:`remotePort` has ended a step: read a
    // request (its answer must go out within the request time) or written an
    // answer (the next request must arrive within it).
    void renew(int remotePort);
    // Shuts down every connection, for a quick stop.
    void cutAll();

private:
    struct Connection {
        int remotePort = 0;
        bool handshaking = true;
        std::chrono::steady_clock::time_point deadline;
    };

    static void onInfo(const SSL* ssl, int where, int ret);
    static void onFree(void* parent, void* ptr, CRYPTO_EX_DATA* ad, int index, long argl, void* argp);
    void started(SSL* ssl);
    void handshakeDone(int fd);
    void forget(int fd);
    void run();

    const Ms handshake_, request_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<int, Connection> connections_;  // by socket
    std::map<int, int> byPort_;              // remote port -> socket
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace zandrel::testserver
