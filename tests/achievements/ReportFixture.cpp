#include "ReportFixture.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

#include "quorvengine/Localization.hpp"
#include "runtime/app/Assets.hpp"
#include "server/ServerReply.hpp"

namespace zandrel::testing {

// --- TestProfile ---------------------------------------------------------------

void TestProfile::init(const std::string& user) {
    _name = user;
    _guest = false;
    _store = user;
    _stores.try_emplace(user);
}

void TestProfile::initGuest() {
    _name = "guest";
    _guest = true;
    _store = "<guest>";
    _stores[_store] = Record{};
}

void TestProfile::obtainAchievement(int id) {
    auto& list = record().achievements;
    if (std::find(list.begin(), list.end(), id) != list.end()) return;
    list.push_back(id);
    std::sort(list.begin(), list.end());
}

bool TestProfile::isAchievementObtained(int id) const {
    const auto& list = current().achievements;
    return std::find(list.begin(), list.end(), id) != list.end();
}

void TestProfile::addUnpublishedAchievement(int id) {
    auto& list = record().unpublished;
    if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}

void TestProfile::removeUnpublishedAchievement(int id) {
    auto& list = record().unpublished;
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
}

// --- Net ---------------------------------------------------------------------------

Net::Net()
    : server({{"kim", "pw-kim", "Kim", "Lee"}, {"lou", "pw-lou", "Lou", "Ng"}}),
      clock(0),
      http(rt::HttpClientOptions{ReportPki::get().caFile}),
      handler(http, clock),
      client(handler, ServerInterface::Config{server.baseUrl(), TEST_SALT, TEST_SEPARATOR}, &clientProfile) {}

bool Net::pumpUntil(const std::function<bool()>& done, int realMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
    while (std::chrono::steady_clock::now() < end) {
        pump();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

void Net::pumpFor(int realMs) {
    pumpUntil([] { return false; }, realMs);
}

bool Net::logIn(const std::string& user) {
    bool answered = false;
    LoginReply reply;
    client.login(user, "pw-" + user, [&](unsigned status, const std::optional<std::string>& text) {
        answered = true;
        reply = ServerReply::readLogin(status, text);
    });
    if (!pumpUntil([&] { return answered; }) || reply.outcome != ReplyOutcome::ACCEPTED) return false;
    client.setLoggedIn(true);
    client.setKey(reply.sessionCode);
    profile.init(reply.username);
    return true;
}

void Net::startOffline(const std::string& user) {
    client.setLoggedIn(false);
    profile.init(user);
}

void Net::expireRequests() {
    for (int tick = 0; tick < RequestHandler::EXPIRE_COUNT && handler.pendingCount() > 0; ++tick) {
        clock.advance(RequestHandler::TICK_MS);
        pump();
    }
}

// --- ReportTest ---------------------------------------------------------------------

void ReportTest::SetUp() {
    store = std::make_unique<rt::KeyValueStore>(dir.file("stores.sqlite"));
    Localization::setStore(store.get());
    Localization::loadFromFile(rt::Assets::path("text/localization.xml"));
    Localization::setLanguage(Localization::EN);

    net = std::make_unique<Net>();
    auto capture = [this](const DisplayableText& text) { toasts.push_back(text); };
    achievements().setProfile(&net->profile);
    achievements().setServer(&net->client);
    achievements().setNotify(capture);
    assignments().setProfile(&net->profile);
    assignments().setServer(&net->client);
    assignments().setNotify(capture);
}

void ReportTest::TearDown() {
    achievements().setServer(nullptr);
    achievements().setProfile(nullptr);
    achievements().setNotify(nullptr);
    assignments().setServer(nullptr);
    assignments().setProfile(nullptr);
    assignments().setNotify(nullptr);
    net.reset();
    Localization::setStore(nullptr);
    Localization::reset();
}

std::vector<std::string> ReportTest::toastTexts() const {
    std::vector<std::string> texts;
    for (const auto& t : toasts) texts.push_back(Localization::getTranslation(t));
    return texts;
}

}  // namespace zandrel::testing
