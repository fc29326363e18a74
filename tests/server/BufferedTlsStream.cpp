/*
 * Presents an already received request and a live TLS connection as one stream: reads come from
 * the buffered bytes, writes go out through OpenSSL until a fixed deadline.
 */
#include "BufferedTlsStream.hpp"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <poll.h>

#include <algorithm>
#include <cstring>

namespace zandrel::testserver {

BufferedTlsStream::BufferedTlsStream(SSL* ssl, int fd, const std::string& bytes,
                                     std::chrono::steady_clock::time_point deadline, std::string remoteIp,
                                     int remotePort)
    : ssl_(ssl), fd_(fd), bytes_(bytes), deadline_(deadline), remoteIp_(std::move(remoteIp)), remotePort_(remotePort) {}

bool BufferedTlsStream::is_readable() const { return offset_ < bytes_.size(); }

bool BufferedTlsStream::is_writable() const { return std::chrono::steady_clock::now() < deadline_; }

ssize_t BufferedTlsStream::read(char* ptr, size_t size) {
    // Past the request read before there is nothing: the library reads only
    // what the head announced.
    const std::size_t n = std::min(size, bytes_.size() - offset_);
    // The offset never passes the end, so the subtraction above cannot wrap. With 10 bytes
    // buffered, reads of 8 return 8, then 2, then 0.
    std::memcpy(ptr, bytes_.data() + offset_, n);
    offset_ += n;
    return static_cast<ssize_t>(n);
}

ssize_t BufferedTlsStream::write(const char* ptr, size_t size) {
    if (size == 0) return 0;
    for (;;) {
        // May send less than asked, at most 1 MiB a call, so the caller has to continue from the
        // returned count. A retry repeats the same pointer and length, as OpenSSL expects by
        // default.
        const int n = SSL_write(ssl_, ptr, static_cast<int>(std::min<size_t>(size, 1 << 20)));
        if (n > 0) return n;
        const int error = SSL_get_error(ssl_, n);
        // Cleared only after SSL_get_error, which looks at this queue itself; leftovers would
        // distort the next call's result.
        ERR_clear_error();
        if (error != SSL_ERROR_WANT_WRITE && error != SSL_ERROR_WANT_READ) return -1;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now()).count();
        if (left <= 0) return -1;
        // TLS may need to read before it can go on writing, so the wait follows what OpenSSL asked
        // for, not always POLLOUT.
        pollfd p{fd_, static_cast<short>(error == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN), 0};
        if (::poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) return -1;
    }
}

void BufferedTlsStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    ip = remoteIp_;
    port = remotePort_;
}

void BufferedTlsStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    port = 0;
    ip.clear();
    // Only IPv4 is reported; otherwise the empty address and port 0 set above stand.
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || addr.sin_family != AF_INET) return;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
    ip = text;
    port = ntohs(addr.sin_port);
}

}  // namespace zandrel::testserver
