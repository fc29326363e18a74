/*
 * Holds server requests in a queue until complete() hands their callbacks a status and, on
 * success, the reply text. pump() drives the work: it first lets the client deliver ended
 * transfers to onTransferDone(), then ends the requests that were never started, then runs a due
 * tick that times out old ones. Entries are looked up by transfer id, since callbacks may change
 * the queue while it is being worked through.
 */
#include "server/RequestHandler.hpp"

#include <limits>

#include "GameSettings.hpp"
#include "runtime/app/App.hpp"
#include "runtime/app/Clock.hpp"

namespace zandrel {

namespace {

// The application's clock while an application runs, real time otherwise.
class AppClock : public rt::Clock {
public:
    int64_t nowMs() const override {
        return rt::App::exists() ? rt::App::current().clock().nowMs() : steady_.nowMs();
    }

private:
    rt::SteadyClock steady_;
};

}  // namespace

RequestHandler& RequestHandler::instance() {
    // The handler keeps references to the clock and the client, so both are made before it and
    // outlive it at exit.
    static AppClock clock;
    static rt::HttpClient client([] {
        rt::HttpClientOptions options;
        options.caFile = GameSettings::current().caFile;
        options.userAgent = GameSettings::USER_AGENT;
        return options;
    }());
    static RequestHandler handler(client, clock);
    // Pumped once a frame by the application that runs now.
    static rt::Connection pumping;
    if (rt::App::exists() && !pumping.connected()) pumping = rt::App::current().addPump([] { handler.pump(); });
    return handler;
}

// Ids for requests that never reach the client count down from the largest value, away from those
// the client gives out.
RequestHandler::RequestHandler(rt::HttpClient& client, rt::Clock& clock)
    : _client(client), _clock(clock), _nextFailureId(std::numeric_limits<rt::HttpClient::TransferId>::max()) {}

RequestHandler::~RequestHandler() {
    for (const auto& pending : _queue)
        if (!pending.failed) _client.cancel(pending.transfer);
}

void RequestHandler::sendRequest(const rt::HttpRequest& request, Callback callback) {
    const auto id = _client.post(request, [this](rt::HttpClient::TransferId done, const rt::HttpResponse& response) {
        onTransferDone(done, response);
    });
    // A request that joins a running timer gets its first tick early: sent 400 ms before a tick,
    // it expires at its 60th tick, about 59.4 s later.
    _queue.push_back({id, std::move(callback), 0, false});
    if (!_timerRunning) startTimer();
}

void RequestHandler::failRequest(Callback callback) {
    _queue.push_back({_nextFailureId--, std::move(callback), 0, true});
    if (!_timerRunning) startTimer();
}

void RequestHandler::onTransferDone(rt::HttpClient::TransferId id, const rt::HttpResponse& response) {
    if (response.ok)
        complete(id, SUCCESS, replyText(response.body));
    else if (response.tooLarge)
        complete(id, TOO_LARGE, std::nullopt);
    else if (response.status >= 500 && response.status <= 599)
        complete(id, SERVER_ERROR, std::nullopt);
    else
        complete(id, ERROR, std::nullopt);
}

std::vector<RequestHandler::ObjectPair>::iterator RequestHandler::find(rt::HttpClient::TransferId id) {
    for (auto it = _queue.begin(); it != _queue.end(); ++it)
        if (it->transfer == id) return it;
    return _queue.end();
}

void RequestHandler::complete(rt::HttpClient::TransferId id, unsigned status, const std::optional<std::string>& text) {
    auto it = find(id);
    if (it == _queue.end()) return;  // already ended: a late outcome does nothing
    // The emptied callback marks the entry as ended while it is still queued, so tick() and pump()
    // pass over it.
    Callback callback = std::move(it->callback);
    it->callback = nullptr;
    const bool started = !it->failed;
    // A request given up on ends its transfer too, so that its connection
    // serves the requests behind it at once.
    if (started && status == TIMEOUT) _client.cancel(id);
    // The request stays queued while its callback runs, so that a request
    // sent from the callback joins the running timer.
    struct Finish {
        RequestHandler& self;
        rt::HttpClient::TransferId id;
        bool started;
        ~Finish() {
            // Looked up again by id, because the callback may have grown the queue and left `it`
            // dangling. Being in a destructor, this also runs when the callback throws.
            auto done = self.find(id);
            if (done != self._queue.end()) self._queue.erase(done);
            if (started) self._client.forget(id);
            if (self._queue.empty()) self._timerRunning = false;
        }
    } finish{*this, id, started};
    if (callback) callback(status, text);
}

void RequestHandler::startTimer() {
    _timerRunning = true;
    _nextTickMs = _clock.nowMs() + TICK_MS;
}

void RequestHandler::tick() {
    // The ids are copied first because complete() erases entries and callbacks may add new ones.
    std::vector<rt::HttpClient::TransferId> ids;
    ids.reserve(_queue.size());
    for (auto it = _queue.rbegin(); it != _queue.rend(); ++it) ids.push_back(it->transfer);
    for (auto id : ids) {
        auto it = find(id);
        if (it == _queue.end() || !it->callback) continue;
        if (++it->aliveCount >= EXPIRE_COUNT) complete(id, TIMEOUT, std::nullopt);
    }
}

void RequestHandler::pump() {
    _client.pump();
    std::vector<rt::HttpClient::TransferId> failed;
    for (const auto& pending : _queue)
        if (pending.failed && pending.callback) failed.push_back(pending.transfer);
    for (auto id : failed) complete(id, ERROR, std::nullopt);
    if (_timerRunning && _clock.nowMs() >= _nextTickMs) {
        // Steps from the due time, not from now: a tick due at 1000 and run at 3500 sets 2000, so
        // the next calls catch up one tick each.
        _nextTickMs += TICK_MS;
        tick();
    }
}

}  // namespace zandrel
