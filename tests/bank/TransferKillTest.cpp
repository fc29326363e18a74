// A process moving money between cash and savings, as the bank's OK does,
// killed at random moments: whatever moment the kill hits, the stored
// profile is whole and holds the same money in all.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>

#include "../runtime_store/KillAtRandom.hpp"
#include "../runtime_store/TempDir.hpp"
#include "player/PlayerData.hpp"
#include "player/ProfileCatalogue.hpp"
#include "runtime/app/Settings.hpp"
#include "runtime/store/KeyValueStore.hpp"

using zandrel::PlayerData;

namespace {

constexpr int64_t TOTAL = 7777;  // a new profile would hold 500
constexpr int KILLS = 200;

PlayerData& loadGuest() {
    rt::KeyValueStore::resetInstance();
    PlayerData& p = PlayerData::instance();
    p.setCatalogue(zandrel::ProfileCatalogue::defaults());
    p.initGuest();
    return p;
}

// The child: transfers of varying size both ways until it is killed.
void transferForever(unsigned seed, const std::function<void()>& ready) {
    PlayerData& p = loadGuest();
    std::mt19937 random(seed);
    for (;;) {
        if (p.cash() > 0) p.depositCash(std::uniform_int_distribution<int64_t>(1, p.cash())(random));
        if (p.deposit() > 0) p.withdrawCash(std::uniform_int_distribution<int64_t>(1, p.deposit())(random));
        ready();
    }
}

TEST(TransferKill, AKillNeverMakesOrLosesMoney) {
    TempDir dir;
    const rt::Settings saved = rt::Settings::current();
    rt::Settings moved = saved;
    moved.dataDir = dir.str();
    rt::Settings::setCurrent(moved);
    {
        PlayerData& p = loadGuest();
        p.resetData();
        p.setCash(TOTAL);
    }
    std::set<int64_t> cashSeen;
    killAtRandom(
        KILLS, 17, 20000, [](int kill, const std::function<void()>& ready) { transferForever(static_cast<unsigned>(kill), ready); },
        [&](int) {
            PlayerData& p = loadGuest();
            ASSERT_EQ(p.cash() + p.deposit(), TOTAL) << "cash " << p.cash() << ", savings " << p.deposit();
            ASSERT_GE(p.cash(), 0);
            ASSERT_GE(p.deposit(), 0);
            cashSeen.insert(p.cash());
        });
    // The kills hit the loop at many different points, not one spot.
    EXPECT_GT(cashSeen.size(), static_cast<size_t>(KILLS / 2));
    rt::KeyValueStore::resetInstance();
    rt::Settings::setCurrent(saved);
}

}  // namespace
