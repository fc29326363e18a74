#pragma once

#include <chrono>
#include <string>

#include <httplib.h>
#include <openssl/ssl.h>

namespace zandrel::testserver {

// One request already read whole, offered to the HTTP library as a stream:
// reads come from the bytes read before, writes go out through the TLS
// connection (its socket non-blocking) until `deadline`.
class BufferedTlsStream : public httplib::Stream {
public:
    BufferedTlsStream(SSL* ssl, int fd, const std::string& bytes, std::chrono::steady_clock::time_point deadline,
                      std::string remoteIp, int remotePort);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return fd_; }

    // How many of the bytes have been read.
    std::size_t consumed() const { return offset_; }

private:
    SSL* ssl_;
    int fd_;
    const std::string& bytes_;
    std::size_t offset_ = 0;
    std::chrono::steady_clock::time_point deadline_;
    std::string remoteIp_;
    int remotePort_;
};

}  // namespace zandrel::testserver
