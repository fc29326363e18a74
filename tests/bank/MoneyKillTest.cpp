// A process making one player action over and over, through the operation
// the screen itself calls, killed at random moments: after each kill the
// stored profile is exactly the state before that action or the state after
// it, never part of it (no money made or lost, no training paid for and not
// learnt), and the database passes its integrity check. The short form runs
// in every test run; ZANDREL_LONG_KILLS=1 gives the long one (120 kills per
// action, over 1,500 in all).
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "../runtime_store/KillAtRandom.hpp"
#include "../runtime_store/TempDir.hpp"
#include "player/PlayerData.hpp"
#include "player/ProfileCatalogue.hpp"
#include "player/ProfileRecord.hpp"
#include "runtime/app/Settings.hpp"
#include "runtime/store/KeyValueStore.hpp"
#include "screens/game/BackgroundReference.hpp"
#include "screens/game/GigEnd.hpp"
#include "screens/game/ResolutionDisplay.hpp"
#include "screens/songselection/SongSelectionScreen.hpp"
#include "screens/training/TrainingScreen.hpp"

using zandrel::PlayerData;
using zandrel::ProfileRecord;
using Json = PlayerData::Json;

namespace {

constexpr int64_t TOTAL = 7777;  // a new profile would hold 500
constexpr int SHORT_KILLS = 30;  // per action, at the least
constexpr int LONG_KILLS = 120;
constexpr int MAX_EXTRA = 270;  // further kills until both sides of the action were hit

int killsPerAction() {
    const char* longForm = std::getenv("ZANDREL_LONG_KILLS");
    return longForm && *longForm && std::string(longForm) != "0" ? LONG_KILLS : SHORT_KILLS;
}

Json song(int id) {
    Json array = Json::array();
    array.push_back({{"id", 0}, {"st", 0}});
    return {{"name", "s"}, {"id", id}, {"published", false}, {"length", 7999}, {"array", array}};
}

// Sold on day 1, so that the seventh day after it pays its first week.
Json album() {
    Json songs = Json::array();
    for (int s = 0; s < 8; ++s) songs.push_back({{"name", "song"}, {"id", s}});
    return {{"name", "a"},  {"id", 0},  {"coverIndex", 2}, {"borderIndex", 5}, {"titleColor", 1},
            {"shadowColor", 0}, {"day", 1}, {"cost", 1000}, {"sales", 0}, {"songs", songs}};
}

int64_t albumSales(const ProfileRecord& r) {
    int64_t sum = 0;
    for (const Json& a : r.albumList) sum += a.value("sales", int64_t{0});
    return sum;
}

const zandrel::GigEnd::Run GIG_RUN{.score = 40000, .percentage = 88, .goodNotes = 180, .misses = 3,
                                   .countsForAssignments = true};

struct Action {
    const char* name;
    std::function<void(PlayerData&)> prepare;  // what the profile holds before
    std::function<bool(PlayerData&)> apply;    // one action, true when made and stored
    // The change of cash + savings the action must make, from the records
    // before and after it (what it pays or is paid, interest and album sales).
    std::function<int64_t(const ProfileRecord& before, const ProfileRecord& after)> moneyChange;
};

const Action ACTIONS[] = {
    {"training", [](PlayerData&) {}, [](PlayerData&) { return zandrel::TrainingScreen::train(2, 200); },
     [](const ProfileRecord&, const ProfileRecord&) { return int64_t{-200}; }},
    {"gigEnd",
     [](PlayerData& p) {
         p.obtainItem(2, 3);  // a score item, used at the end
         p.equipItem(2);
         p.depositCash(5000);
         p.setFame(0.5);
         p.saveAlbumData(album());
         for (int d = 0; d < 6; ++d) p.incrementDay();
         p.checkInterest();
     },
     [](PlayerData&) { return zandrel::GigEnd::settle(GIG_RUN).stored; },
     [](const ProfileRecord& before, const ProfileRecord& after) {
         const auto pay = zandrel::ResolutionDisplay::pay(zandrel::BackgroundReference::getCost(), GIG_RUN.percentage,
                                                          GIG_RUN.goodNotes,
                                                          zandrel::ResolutionDisplay::bonusScore(GIG_RUN.score, 30));
         return pay + (after.interest - before.interest) + (albumSales(after) - albumSales(before));
     }},
    {"performanceStart", [](PlayerData&) {},
     [](PlayerData&) { return zandrel::SongSelectionScreen::payForGig(0, zandrel::BackgroundReference::getCost()); },
     [](const ProfileRecord&, const ProfileRecord&) { return -int64_t{zandrel::BackgroundReference::getCost()}; }},
    {"songSave", [](PlayerData&) {}, [](PlayerData& p) { return p.saveSongData(song(p.availableSongIndex())); },
     [](const ProfileRecord&, const ProfileRecord&) { return int64_t{0}; }},
    {"candyPurchase", [](PlayerData&) {}, [](PlayerData& p) { return p.buyItem(9, 3, 25); },
     [](const ProfileRecord&, const ProfileRecord&) { return int64_t{-75}; }},
    {"instrumentPurchase", [](PlayerData&) {}, [](PlayerData& p) { return p.buyInstrument(41, 300); },
     [](const ProfileRecord&, const ProfileRecord&) { return int64_t{-300}; }},
    {"loopPurchase", [](PlayerData&) {}, [](PlayerData& p) { return p.buySound(3, 150); },
     [](const ProfileRecord&, const ProfileRecord&) { return int64_t{-150}; }},
    {"itemSale", [](PlayerData& p) { p.obtainItem(9, 5); }, [](PlayerData& p) { return p.sellItem(9, 3, 12); },
     [](const ProfileRecord&, const ProfileRecord&) { return int64_t{36}; }},
    {"instrumentSale", [](PlayerData& p) { p.obtainInstrument(41); },
     [](PlayerData& p) { return p.sellInstrument(41, 150); },
     [](const ProfileRecord&, const ProfileRecord&) { return int64_t{150}; }},
    {"instrumentEquip", [](PlayerData& p) { p.obtainInstrument(41); },
     [](PlayerData& p) { return p.changeEquippedInstrument(4, 41); },
     [](const ProfileRecord&, const ProfileRecord&) { return int64_t{0}; }},
    {"itemEquip", [](PlayerData& p) { p.obtainItem(2, 1); }, [](PlayerData& p) { return p.equipItem(2); },
     [](const ProfileRecord&, const ProfileRecord&) { return int64_t{0}; }},
    {"deposit", [](PlayerData&) {}, [](PlayerData& p) { return p.depositCash(1234); },
     [](const ProfileRecord&, const ProfileRecord&) { return int64_t{0}; }},
    {"withdrawal", [](PlayerData& p) { p.depositCash(5000); }, [](PlayerData& p) { return p.withdrawCash(777); },
     [](const ProfileRecord&, const ProfileRecord&) { return int64_t{0}; }},
    {"interestTaken",
     [](PlayerData& p) {
         p.depositCash(5000);
         p.incrementDay();
     },
     [](PlayerData& p) { return p.checkInterest().has_value(); },
     [](const ProfileRecord&, const ProfileRecord&) { return int64_t{0}; }},
};

int64_t money(const ProfileRecord& r) { return r.cash + r.deposit; }

std::string integrity(const std::string& path) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

class MoneyKill : public ::testing::TestWithParam<Action> {
protected:
    void SetUp() override {
        saved = rt::Settings::current();
        rt::Settings moved = saved;
        moved.dataDir = dir.str();
        rt::Settings::setCurrent(moved);
        zandrel::BackgroundReference::currentArea = zandrel::BackgroundReference::THEATRE;
    }
    void TearDown() override {
        rt::KeyValueStore::resetInstance();
        rt::Settings::setCurrent(saved);
    }
    static PlayerData& loadGuest() {
        rt::KeyValueStore::resetInstance();
        PlayerData& p = PlayerData::instance();
        p.setCatalogue(zandrel::ProfileCatalogue::defaults());
        p.initGuest();
        return p;
    }

    TempDir dir;
    rt::Settings saved;
};

// The child: the action, then the record before it put back, until it is
// killed. It tells the parent once the first action is stored. A guest starts
// on a new profile, so the child first stores the state before the action:
// killed any earlier, the store would hold a third state.
[[noreturn]] void actForever(const Action& action, const std::string& before, const std::function<void()>& ready) {
    PlayerData& p = PlayerData::instance();
    if (!p.importFromString(before)) ::_exit(3);
    for (;;) {
        if (!action.apply(p)) ::_exit(4);
        ready();
        if (!p.importFromString(before)) ::_exit(3);
    }
}

TEST_P(MoneyKill, AKillLeavesTheStateBeforeOrAfterTheAction) {
    const Action& action = GetParam();
    std::string before, after;
    {
        PlayerData& p = loadGuest();
        ASSERT_TRUE(p.resetData());
        ASSERT_TRUE(p.setCash(TOTAL));
        action.prepare(p);
        before = p.exportToString();
        const ProfileRecord recordBefore = p.record();
        ASSERT_TRUE(action.apply(p));
        after = p.exportToString();
        ASSERT_NE(after, before);
        EXPECT_EQ(money(p.record()) - money(recordBefore), action.moneyChange(recordBefore, p.record()))
            << "the action moves exactly its own money";
        ASSERT_TRUE(p.importFromString(before));
    }
    const std::string database = dir.str() + "/stores.sqlite";
    int seenBefore = 0, seenAfter = 0;
    const auto work = [&](int, const std::function<void()>& ready) {
        loadGuest();
        actForever(action, before, ready);
    };
    const auto check = [&](int) {
        ASSERT_EQ(integrity(database), "ok");
        const std::string stored = loadGuest().exportToString();
        ASSERT_TRUE(stored == before || stored == after) << "a profile between the two states";
        (stored == before ? seenBefore : seenAfter) += 1;
    };
    const int kills = killsPerAction();
    killAtRandom(kills, 17, 20000, work, check);
    // A loaded machine can land a run of kills on one side: go on until both
    // sides were seen (within a bound), so the check does not hang on luck.
    for (int extra = 0; extra < MAX_EXTRA && (seenBefore == 0 || seenAfter == 0); ++extra) {
        if (HasFatalFailure()) return;
        killAtRandom(1, 18 + static_cast<unsigned>(extra), 20000, work, check);
    }
    // The figures for the record: every kill that landed was held (a lost one fails above).
    std::printf("kills %s: landed %d, before %d, after %d\n", action.name, seenBefore + seenAfter, seenBefore, seenAfter);
    // The kills hit both sides of the action, not one spot.
    EXPECT_GT(seenBefore, 0);
    EXPECT_GT(seenAfter, 0);
}

INSTANTIATE_TEST_SUITE_P(Actions, MoneyKill, ::testing::ValuesIn(ACTIONS),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
