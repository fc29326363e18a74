// The process-wide server client, wired to the application and its settings.
// Kept apart from the classes so that they can be made and driven on their own
// (tests, tools) without an application or the settings.
#include <memory>

#include "Crypt.hpp"
#include "runtime/app/App.hpp"
#include "runtime/app/Settings.hpp"
#include "server/RequestHandler.hpp"
#include "server/ServerInterface.hpp"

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
    static AppClock clock;
    static rt::HttpClient client([] {
        rt::HttpClientOptions options;
        options.caFile = rt::Settings::current().caFile;
        return options;
    }());
    static RequestHandler handler(client, clock);
    // Pumped once a frame by the application that runs now.
    static rt::App* pumpedBy = nullptr;
    if (rt::App::exists() && pumpedBy != &rt::App::current()) {
        pumpedBy = &rt::App::current();
        pumpedBy->addPump([] { handler.pump(); });
    }
    return handler;
}

ServerInterface& ServerInterface::instance() {
    static ServerInterface server(RequestHandler::instance(), [] {
        const auto& settings = rt::Settings::current();
        return Config{settings.serverUrl, settings.signSalt, settings.signSeparator};
    }());
    // Reached on every call so that an application started later still pumps the queue.
    RequestHandler::instance();
    return server;
}

std::string Crypt::encrypt(const std::string& key, const std::string& payload) {
    const auto& settings = rt::Settings::current();
    return encrypt(key, payload, settings.signSalt, settings.signSeparator);
}

}  // namespace zandrel
