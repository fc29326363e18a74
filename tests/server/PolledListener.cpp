#include "PolledListener.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "BufferedTlsStream.hpp"
#include "ConnectionThreads.hpp"
#include "RequestFraming.hpp"

namespace zandrel::testserver {

namespace {

using SteadyClock = std::chrono::steady_clock;

const char* reasonOf(int status) {
    switch (status) {
    case 400: return "Bad Request";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    default: return "Request Header Fields Too Large";
    }
}

}  // namespace

struct PolledListener::Connection {
    enum class Phase { HANDSHAKE, READING, DISCARDING, ANSWERING };
    int fd = -1;
    SSL* ssl = nullptr;
    Phase phase = Phase::HANDSHAKE;
    std::string in;            // read, from the start of the next request
    std::size_t scanned = 0;   // of `in`, looked through for the end of the head
    std::size_t discard = 0;   // body bytes still to drop before a refusal
    int refusal = 0;           // the status to answer instead of the request
    int requests = 0;
    TimePoint deadline = TimePoint::max();
    std::string remoteIp;
    int remotePort = 0;
};

PolledListener::PolledListener(ListenerOptions options, Answer answer)
    : options_(options), answer_(std::move(answer)) {}

PolledListener::~PolledListener() {
    stop();
    if (ctx_) SSL_CTX_free(ctx_);
}

bool PolledListener::useCertificate(const std::string& certFile, const std::string& keyFile) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) return false;
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    // A renegotiation would be a handshake without a deadline of its own.
    SSL_CTX_set_options(ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
    if (SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(ctx) != 1) {
        SSL_CTX_free(ctx);
        ERR_clear_error();
        return false;
    }
    if (ctx_) SSL_CTX_free(ctx_);
    ctx_ = ctx;
    return true;
}

int PolledListener::start(int port) {
    stop();
    if (!ctx_) return -1;
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // The whole system limit of connections may wait to be taken.
    if (listenFd_ < 0 || epollFd_ < 0 || wakeFd_ < 0 ||
        ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, SOMAXCONN) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        stop();
        return -1;
    }
    epoll_event listenEvent{EPOLLIN, {.fd = listenFd_}};
    epoll_event wakeEvent{EPOLLIN, {.fd = wakeFd_}};
    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &listenEvent);
    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &wakeEvent);
    workers_ = std::make_unique<ConnectionThreads>(static_cast<std::size_t>(std::max(1, options_.workerThreads)));
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
    return ntohs(addr.sin_port);
}

void PolledListener::stop() {
    stopping_ = true;
    if (thread_.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof one);
        thread_.join();
    }
    // Answers under way end at once, and those waiting for a worker with them.
    for (auto& [fd, c] : connections_)
        if (c->phase == Connection::Phase::ANSWERING) ::shutdown(fd, SHUT_RDWR);
    if (workers_) workers_->shutdown();
    workers_.reset();
    for (auto [c, keep] : returned_) buffered_ += c->in.size();
    returned_.clear();
    while (!connections_.empty()) end(*connections_.begin()->second);
    for (int* fd : {&listenFd_, &epollFd_, &wakeFd_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    acceptPaused_ = false;
}

void PolledListener::run() {
    std::vector<epoll_event> events(256);
    while (!stopping_) {
        const auto now = SteadyClock::now();
        int waitMs = -1;
        if (!deadlines_.empty()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadlines_.begin()->first - now);
            waitMs = static_cast<int>(std::clamp<long long>(left.count() + 1, 0, 60000));
        }
        if (acceptPaused_) waitMs = waitMs < 0 ? 100 : std::min(waitMs, 100);
        const int n = ::epoll_wait(epollFd_, events.data(), static_cast<int>(events.size()), waitMs);
        for (int i = 0; i < n && !stopping_; ++i) {
            const int fd = events[static_cast<std::size_t>(i)].data.fd;
            if (fd == listenFd_) {
                acceptAll();
            } else if (fd == wakeFd_) {
                uint64_t count = 0;
                [[maybe_unused]] auto r = ::read(wakeFd_, &count, sizeof count);
                takeReturned();
            } else if (auto it = connections_.find(fd); it != connections_.end()) {
                advance(*it->second);
            }
        }
        // A stalled peer is dropped at its deadline, whatever it sends.
        const auto after = SteadyClock::now();
        while (!deadlines_.empty() && deadlines_.begin()->first <= after)
            end(*connections_.at(deadlines_.begin()->second));
        if (acceptPaused_ && connections_.size() < options_.maxConnections && after >= acceptRetry_)
            pauseAccepting(false);
    }
}

void PolledListener::acceptAll() {
    while (connections_.size() < options_.maxConnections) {
        sockaddr_in addr{};
        socklen_t len = sizeof addr;
        const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // Out of files: the waiting connections stay queued a while.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                acceptRetry_ = SteadyClock::now() + std::chrono::milliseconds(100);
                pauseAccepting(true);
            }
            return;
        }
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);  // answers go out at once
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        c->ssl = SSL_new(ctx_);
        SSL_set_fd(c->ssl, fd);
        SSL_set_accept_state(c->ssl);
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
        c->remoteIp = text;
        c->remotePort = ntohs(addr.sin_port);
        Connection& ref = *c;
        connections_[fd] = std::move(c);
        epoll_event event{EPOLLIN, {.fd = fd}};
        ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &event);
        setDeadline(ref, SteadyClock::now() + options_.handshakeTimeout);
        advance(ref);
    }
    acceptRetry_ = SteadyClock::time_point{};
    pauseAccepting(true);
}

void PolledListener::pauseAccepting(bool paused) {
    if (paused == acceptPaused_) return;
    acceptPaused_ = paused;
    epoll_event event{paused ? 0u : static_cast<uint32_t>(EPOLLIN), {.fd = listenFd_}};
    ::epoll_ctl(epollFd_, EPOLL_CTL_MOD, listenFd_, &event);
}

void PolledListener::watch(Connection& c, unsigned events) {
    epoll_event event{events, {.fd = c.fd}};
    ::epoll_ctl(epollFd_, EPOLL_CTL_MOD, c.fd, &event);
}

void PolledListener::setDeadline(Connection& c, TimePoint deadline) {
    if (c.deadline != TimePoint::max()) deadlines_.erase({c.deadline, c.fd});
    c.deadline = deadline;
    if (deadline != TimePoint::max()) deadlines_.insert({deadline, c.fd});
}

void PolledListener::advance(Connection& c) {
    using Phase = Connection::Phase;
    // Its worker has it (an event for an earlier socket of the same number).
    if (c.phase == Phase::ANSWERING) return;
    if (c.phase == Phase::HANDSHAKE) {
        const int r = SSL_do_handshake(c.ssl);
        if (r != 1) {
            const int error = SSL_get_error(c.ssl, r);
            ERR_clear_error();
            if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)
                watch(c, error == SSL_ERROR_WANT_READ ? EPOLLIN : EPOLLOUT);
            else
                end(c);
            return;
        }
        c.phase = Phase::READING;
        setDeadline(c, SteadyClock::now() + options_.requestTimeout);
        watch(c, EPOLLIN);
    }
    char buffer[16384];
    for (;;) {
        if (takeRequest(c)) return;
        const int n = SSL_read(c.ssl, buffer, sizeof buffer);
        if (n > 0) {
            if (buffered_ + static_cast<std::size_t>(n) > options_.maxBufferedBytes) {
                end(c);
                return;
            }
            buffered_ += static_cast<std::size_t>(n);
            c.in.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        const int error = SSL_get_error(c.ssl, n);
        ERR_clear_error();
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
            watch(c, error == SSL_ERROR_WANT_READ ? EPOLLIN : EPOLLOUT);
            return;
        }
        end(c);
        return;
    }
}

bool PolledListener::takeRequest(Connection& c) {
    if (c.phase == Connection::Phase::DISCARDING) {
        const std::size_t dropped = std::min(c.discard, c.in.size());
        drop(c, dropped);
        c.discard -= dropped;
        if (c.discard == 0) handOver(c, c.refusal);
        return c.discard == 0;
    }
    const std::size_t end = c.in.find("\r\n\r\n", c.scanned >= 3 ? c.scanned - 3 : 0);
    if (end == std::string::npos) {
        c.scanned = c.in.size();
        if (c.in.size() <= options_.maxHeadBytes) return false;
        handOver(c, 431);
        return true;
    }
    const std::size_t headBytes = end + 4;
    if (headBytes > options_.maxHeadBytes) {
        handOver(c, 431);
        return true;
    }
    const Framing framing = RequestFraming::ofHead(std::string_view(c.in).substr(0, headBytes));
    if (framing.refusal) {
        handOver(c, framing.refusal);
        return true;
    }
    if (framing.bodyBytes > options_.maxBodyBytes) {
        // The body is read and dropped, so that the client, still sending
        // it, sees the refusal rather than a reset connection.
        c.phase = Connection::Phase::DISCARDING;
        c.refusal = 413;
        c.discard = framing.bodyBytes;
        drop(c, headBytes);
        return takeRequest(c);
    }
    if (c.in.size() < headBytes + framing.bodyBytes) return false;
    handOver(c, 0);
    return true;
}

void PolledListener::handOver(Connection& c, int refusal) {
    c.phase = Connection::Phase::ANSWERING;
    c.refusal = refusal;
    c.scanned = 0;
    // The worker keeps its own deadline for the answer.
    setDeadline(c, TimePoint::max());
    ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, c.fd, nullptr);
    // A request with its worker counts against the workers, not the budget.
    buffered_ -= c.in.size();
    Connection* job = &c;
    workers_->enqueue([this, job] { answerOne(*job); });
}

void PolledListener::answerOne(Connection& c) {
    BufferedTlsStream stream(c.ssl, c.fd, c.in, SteadyClock::now() + options_.requestTimeout, c.remoteIp,
                             c.remotePort);
    bool keep = false;
    if (c.refusal) {
        // What the request's length would be is unknown: the connection ends.
        const std::string answer = "HTTP/1.1 " + std::to_string(c.refusal) + " " + reasonOf(c.refusal) +
                                   "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        stream.write(answer.data(), answer.size());
    } else {
        keep = answer_(stream, ++c.requests >= options_.requestsPerConnection);
    }
    c.in.erase(0, stream.consumed());
    if (!keep) SSL_shutdown(c.ssl);  // a close notice, not waited for
    ERR_clear_error();
    {
        std::lock_guard lock(returnedMutex_);
        returned_.emplace_back(&c, keep);
    }
    const uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof one);
}

void PolledListener::takeReturned() {
    std::vector<std::pair<Connection*, bool>> returned;
    {
        std::lock_guard lock(returnedMutex_);
        returned.swap(returned_);
    }
    for (auto [c, keep] : returned) {
        buffered_ += c->in.size();
        if (!keep) {
            end(*c);
            continue;
        }
        // The next request's time starts now; it may have come already.
        c->phase = Connection::Phase::READING;
        c->refusal = 0;
        setDeadline(*c, SteadyClock::now() + options_.requestTimeout);
        epoll_event event{EPOLLIN, {.fd = c->fd}};
        ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, c->fd, &event);
        advance(*c);
    }
}

void PolledListener::drop(Connection& c, std::size_t bytes) {
    c.in.erase(0, bytes);
    buffered_ -= bytes;
}

void PolledListener::end(Connection& c) {
    drop(c, c.in.size());
    setDeadline(c, TimePoint::max());
    SSL_free(c.ssl);
    ERR_clear_error();
    ::close(c.fd);  // which also leaves the epoll set
    const int fd = c.fd;
    connections_.erase(fd);
}

}  // namespace zandrel::testserver
