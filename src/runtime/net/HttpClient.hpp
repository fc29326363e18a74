#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rt {

// One POST of form variables (sent in the standard form encoding, UTF-8 with
// percent escapes, in the order given).
struct HttpRequest {
    std::string url;  // https:// only
    std::vector<std::pair<std::string, std::string>> form;
    // What the request does, in the caller's words: requests of one kind to
    // one server share a limit of transfers at a time; others never wait for
    // them.
    std::string kind;
};

struct HttpResponse {
    bool ok = false;    // a 2xx answer arrived whole
    long status = 0;    // the HTTP status, 0 when no answer arrived
    bool tooLarge = false;  // the answer was longer than the client takes
    std::string body;   // the answer's body, when ok
    std::string error;  // why not, one line; it never holds the request
};

struct HttpClientOptions {
    // A PEM bundle trusted beside the system's certificate store (a private
    // server, the tests); empty for the system store alone.
    std::string caFile;
    // Longer answers are refused while they arrive.
    std::size_t maxReplyBytes = 4 * 1024 * 1024;
    long connectTimeoutMs = 60000;
    // A hard end for every transfer, counted from its post, waiting for its
    // turn included: never later than the game's queue gives up (60 s).
    // A caller that gives up sooner cancels.
    long transferTimeoutMs = 60000;
    // Sent with every request; empty sends none.
    std::string userAgent;
    // Transfers of one kind to one server at a time; further ones wait for
    // one of them to end and reuse its connection, which spares TLS
    // handshakes. Kinds do not wait for each other, so a server that stalls
    // one kind of request cannot starve the others.
    long maxTransfersPerKind = 4;
    // Connections to one server at a time, all kinds together; 0 for no
    // limit beside the one of each kind.
    long maxConnectionsPerHost = 0;
};

// A small HTTPS client on libcurl's multi interface. The transfers (TLS,
// name look-ups, sending and reading) run on a network thread of the client's
// own; `pump` (once a frame, on the main thread) only runs the callbacks of
// those that ended, so callbacks never run anywhere else. Certificates are
// always verified and only https:// addresses are accepted.
class HttpClient {
public:
    using TransferId = std::uint64_t;
    using Callback = std::function<void(TransferId, const HttpResponse&)>;

    explicit HttpClient(HttpClientOptions options = {});
    // Ends the transfers still running and joins the network thread; no
    // callback runs after.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a transfer and returns its id (never 0). The callback runs once,
    // from a later `pump`, never from inside `post`; a request that cannot
    // even start (an address that is not https://, a refused option) fails
    // that way too.
    TransferId post(const HttpRequest& request, Callback onDone);

    // Stops listening: the transfer runs on, and its outcome is dropped, even
    // when it has already ended and waits for the next pump.
    void forget(TransferId id);
    // Stops listening and ends the transfer on the network thread at once,
    // closing its connection, or drops it while it waits for its turn.
    void cancel(TransferId id);

    // Runs the callbacks of the transfers that ended since the last pump.
    // Callbacks may post new requests and may pump again.
    void pump();

    // Transfers whose end no pump has taken yet, listened to or not.
    std::size_t activeTransfers() const;

    // The form encoding of the variables: name=value pairs joined by "&".
    static std::string formEncode(const std::vector<std::pair<std::string, std::string>>& form);
    // One text in the form encoding: "+" for spaces, percent escapes of its
    // UTF-8 bytes but for letters, digits and "-._*".
    static std::string formEncodeText(const std::string& text);

    // The certificates the client would trust from a PEM bundle (0 when it
    // cannot be read or holds none).
    static std::size_t certificatesIn(const std::string& pemFile);

    const HttpClientOptions& options() const { return options_; }

private:
    struct Impl;
    HttpClientOptions options_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rt
