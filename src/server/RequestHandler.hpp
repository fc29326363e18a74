#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/net/HttpClient.hpp"

namespace rt {
class Clock;
}

namespace zandrel {

// The queue of pending server requests. Every request ends once, as a status
// and the reply text: SUCCESS with the answer from its first "{" on, or
// without text ERROR (no connection, a refused transfer, an HTTP error status
// but a server error), TIMEOUT (no outcome within EXPIRE_COUNT ticks of a
// one-second timer; the transfer is cancelled with it), TOO_LARGE (an answer
// longer than the client takes) or SERVER_ERROR (an HTTP 5xx answer).
class RequestHandler {
public:
    enum : unsigned { SUCCESS, ERROR, TIMEOUT, TOO_LARGE, SERVER_ERROR };
    static constexpr int EXPIRE_COUNT = 60;
    static constexpr int64_t TICK_MS = 1000;

    using Callback = std::function<void(unsigned status, const std::optional<std::string>& text)>;

    // The game's queue: the client set up from the settings, the application's
    // clock, pumped once a frame by the application.
    static RequestHandler& instance();

    // A queue on its own client and clock; whoever makes it calls `pump`.
    RequestHandler(rt::HttpClient& client, rt::Clock& clock);
    ~RequestHandler();
    RequestHandler(const RequestHandler&) = delete;
    RequestHandler& operator=(const RequestHandler&) = delete;

    void sendRequest(const rt::HttpRequest& request, Callback callback);
    // A request that cannot be built: it ends with ERROR at the next pump,
    // like a transfer that failed at once.
    void failRequest(Callback callback);

    // Runs the ended transfers' callbacks, then the timer's tick when it is due
    // (at most one a call).
    void pump();

    std::size_t pendingCount() const { return _queue.size(); }
    bool timerRunning() const { return _timerRunning; }
    rt::HttpClient& client() { return _client; }

    // The text a SUCCESS hands over: the answer from its first "{" to its
    // end, the empty text when it holds none.
    static std::string replyText(const std::string& answer) {
        const auto brace = answer.find('{');
        return brace == std::string::npos ? std::string() : answer.substr(brace);
    }

private:
    // One pending request.
    struct ObjectPair {
        rt::HttpClient::TransferId transfer = 0;
        Callback callback;
        int aliveCount = 0;
        bool failed = false;  // never started: ends with ERROR at the next pump
    };

    void onTransferDone(rt::HttpClient::TransferId id, const rt::HttpResponse& response);
    void complete(rt::HttpClient::TransferId id, unsigned status, const std::optional<std::string>& text);
    void tick();
    void startTimer();
    std::vector<ObjectPair>::iterator find(rt::HttpClient::TransferId id);

    rt::HttpClient& _client;
    rt::Clock& _clock;
    std::vector<ObjectPair> _queue;
    bool _timerRunning = false;
    int64_t _nextTickMs = 0;
    rt::HttpClient::TransferId _nextFailureId = 0;
};

}  // namespace zandrel
