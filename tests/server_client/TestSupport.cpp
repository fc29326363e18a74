#include "TestSupport.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace zandrel::testing {

using testserver::KeyAndCert;
using testserver::TestCertificates;

namespace {

// Throws on failure, so a broken setup names the path at once instead of showing up later as a
// failed handshake.
std::string write(const std::string& dir, const std::string& name, const std::string& text) {
    const std::string path = dir + "/" + name;
    if (!TestCertificates::writeFile(path, text)) throw std::runtime_error("cannot write " + path);
    return path;
}

// Writing to a socket whose peer has closed raises SIGPIPE, which by default ends the process.
// Ignored, the write just returns an error. The setting holds for the whole process.
void ignoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace

const TestPki& TestPki::get() {
    // A function-local static is built once, even with several threads calling, and a throw while
    // building leaves it to be tried again on the next call.
    static const TestPki pki = [] {
        TestPki p;
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char dirTemplate[] = "/tmp/zandrel-pki-XXXXXX";
        if (!mkdtemp(dirTemplate)) throw std::runtime_error("mkdtemp");
        p.dir = dirTemplate;
        // Removed at exit, after this object has gone: the path lives apart.
        static const std::string* removeAtExit = new std::string(p.dir);
        // std::atexit takes a plain function, so the lambda can capture nothing and reaches the
        // path through the static pointer.
        std::atexit([] { std::filesystem::remove_all(*removeAtExit); });
        const std::vector<std::string> loopback = {"IP:127.0.0.1", "DNS:localhost"};
        p.ca = TestCertificates::makeCa("Zandrel test CA");
        p.server = TestCertificates::makeServer(p.ca, "127.0.0.1", loopback);
        p.otherCa = TestCertificates::makeCa("Someone else's CA");
        // Differs from the good server certificate only in its signer, and the next one only in
        // its names, so a refusal points to a single cause.
        p.untrusted = TestCertificates::makeServer(p.otherCa, "127.0.0.1", loopback);
        p.wrongHost = TestCertificates::makeServer(p.ca, "elsewhere.invalid", {"DNS:elsewhere.invalid"});
        p.caFile = write(p.dir, "ca.pem", p.ca.certPem);
        p.serverCertFile = write(p.dir, "server.pem", p.server.certPem);
        p.serverKeyFile = write(p.dir, "server-key.pem", p.server.keyPem);
        p.untrustedCertFile = write(p.dir, "untrusted.pem", p.untrusted.certPem);
        p.untrustedKeyFile = write(p.dir, "untrusted-key.pem", p.untrusted.keyPem);
        p.wrongHostCertFile = write(p.dir, "wrong-host.pem", p.wrongHost.certPem);
        p.wrongHostKeyFile = write(p.dir, "wrong-host-key.pem", p.wrongHost.keyPem);
        return p;
    }();
    return pki;
}

// Binding to port 0 lets the system pick a free port, getsockname reads which one, and closing
// gives it up without ever having listened.
int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Keeps order and duplicates, which a map would lose: "a=1&b" gives {"a","1"} and {"b",""}. An
// empty body gives an empty list.
std::vector<std::pair<std::string, std::string>> parseForm(const std::string& body) {
    auto decode = [](const std::string& s) {
        std::string out;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '+') {
                out.push_back(' ');
            } else if (s[i] == '%' && i + 2 < s.size()) {
                // "%2B" becomes 0x2B, a plus sign. A "%" without two characters after it is kept
                // as it is, while two that do not start with a hex digit make std::stoi throw.
                out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
                i += 2;
            } else {
                out.push_back(s[i]);
            }
        }
        return out;
    };
    std::vector<std::pair<std::string, std::string>> form;
    std::size_t start = 0;
    // The bound includes the end of the body, so a trailing "&" yields one last pair with an empty
    // name and value.
    while (start <= body.size() && !body.empty()) {
        auto amp = body.find('&', start);
        const std::string pair = body.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        auto eq = pair.find('=');
        form.emplace_back(decode(pair.substr(0, eq)), eq == std::string::npos ? "" : decode(pair.substr(eq + 1)));
        if (amp == std::string::npos) break;
        start = amp + 1;
    }
    return form;
}

// --- CannedTlsServer ---------------------------------------------------------

CannedTlsServer::CannedTlsServer(const KeyAndCert& identity) {
    ignoreBrokenPipes();
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    BIO* certBio = BIO_new_mem_buf(identity.certPem.data(), static_cast<int>(identity.certPem.size()));
    BIO* keyBio = BIO_new_mem_buf(identity.keyPem.data(), static_cast<int>(identity.keyPem.size()));
    X509* cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
    EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    if (!ctx || !cert || !key || SSL_CTX_use_certificate(ctx, cert) != 1 || SSL_CTX_use_PrivateKey(ctx, key) != 1)
        throw std::runtime_error("canned server: bad identity");
    // The context holds its own references to the certificate and key, so the local ones can be
    // dropped here.
    X509_free(cert);
    EVP_PKEY_free(key);
    BIO_free(certBio);
    BIO_free(keyBio);
    ctx_ = ctx;

    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 16) != 0)
        throw std::runtime_error("canned server: cannot listen");
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, because the loop reads the listening socket and its connections read the
    // context.
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

CannedTlsServer::~CannedTlsServer() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock although it is atomic, so a held connection cannot miss the wake-up
        // between testing the flag and going to sleep.
        stopping_ = true;
    }
    changed_.notify_all();
    // Only the accept thread adds to `connections_`, so it must end before that vector is walked.
    // The context is freed after the last connection has finished with it.
    acceptThread_.join();
    for (auto& t : connections_) t.join();
    ::close(listenFd_);
    SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
}

void CannedTlsServer::setReply(std::string bytes) {
    std::lock_guard lock(mutex_);
    reply_ = std::move(bytes);
}

void CannedTlsServer::setHold(bool hold) {
    std::lock_guard lock(mutex_);
    // An empty text is found in every request, so it holds them all. Turning the hold off affects
    // later requests only; those already held still wait for release().
    hold_ = hold ? std::optional<std::string>("") : std::nullopt;
    released_.reset();
}

void CannedTlsServer::holdWhere(std::string text) {
    std::lock_guard lock(mutex_);
    hold_ = std::move(text);
    released_.reset();
}

void CannedTlsServer::release(std::string bytes) {
    {
        std::lock_guard lock(mutex_);
        // Stays set, so requests held afterwards are answered at once until setHold() or
        // holdWhere() clears it.
        released_ = std::move(bytes);
    }
    changed_.notify_all();
}

std::string CannedTlsServer::lastBody() {
    std::lock_guard lock(mutex_);
    return lastBody_;
}

std::string CannedTlsServer::lastHead() {
    std::lock_guard lock(mutex_);
    return lastHead_;
}

void CannedTlsServer::acceptLoop() {
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        // Waits at most 20 ms at a time, so the loop soon notices `stopping_` even when no client
        // connects.
        if (::poll(&p, 1, 20) <= 0) continue;
        int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        connections_.emplace_back([this, fd] { serve(fd); });
    }
}

void CannedTlsServer::serve(int fd) {
    // Limits each blocking read or write to 5 seconds, so a silent client cannot keep the
    // destructor's join waiting forever.
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ctx_));
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) == 1) {
        std::string request;
        char buffer[16384];
        std::size_t headerEnd = std::string::npos, wanted = 0;
        for (;;) {
            int n = SSL_read(ssl, buffer, sizeof buffer);
            if (n <= 0) break;
            request.append(buffer, static_cast<std::size_t>(n));
            // Searches all the text so far, since the blank line may be split between two reads.
            if (headerEnd == std::string::npos && (headerEnd = request.find("\r\n\r\n")) != std::string::npos) {
                auto at = request.find("Content-Length:");
                if (at == std::string::npos) at = request.find("content-length:");
                // 15 is the length of "Content-Length:", and std::stoul skips the space after it.
                // A match beyond the headers belongs to the body and is ignored.
                wanted = at != std::string::npos && at < headerEnd ? std::stoul(request.substr(at + 15)) : 0;
            }
            if (headerEnd != std::string::npos && request.size() >= headerEnd + 4 + wanted) break;
        }
        std::string answer;
        {
            std::unique_lock lock(mutex_);
            if (headerEnd != std::string::npos) {
                lastHead_ = request.substr(0, headerEnd);
                lastBody_ = request.substr(headerEnd + 4);
            }
            ++requests_;
            // Starts the search at the end of the headers, so a match in the request line or a
            // header does not hold the request.
            if (hold_ && request.find(*hold_, headerEnd == std::string::npos ? 0 : headerEnd) != std::string::npos) {
                // Held until released, or until the client closes the connection.
                ++heldOpen_;
                bool peerGone = false;
                // The wait gives up the lock while sleeping, so other connections and the test can
                // go on, and wakes every 10 ms to look at the socket.
                while (!changed_.wait_for(lock, std::chrono::milliseconds(10),
                                          [this] { return stopping_ || released_.has_value(); })) {
                    pollfd p{fd, POLLIN, 0};
                    // The request has been read in full and the client is waiting for its answer,
                    // so a readable socket is taken to mean that it has closed.
                    if (::poll(&p, 1, 0) > 0) {
                        peerGone = true;
                        break;
                    }
                }
                --heldOpen_;
                // A connection that ends because the server is stopping, or whose client has gone,
                // keeps an empty answer and writes nothing.
                if (released_ && !peerGone) answer = *released_;
            } else {
                answer = reply_;
            }
        }
        std::size_t sent = 0;
        while (sent < answer.size()) {
            int n = SSL_write(ssl, answer.data() + sent, static_cast<int>(std::min<std::size_t>(answer.size() - sent, 65536)));
            // A client that hangs up midway, as on an oversized reply, ends the loop here.
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    ERR_clear_error();
    ::close(fd);
}

// --- Loopback -------------------------------------------------------------------

Loopback::Loopback(std::vector<testserver::Account> accounts)
    : server(testserver::GameServerOptions{TEST_SALT, TEST_SEPARATOR, std::move(accounts), 10, {}}),
      port(server.start(TestPki::get().serverCertFile, TestPki::get().serverKeyFile)),
      http(rt::HttpClientOptions{TestPki::get().caFile}),
      handler(http, clock),
      client(handler, ServerInterface::Config{baseUrl(), TEST_SALT, TEST_SEPARATOR}, &profile) {
    ignoreBrokenPipes();
    // The client's address was built from `port` in the initializer list, which works because
    // `port` is declared, and so set, before `client`.
    if (port <= 0) throw std::runtime_error("loopback server: " + server.error());
}

bool Loopback::waitFor(const Outcome& outcome, int realMs) {
    // `realMs` is real time; the manual clock does not move during the wait.
    return pumpUntil([this] { pump(); }, [&] { return outcome.calls > 0; }, realMs);
}

bool Loopback::logIn(const std::string& password) {
    Outcome login;
    client.login(profile.userName, password, login.callback());
    if (!waitFor(login)) return false;
    auto reply = ServerReply::readLogin(login.status, login.text);
    // The session key is stored only for an accepted login; after any other outcome the client's
    // login state is left as it was.
    if (reply.outcome != ReplyOutcome::ACCEPTED) return false;
    client.setLoggedIn(true);
    client.setKey(reply.sessionCode);
    return true;
}

}  // namespace zandrel::testing
