/*
 * Runs the game's real client against a loopback server, with the profile, achievement and
 * assignment singletons wired to it. Net owns the server and the client chain and moves everything
 * by pumping, so a test decides when requests advance and when the manual clock ticks. ReportTest
 * gives each test a temporary store, a fixed random seed and a captured list of toasts, and undoes
 * the wiring afterwards. The singletons outlive each test, so set-up and tear-down must stay in
 * step.
 */
#include "ReportFixture.hpp"

#include <algorithm>
#include <chrono>
#include <random>
#include <stdexcept>
#include <thread>

#include "Main.hpp"
#include "Pumping.hpp"
#include "quorvengine/Localization.hpp"
#include "items/ItemReference.hpp"
#include "runtime/app/Assets.hpp"
#include "screens/Notification.hpp"
#include "sounds/SoundReference.hpp"
#include "server/ServerReply.hpp"

namespace zandrel::testing {

// --- Net ---------------------------------------------------------------------------

Net::Net(long connections)
    : server({{"kim", "pw-kim", "Kim", "Lee"}, {"lou", "pw-lou", "Lou", "Ng"}}),
      clock(0),
      http([connections] {
          // The options are built in a lambda because the client needs them complete at
          // construction. Net's members must stay declared in the order server, clock, http,
          // handler, client, as each later one uses earlier ones.
          rt::HttpClientOptions options;
          options.caFile = ReportPki::get().caFile;
          options.maxConnectionsPerHost = connections;
          return options;
      }()),
      handler(http, clock),
      client(handler, ServerInterface::Config{server.baseUrl(), TEST_SALT, TEST_SEPARATOR},
             &PlayerData::instance().serverProfile()) {}

bool Net::pumpUntil(const std::function<bool()>& done, int realMs) {
    return testserver::pumpUntil([this] { pump(); }, done, realMs);
}

void Net::pumpFor(int realMs) {
    // The condition never holds, so the whole time is spent pumping and the false result is
    // ignored.
    pumpUntil([] { return false; }, realMs);
}

// The password follows from the name, "kim" giving "pw-kim", so it must match the accounts listed
// in the constructor.
bool Net::logIn(const std::string& user) {
    bool answered = false;
    LoginReply reply;
    client.login(user, "pw-" + user, [&](unsigned status, const std::optional<std::string>& text) {
        answered = true;
        reply = ServerReply::readLogin(status, text);
    });
    // A timeout or a refused login returns here, before the session or the profile is touched.
    if (!pumpUntil([&] { return answered; }) || reply.outcome != ReplyOutcome::ACCEPTED) return false;
    client.setLoggedIn(true);
    client.setKey(reply.sessionCode);
    PlayerData::instance().init(reply.username);
    return true;
}

void Net::startOffline(const std::string& user) {
    client.setLoggedIn(false);
    PlayerData::instance().init(user);
}

void Net::startAsGuest() {
    PlayerData::instance().initGuest();
    PlayerData::instance().resetData();
}

void Net::expireRequests() {
    // Each round moves the clock by one tick and pumps, so no real waiting is needed. The loop
    // stops early once nothing is pending.
    for (int tick = 0; tick < RequestHandler::EXPIRE_COUNT && handler.pendingCount() > 0; ++tick) {
        clock.advance(RequestHandler::TICK_MS);
        pump();
    }
}

// --- ReportTest ---------------------------------------------------------------------

void ReportTest::SetUp() {
    _savedSettings = rt::Settings::current();
    rt::Settings::setCurrent(rt::Settings{dir.str()});
    // The settings must already name the temporary directory when the store is reset and fetched
    // again.
    rt::KeyValueStore::resetInstance();
    Localization::setStore(&rt::KeyValueStore::instance());
    Localization::loadFromFile(rt::Assets::path("text/localization.xml"));
    Localization::setLanguage(Localization::EN);

    profile().setCatalogue(catalogue());
    Main::wireHooks();
    Notification::setListener([this](const DisplayableText& text) { toasts.push_back(text); });
    // The engine sits behind a shared pointer, so copies of the callable draw from one sequence.
    assignments().restart([engine = std::make_shared<std::mt19937_64>(2024)] {
        // Dropping 11 of 64 bits leaves 53, and scaling by 2^-53 gives a double from 0 up to but
        // not including 1.
        return static_cast<double>((*engine)() >> 11) * 0x1.0p-53;
    });
    connect();
}

void ReportTest::connect(long connections) {
    // The assignment destroys the previous Net, so both singletons must be pointed at the new
    // client straight after it.
    net = std::make_unique<Net>(connections);
    achievements().setServer(&net->client);
    assignments().setServer(&net->client);
}

void ReportTest::TearDown() {
    // The singletons let go of the client before the Net that owns it is destroyed, and the toast
    // listener goes because it captures this fixture.
    achievements().setServer(nullptr);
    assignments().setServer(nullptr);
    Notification::setListener(nullptr);
    net.reset();
    Main::wireHooks();  // back to the game's own wiring
    profile().setCatalogue(ProfileCatalogue::defaults());
    Localization::setStore(nullptr);
    Localization::reset();
    rt::KeyValueStore::resetInstance();
    rt::Settings::setCurrent(_savedSettings);
}

ProfileCatalogue ReportTest::catalogue() {
    ProfileCatalogue c;
    c.isSound = [](int id) { return id >= -SoundReference::SONG_COUNT && id < SoundReference::LOOP_COUNT; };
    // Sixty ids in groups of ten: 37 gives type 3, while 60 and negative ids give -1.
    c.instrumentType = [](int id) { return id >= 0 && id < 60 ? id / 10 : -1; };
    c.itemCategory = [](int id) {
        const ItemData* item = ItemReference::instance().getItemDataByID(id);
        return item ? item->category : -1;
    };
    c.isAchievement = [](int id) { return id >= 1 && id <= 15; };
    return c;
}

ProfileRecord ReportTest::stored(const std::string& user) {
    // Reads the saved bytes and not the profile in memory, so a test can tell whether a change was
    // really written.
    auto bytes = rt::KeyValueStore::instance().get(PlayerData::storeName(user), PlayerData::INFO_STRING);
    if (!bytes) throw std::runtime_error("no stored profile for " + user);
    return ProfileRecord::fromLocalForm(*bytes, catalogue());
}

void ReportTest::addSong() {
    const int id = profile().availableSongIndex();
    PlayerData::Json song = {{"name", "song " + std::to_string(id)},
                             {"id", id},
                             {"published", false},
                             {"length", 8000},
                             {"array", PlayerData::Json::array({{{"id", 0}, {"st", 0}}})}};
    // A refused song throws, since a test that counts songs would otherwise go on with too few.
    if (!profile().saveSongData(song)) throw std::runtime_error("song refused");
}

std::vector<std::string> ReportTest::toastTexts() const {
    std::vector<std::string> texts;
    for (const auto& t : toasts) texts.push_back(Localization::getTranslation(t));
    return texts;
}

}  // namespace zandrel::testing
