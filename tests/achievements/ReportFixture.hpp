#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../runtime_store/TempDir.hpp"
#include "ReportServer.hpp"
#include "achievements/AchievementReference.hpp"
#include "assignments/AssignmentManager.hpp"
#include "runtime/app/Clock.hpp"
#include "runtime/net/HttpClient.hpp"
#include "runtime/store/KeyValueStore.hpp"
#include "server/RequestHandler.hpp"
#include "server/ServerInterface.hpp"
#include "player/PlayerData.hpp"
#include "player/ProfileRecord.hpp"
#include "runtime/app/Settings.hpp"

namespace zandrel::testing {

// The loopback server with two accounts, and the real client on a manual
// clock for the request queue's timer.
class Net {
public:
    // `connections`: how many requests may be on their way at once; with one
    // they are answered in the order sent.
    explicit Net(long connections = 4);
    ReportServer server;
    rt::ManualClock clock;
    rt::HttpClient http;
    RequestHandler handler;
    ServerInterface client;

    void pump() { handler.pump(); }
    // Pumps until `done` holds; false when `realMs` of real time pass first.
    bool pumpUntil(const std::function<bool()>& done, int realMs = 10000);
    // Pumps for a while, for what should not happen.
    void pumpFor(int realMs);
    // The login road: the session from an accepted login, then the profile.
    bool logIn(const std::string& user);
    // An offline start: the profile without a session.
    void startOffline(const std::string& user);
    // A guest start: the guest's new profile; the session, if any, stays as it was.
    void startAsGuest();
    // Switching user: the session ends.
    void switchUser() { client.setLoggedIn(false); }
    // Every pending request answered or timed out.
    bool drain() {
        return pumpUntil([this] { return handler.pendingCount() == 0; });
    }
    // Runs the queue's one-second ticks until the pending requests time out.
    void expireRequests();
};

// Each test: a data directory of its own for the profile stores, the text
// table in English, the tables wired to the loopback client, toasts
// captured, and the assignments started afresh from a fixed seed.
class ReportTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static AchievementReference& achievements() { return AchievementReference::instance(); }
    static AssignmentManager& assignments() { return AssignmentManager::instance(); }
    static PlayerData& profile() { return PlayerData::instance(); }
    // The catalogues' id ranges, so that no sound file need be read.
    static ProfileCatalogue catalogue();
    // What a user's store holds now.
    static ProfileRecord stored(const std::string& user);
    // A new song of the profile.
    static void addSong();
    // Wires the tables to a new loopback server and client.
    void connect() { connect(connections()); }
    void connect(long connections);
    virtual long connections() const { return 4; }
    // The toasts as translated texts.
    std::vector<std::string> toastTexts() const;

    TempDir dir;
    std::unique_ptr<Net> net;
    std::vector<DisplayableText> toasts;

private:
    rt::Settings _savedSettings;
};

}  // namespace zandrel::testing
