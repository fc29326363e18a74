// A process moving money between cash and savings, as the bank's OK does,
// killed at random moments: whatever moment the kill hits, the stored
// profile is whole and holds the same money in all.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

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

// The child: transfers of varying size both ways until it is killed. It
// tells the parent once the first one is stored.
[[noreturn]] void transferForever(int readyPipe, unsigned seed) {
    PlayerData& p = loadGuest();
    std::mt19937 random(seed);
    bool told = false;
    for (;;) {
        if (p.cash() > 0) p.depositCash(std::uniform_int_distribution<int64_t>(1, p.cash())(random));
        if (p.deposit() > 0) p.withdrawCash(std::uniform_int_distribution<int64_t>(1, p.deposit())(random));
        if (!told) {
            [[maybe_unused]] ssize_t n = ::write(readyPipe, "r", 1);
            told = true;
        }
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
    std::mt19937 random(17);
    std::set<int64_t> cashSeen;
    for (int kill = 0; kill < KILLS; ++kill) {
        SCOPED_TRACE(kill);
        // The child opens the store afresh; the parent holds it closed meanwhile.
        rt::KeyValueStore::resetInstance();
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            transferForever(fds[1], static_cast<unsigned>(kill));
        }
        ::close(fds[1]);
        char ready = 0;
        ASSERT_EQ(::read(fds[0], &ready, 1), 1) << "the child stored a first transfer";
        ::close(fds[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        PlayerData& p = loadGuest();
        ASSERT_EQ(p.cash() + p.deposit(), TOTAL) << "cash " << p.cash() << ", savings " << p.deposit();
        ASSERT_GE(p.cash(), 0);
        ASSERT_GE(p.deposit(), 0);
        cashSeen.insert(p.cash());
    }
    // The kills hit the loop at many different points, not one spot.
    EXPECT_GT(cashSeen.size(), static_cast<size_t>(KILLS / 2));
    rt::KeyValueStore::resetInstance();
    rt::Settings::setCurrent(saved);
}

}  // namespace
