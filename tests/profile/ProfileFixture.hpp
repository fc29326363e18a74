#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../runtime_store/TempDir.hpp"
#include "Main.hpp"
#include "player/PlayerData.hpp"
#include "runtime/app/Settings.hpp"
#include "runtime/store/CredentialStore.hpp"
#include "runtime/store/KeyValueStore.hpp"
#include "screens/Notification.hpp"

namespace zandrel {

// A protected storage in memory, standing in for a Secret Service.
class MemoryCredentials : public rt::CredentialStore {
public:
    std::map<std::string, std::string> secrets;
    bool save(const std::string& account, const std::string& secret) override {
        secrets[account] = secret;
        return true;
    }
    std::optional<std::string> load(const std::string& account) override {
        auto it = secrets.find(account);
        if (it == secrets.end()) return std::nullopt;
        return it->second;
    }
    bool erase(const std::string& account) override {
        secrets.erase(account);
        return true;
    }
};

// Every test gets a data directory and a stores database of its own, a
// protected storage in memory, and the profile loaded for "kim" with toasts
// and assignment reports captured.
class ProfileTest : public testing::Test {
public:
    using Json = PlayerData::Json;

    void SetUp() override {
        saved_ = rt::Settings::current();
        rt::Settings moved = saved_;
        moved.dataDir = dir_.str();
        rt::Settings::setCurrent(moved);
        rt::KeyValueStore::resetInstance();
        rt::CredentialStore::setInstance(&credentials);
        PlayerData& p = profile();
        p.setCatalogue(ProfileCatalogue::defaults());
        Main::wireHooks();  // the game's own: toasts reach the queue, heard here
        Notification::setListener([this](const DisplayableText& text) { toasts.push_back(text); });
        // As the assignment table does: a report of an action not stored is taken back.
        p.setAssignmentReport([this](int id, double amount) {
            assignments.emplace_back(id, amount);
            profile().onRollback([this] { assignments.pop_back(); });
        });
        p.init("kim");
    }

    void TearDown() override {
        PlayerData& p = profile();
        Notification::setListener(nullptr);
        p.setAssignmentReport(nullptr);
        rt::CredentialStore::setInstance(nullptr);
        rt::KeyValueStore::resetInstance();
        rt::Settings::setCurrent(saved_);
    }

    static PlayerData& profile() { return PlayerData::instance(); }
    static rt::KeyValueStore& kv() { return rt::KeyValueStore::instance(); }

    static std::optional<std::string> stored(const std::string& store, const std::string& key = PlayerData::INFO_STRING) {
        return kv().get(store, key);
    }
    // The record the store of an account holds now.
    static ProfileRecord storedRecord(const std::string& user = "kim") {
        auto bytes = stored(PlayerData::storeName(user));
        if (!bytes) throw std::runtime_error("no stored profile for " + user);
        return ProfileRecord::fromLocalForm(*bytes, ProfileCatalogue::defaults());
    }
    static Json recordJson() { return Json::parse(profile().record().toText()); }

    // A song record as the song model writes it.
    static Json song(int id, const std::string& name, std::vector<std::pair<int, int>> loops = {{0, 0}, {35, 0}}) {
        Json array = Json::array();
        for (auto [sound, start] : loops) array.push_back({{"id", sound}, {"st", start}});
        return {{"name", name}, {"id", id}, {"published", false}, {"length", 7999}, {"array", array}};
    }
    // An album record as the album wizard writes it.
    static Json album(int id, const std::string& name, int day, int cost, std::vector<int> songIds = {0, 1, 2, 3, 4, 5, 6, 7}) {
        Json songs = Json::array();
        for (int s : songIds) songs.push_back({{"name", "song " + std::to_string(s)}, {"id", s}});
        return {{"name", name},        {"id", id},  {"coverIndex", 2}, {"borderIndex", 5}, {"titleColor", 16777215},
                {"shadowColor", 0},    {"day", day}, {"cost", cost},    {"sales", 0},       {"songs", songs}};
    }

    TempDir dir_;
    MemoryCredentials credentials;
    std::vector<DisplayableText> toasts;
    std::vector<std::pair<int, double>> assignments;

private:
    rt::Settings saved_;
};

}  // namespace zandrel
