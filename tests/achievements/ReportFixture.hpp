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
#include "achievements/ProgressProfile.hpp"
#include "assignments/AssignmentManager.hpp"
#include "runtime/app/Clock.hpp"
#include "runtime/net/HttpClient.hpp"
#include "runtime/store/KeyValueStore.hpp"
#include "server/RequestHandler.hpp"
#include "server/ServerInterface.hpp"
#include "server/ServerProfile.hpp"

namespace zandrel::testing {

// A profile with one record per user, each kept as if written through at
// every change; loading another user keeps the previous user's record.
class TestProfile : public ProgressProfile {
public:
    struct Record {
        int64_t cash = 500;
        int64_t deposit = 0;
        double fame = 0;
        std::array<int, 6> levels{1, 1, 1, 1, 1, 1};
        std::vector<int> instruments{0, 10, 20, 30, 40, 50};
        std::vector<int> sounds{0, 1, 2, 13, 14, 15, 24, 25, 26, 35, 36, 37, 68, 69, 70, 77, 78, 79};
        std::size_t songs = 0;
        std::vector<int> achievements;
        std::vector<int> unpublished;
    };

    void init(const std::string& user);
    void initGuest();
    Record& record() { return _stores.at(_store); }
    // What a user's store holds now.
    const Record& stored(const std::string& user) const { return _stores.at(user); }

    const std::optional<std::string>& name() const override { return _name; }
    bool isGuest() const override { return _guest; }
    int64_t cash() const override { return current().cash; }
    void setCash(int64_t value) override { record().cash = value; }
    int64_t deposit() const override { return current().deposit; }
    double fame() const override { return current().fame; }
    int getInstrumentLevel(int type) const override { return current().levels.at(static_cast<std::size_t>(type)); }
    const std::vector<int>& obtainedInstruments() const override { return current().instruments; }
    const std::vector<int>& obtainedSounds() const override { return current().sounds; }
    std::size_t songCount() const override { return current().songs; }
    void obtainAchievement(int id) override;
    bool isAchievementObtained(int id) const override;
    const std::vector<int>& unpublishedAchievements() const override { return current().unpublished; }
    void addUnpublishedAchievement(int id) override;
    void removeUnpublishedAchievement(int id) override;

private:
    const Record& current() const { return _stores.at(_store); }

    std::optional<std::string> _name;
    bool _guest = false;
    std::string _store;
    std::map<std::string, Record> _stores;
};

// The user name the server client sends, the profile's.
class ClientProfile : public ServerProfile {
public:
    explicit ClientProfile(const TestProfile& profile) : _profile(profile) {}
    std::string name() const override { return _profile.name().value_or(""); }
    std::string serverForm() const override { return ""; }
    std::optional<Song> song(int) const override { return std::nullopt; }
    Summary summary() const override { return {}; }

private:
    const TestProfile& _profile;
};

// The loopback server with two accounts, and the real client on a manual
// clock for the request queue's timer.
class Net {
public:
    Net();
    ReportServer server;
    rt::ManualClock clock;
    rt::HttpClient http;
    RequestHandler handler;
    TestProfile profile;
    ClientProfile clientProfile{profile};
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
    // Switching user: the session ends.
    void switchUser() { client.setLoggedIn(false); }
    // Every pending request answered or timed out.
    bool drain() {
        return pumpUntil([this] { return handler.pendingCount() == 0; });
    }
    // Runs the queue's one-second ticks until the pending requests time out.
    void expireRequests();
};

// Each test: the text table in English, the tables wired to the loopback
// client and to the test profile, toasts captured.
class ReportTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    AchievementReference& achievements() { return AchievementReference::instance(); }
    AssignmentManager& assignments() { return AssignmentManager::instance(); }
    TestProfile& profile() { return net->profile; }
    // The toasts as translated texts.
    std::vector<std::string> toastTexts() const;

    TempDir dir;
    std::unique_ptr<rt::KeyValueStore> store;
    std::unique_ptr<Net> net;
    std::vector<DisplayableText> toasts;
};

}  // namespace zandrel::testing
