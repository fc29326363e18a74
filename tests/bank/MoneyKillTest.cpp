// A process making one kind of change to the profile over and over, as the
// stores, the headquarters and the bank do, killed at random moments: after
// each kill the stored profile is exactly the state before that change or
// the state after it, never half of it (no money made or lost, no item both
// paid for and missing).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../runtime_store/KillAtRandom.hpp"
#include "../runtime_store/TempDir.hpp"
#include "player/PlayerData.hpp"
#include "player/ProfileCatalogue.hpp"
#include "runtime/app/Settings.hpp"
#include "runtime/store/KeyValueStore.hpp"

using zandrel::PlayerData;

namespace {

constexpr int64_t TOTAL = 7777;  // a new profile would hold 500
constexpr int KILLS = 30;        // per kind of change, at the least
constexpr int MAX_KILLS = 300;   // until both sides of the change were hit

struct Change {
    const char* name;
    std::function<void(PlayerData&)> prepare;  // what the profile holds before
    std::function<bool(PlayerData&)> apply;    // one change, true when made
};

const Change CHANGES[] = {
    {"candyPurchase", [](PlayerData&) {}, [](PlayerData& p) { return p.buyItem(9, 3, 25); }},
    {"instrumentPurchase", [](PlayerData&) {}, [](PlayerData& p) { return p.buyInstrument(41, 300); }},
    {"loopPurchase", [](PlayerData&) {}, [](PlayerData& p) { return p.buySound(3, 150); }},
    {"itemSale", [](PlayerData& p) { p.obtainItem(9, 5); }, [](PlayerData& p) { return p.sellItem(9, 3, 12); }},
    {"instrumentSale", [](PlayerData& p) { p.obtainInstrument(41); },
     [](PlayerData& p) { return p.sellInstrument(41, 150); }},
    {"instrumentEquip", [](PlayerData& p) { p.obtainInstrument(41); },
     [](PlayerData& p) { return p.changeEquippedInstrument(4, 41); }},
    {"itemEquip", [](PlayerData& p) { p.obtainItem(2, 1); }, [](PlayerData& p) { return p.equipItem(2); }},
    {"deposit", [](PlayerData&) {},
     [](PlayerData& p) {
         p.depositCash(1234);
         return p.deposit() == 1234;
     }},
    {"withdrawal", [](PlayerData& p) { p.depositCash(5000); },
     [](PlayerData& p) {
         p.withdrawCash(777);
         return p.deposit() == 5000 - 777;
     }},
};

class MoneyKill : public ::testing::TestWithParam<Change> {
protected:
    void SetUp() override {
        saved = rt::Settings::current();
        rt::Settings moved = saved;
        moved.dataDir = dir.str();
        rt::Settings::setCurrent(moved);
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

// The child: the change, then the record before it put back, until it is
// killed. It tells the parent once the first change is stored. A guest starts
// on a new profile, so the child first stores the state before the change:
// killed any earlier, the store would hold a third state.
[[noreturn]] void changeForever(const Change& change, const std::string& before, const std::function<void()>& ready) {
    PlayerData& p = PlayerData::instance();
    if (!p.importFromString(before)) ::_exit(3);
    for (;;) {
        change.apply(p);
        ready();
        p.importFromString(before);
    }
}

TEST_P(MoneyKill, AKillLeavesTheStateBeforeOrAfterTheChange) {
    const Change& change = GetParam();
    std::string before, after;
    {
        PlayerData& p = loadGuest();
        p.resetData();
        p.setCash(TOTAL);
        change.prepare(p);
        before = p.exportToString();
        ASSERT_TRUE(change.apply(p));
        after = p.exportToString();
        ASSERT_NE(after, before);
        ASSERT_TRUE(p.importFromString(before));
    }
    int seenBefore = 0, seenAfter = 0;
    const auto work = [&](int, const std::function<void()>& ready) {
        loadGuest();
        changeForever(change, before, ready);
    };
    const auto check = [&](int) {
        const std::string stored = loadGuest().exportToString();
        ASSERT_TRUE(stored == before || stored == after) << "a profile between the two states";
        (stored == before ? seenBefore : seenAfter) += 1;
    };
    killAtRandom(KILLS, 17, 20000, work, check);
    // A loaded machine can land a run of kills on one side: go on until both
    // sides were seen (within a bound), so the check does not hang on luck.
    for (int extra = 0; extra < MAX_KILLS - KILLS && (seenBefore == 0 || seenAfter == 0); ++extra) {
        if (HasFatalFailure()) return;
        killAtRandom(1, 18 + static_cast<unsigned>(extra), 20000, work, check);
    }
    // The kills hit both sides of the change, not one spot.
    EXPECT_GT(seenBefore, 0);
    EXPECT_GT(seenAfter, 0);
}

INSTANTIATE_TEST_SUITE_P(Changes, MoneyKill, ::testing::ValuesIn(CHANGES),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
