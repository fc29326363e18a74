/*
 * Checks the profile's money rules by putting it in a known state, taking one step and comparing
 * the balances in memory with the record in the store. A day step adds interest to the savings and
 * pays album income into the cash and the album's sales. Interest also gathers in a pending sum,
 * which checkInterest() hands out once and clears. Transfers between cash and savings either
 * happen whole or leave both sides alone. Table tests that reuse the profile call resetData()
 * first, so that no case inherits the balances of the one before.
 */
#include <cmath>
#include <limits>

#include "../runtime_store/HeldStore.hpp"
#include "ProfileFixture.hpp"
#include "lprintf.hpp"
#include "quorvengine/Localization.hpp"

namespace zandrel {
namespace {

// 2147483647, the ceiling that cash and savings are both held to.
constexpr int64_t MAX = ProfileRecord::MONEY_MAX;

class Economy : public ProfileTest {
protected:
    // Puts savings in the bank through the cash, as the bank does.
    void bank(int64_t amount) {
        // Needs empty savings, or the check below fails. All the cash moves over, so cash is 0
        // afterwards.
        profile().setCash(amount);
        profile().depositCash(amount);
        ASSERT_EQ(profile().deposit(), amount);
    }
};

// Near the ceiling only what fits is paid, and the interest taken is what was paid.
TEST_F(Economy, DailyInterestIsOnePercentTruncatedAndSaturates) {
    struct Case {
        int64_t deposit, interest, depositAfter;
    };
    // One percent of 12345 is 123.45 and pays 123. At 2140000000 it would be 21400000, but only
    // 7483647 fits under the ceiling, and that smaller sum is also what gets announced.
    const Case cases[] = {{0, 0, 0},           {99, 0, 99},           {100, 1, 101},
                          {12345, 123, 12468}, {199999, 1999, 201998}, {2140000000, 7483647, MAX},
                          {MAX - 1, 1, MAX},   {MAX, 0, MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deposit);
        // Also sets the day back to 1, which the check for day 2 below relies on.
        profile().resetData();
        bank(c.deposit);
        profile().incrementDay();
        EXPECT_EQ(profile().deposit(), c.depositAfter);
        EXPECT_EQ(profile().currentDay(), 2);
        EXPECT_EQ(storedRecord().deposit, c.depositAfter);
        EXPECT_EQ(profile().checkInterest(), c.interest);
        EXPECT_EQ(profile().checkInterest(), 0) << "collected once";
        // Read after the collection, so it shows that the cleared sum was saved as well.
        EXPECT_EQ(storedRecord().interest, 0);
    }
}

TEST_F(Economy, InterestAccruesOverDaysUntilCollected) {
    bank(10000);
    profile().incrementDay();  // 100
    profile().incrementDay();  // 101 on 10100
    EXPECT_EQ(profile().deposit(), 10201);
    // Interest compounds: 100 on the first day and 101 on the second. Without compounding it would
    // be 200.
    EXPECT_EQ(profile().checkInterest(), 201);
}

// Days at the ceiling add nothing to the interest waiting to be announced.
TEST_F(Economy, PendingInterestAtTheCeilingGrowsOnlyByWhatWasPaid) {
    bank(MAX - 100);
    // The first day pays the 100 that still fit; the other two pay 0 and must not add their full
    // one percent to the pending sum.
    for (int d = 0; d < 3; ++d) profile().incrementDay();
    EXPECT_EQ(profile().deposit(), MAX);
    EXPECT_EQ(storedRecord().interest, 100);
    EXPECT_EQ(profile().checkInterest(), 100);
}

// The weekly income of one album, read off its sales after the day it pays.
int64_t incomeOf(PlayerData& p, int cost, double fame, int week) {
    // The reset matters because each call saves an album with id 0 and starts its sales from 0.
    // After a single step the sales are therefore exactly one week's payment, and the cash must
    // have grown by the same amount.
    p.resetData();
    p.setFame(fame);
    // Pressed 7 * week days before the day that the step begins.
    EXPECT_TRUE(p.saveAlbumData(ProfileTest::Json{{"name", "A"}, {"id", 0}, {"day", p.currentDay() + 1 - 7 * week},
                                                  {"cost", cost}, {"sales", 0}, {"songs", ProfileTest::Json::array()}}));
    int64_t cash = p.cash();
    p.incrementDay();
    int64_t sales = (*p.getAlbumDataById(0))["sales"].get<int64_t>();
    EXPECT_EQ(p.cash() - cash, sales);
    return sales;
}

TEST_F(Economy, AlbumIncomeTable) {
    struct Case {
        int cost;
        double fame;
        int firstWeek;
        std::vector<int64_t> weekly;  // from firstWeek on
    };
    // The rows follow cost * (0.425 + 0.085 * fame) / sqrt(week), truncated. Cost 1000 with fame 0
    // gives 425 in week 1, 300.5 cut to 300 in week 2, and 212.5 cut to 212 in week 4.
    const Case cases[] = {
        {1000, 0, 1, {425, 300, 245, 212, 190, 173, 160, 150}},
        {1000, 5, 1, {850, 601, 490, 425, 380, 347, 321, 300}},
        {2000, 1, 1, {1020, 721, 588, 510}},
        // (1/3) * 0.51 * 300 falls just short of 51 in doubles.
        {300, 1, 9, {50}},
        {0, 5, 1, {0, 0}},
    };
    for (const Case& c : cases) {
        for (size_t w = 0; w < c.weekly.size(); ++w) {
            int week = c.firstWeek + static_cast<int>(w);
            SCOPED_TRACE(testing::Message() << "cost " << c.cost << " fame " << c.fame << " week " << week);
            EXPECT_EQ(incomeOf(profile(), c.cost, c.fame, week), c.weekly[w]);
        }
    }
}

TEST_F(Economy, AlbumPaysEverySeventhDayWithToastsForFourWeeks) {
    Localization::loadLocalizations();
    Localization::setLanguage(Localization::EN);
    // Moves the release to day 3, so that payments counted from the album's day (10, 17, 24)
    // differ from those counted from the start of the game.
    profile().incrementDay();
    profile().incrementDay();
    ASSERT_EQ(profile().currentDay(), 3);
    ASSERT_TRUE(profile().saveAlbumData(album(0, "Road Trip", 3, 1000)));
    int64_t cash = profile().cash();

    struct Day {
        int day;
        int64_t earned;
        bool toast;
    };
    // Payments fall on day 3 plus multiples of 7. Day 31 is the fourth and the last with a toast;
    // days 38 and 45 still pay, but silently.
    const Day days[] = {{4, 0, false},    {10, 425, true},  {11, 0, false}, {17, 300, true}, {24, 245, true},
                        {31, 212, true},  {38, 190, false}, {45, 173, false}};
    int64_t sales = 0;
    for (const Day& d : days) {
        SCOPED_TRACE(d.day);
        toasts.clear();
        while (profile().currentDay() < d.day) {
            // Taken again before each step, so the difference below covers the last day only.
            // Income on a skipped day would still show in the sales total, and its toast in the
            // list, which is cleared only before the loop.
            cash = profile().cash();
            profile().incrementDay();
        }
        sales += d.earned;
        EXPECT_EQ(profile().cash() - cash, d.earned);
        EXPECT_EQ((*profile().getAlbumDataById(0))["sales"], sales);
        EXPECT_EQ(storedRecord().albumList[0]["sales"], sales);
        if (d.toast) {
            ASSERT_EQ(toasts.size(), 1u);
            std::string earned = lprintf("vtStr557", {{"earning", std::to_string(d.earned)}}) + "!";
            EXPECT_EQ(toasts[0], (DisplayableText{"vtStr441", " '", "Road Trip", "' ", "vtStr237", "\n", earned}));
            EXPECT_EQ(earned, "You earned $" + std::to_string(d.earned) + "!");
        } else {
            EXPECT_TRUE(toasts.empty());
        }
    }
    // The language tables are shared state, so they are put back for the tests that follow.
    Localization::reset();
}

TEST_F(Economy, AlbumsFromLaterDaysNeverDivideByZero) {
    // Copied records can carry a pressing day that has not come yet.
    ASSERT_TRUE(profile().saveAlbumData(album(0, "Today", profile().currentDay() + 1, 1000)));
    ASSERT_TRUE(profile().saveAlbumData(album(1, "Next week", profile().currentDay() + 8, 1000)));
    for (int i = 0; i < 10; ++i) profile().incrementDay();
    // Ten steps end on day 11. The first album, released on day 2, pays on day 9; the second is
    // released on day 9 and is only two days old at the end.
    EXPECT_EQ(profile().cash(), 500 + 425) << "only the first album's seventh day pays";
    EXPECT_EQ((*profile().getAlbumDataById(1))["sales"], 0);
    EXPECT_TRUE(std::isfinite(profile().fame()));
}

TEST_F(Economy, CashAndSalesSaturateAtTheLargest32BitValue) {
    ASSERT_TRUE(profile().saveAlbumData(album(0, "Hit", profile().currentDay() + 1 - 7, 2000000000)));
    ASSERT_TRUE(profile().saveAlbumData(album(1, "Hit 2", profile().currentDay() + 1 - 7, 2000000000)));
    // Each album earns 0.425 * 2000000000 = 850000000, but the cash has room for 10. The album's
    // sales still count the full income.
    profile().setCash(MAX - 10);
    profile().incrementDay();
    EXPECT_EQ(profile().cash(), MAX);
    EXPECT_EQ(storedRecord().cash, MAX);
    EXPECT_EQ((*profile().getAlbumDataById(0))["sales"], 850000000);

    profile().setCash(profile().cash() + 1000);
    EXPECT_EQ(profile().cash(), MAX);
    profile().setCash(-20);
    EXPECT_EQ(profile().cash(), 0) << "money never goes negative";
    // What is stored is always readable again.
    EXPECT_EQ(storedRecord().cash, 0);
}

TEST_F(Economy, TransfersMoveOnlyAmountsWithinTheBalance) {
    struct Case {
        const char* label;
        bool deposit;  // else withdraw
        int64_t amount;
        int64_t cashAfter, depositAfter;
    };
    // Starting from cash 500 and savings 300.
    const Case cases[] = {
        {"deposit 0", true, 0, 500, 300},           {"deposit all", true, 500, 0, 800},
        {"deposit beyond", true, 501, 500, 300},    {"deposit negative", true, -5, 500, 300},
        {"withdraw 0", false, 0, 500, 300},         {"withdraw all", false, 300, 800, 0},
        {"withdraw beyond", false, 301, 500, 300},  {"withdraw negative", false, -5, 500, 300},
        {"deposit huge", true, std::numeric_limits<int64_t>::max(), 500, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        profile().resetData();
        profile().setCash(800);
        // Leaves cash 500 and savings 300, the starting point of the table.
        profile().depositCash(300);
        // The amount has to be compared with the balance before it is added to anything: the
        // largest 64-bit value plus the 300 saved would overflow.
        c.deposit ? profile().depositCash(c.amount) : profile().withdrawCash(c.amount);
        EXPECT_EQ(profile().cash(), c.cashAfter);
        EXPECT_EQ(profile().deposit(), c.depositAfter);
        ProfileRecord saved = storedRecord();
        EXPECT_EQ(saved.cash, c.cashAfter);
        EXPECT_EQ(saved.deposit, c.depositAfter);
    }
}

TEST_F(Economy, TransferPastTheCeilingMovesNothing) {
    struct Case {
        const char* label;
        bool deposit;
        int64_t amount;
        int64_t cashAfter, depositAfter;
    };
    // Starting from savings 100 and cash at the ceiling, then the other way round.
    const Case cases[] = {
        {"deposit that would pass", true, MAX, MAX, 100},
        {"deposit up to the ceiling", true, MAX - 100, 100, MAX},
        {"withdraw that would pass", false, 100, MAX, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        profile().resetData();
        bank(100);
        // Set after bank(), which overwrites the cash. A deposit of MAX - 100 lands exactly on the
        // ceiling and passes, while withdrawing 100 would lift the cash above it and is refused.
        profile().setCash(MAX);
        c.deposit ? profile().depositCash(c.amount) : profile().withdrawCash(c.amount);
        EXPECT_EQ(profile().cash(), c.cashAfter);
        EXPECT_EQ(profile().deposit(), c.depositAfter);
        // The sums can pass 32 bits, for example MAX + 100, and are added as 64-bit values.
        EXPECT_EQ(storedRecord().cash + storedRecord().deposit, c.cashAfter + c.depositAfter);
    }
}

TEST_F(Economy, RefusedTransfersWriteNothing) {
    profile().depositCash(100);
    // A marker in the store shows whether a refused transfer wrote.
    ASSERT_TRUE(kv().set("kim", PlayerData::INFO_STRING, "marker"));
    profile().depositCash(10000);
    profile().withdrawCash(-1);
    EXPECT_EQ(stored("kim"), "marker");
    // An accepted transfer writes the record anew from memory, which replaces the marker and makes
    // the store readable as a profile again.
    profile().withdrawCash(100);
    EXPECT_EQ(storedRecord().cash, 500);
}

// A move the store cannot take (another writer holds it) is reported and
// leaves both balances as they were, in memory too.
TEST_F(Economy, UnwrittenTransfersMoveNothing) {
    ASSERT_TRUE(profile().depositCash(100));
    {
        // The inner block ends the hold, so the withdrawal after it can be written.
        HeldStore other(dir_.file("stores.sqlite"));
        EXPECT_FALSE(profile().depositCash(50));
        EXPECT_FALSE(profile().withdrawCash(50));
    }
    EXPECT_EQ(profile().cash(), 400);
    EXPECT_EQ(profile().deposit(), 100);
    EXPECT_TRUE(profile().withdrawCash(100)) << "the store free again";
    EXPECT_EQ(storedRecord().cash, 500);
}

TEST_F(Economy, FameIsClampedToZeroToFive) {
    const std::pair<double, double> cases[] = {{5.5, 5},   {-0.3, 0}, {2.35, 2.35},
                                               {5, 5},     {0, 0},    {std::numeric_limits<double>::infinity(), 5},
                                               {-std::numeric_limits<double>::infinity(), 0}};
    for (auto [set, read] : cases) {
        SCOPED_TRACE(set);
        profile().setFame(set);
        EXPECT_EQ(profile().fame(), read);
        EXPECT_EQ(storedRecord().fame, read) << "stored as the same 64-bit value";
    }
    profile().setFame(1.25);
    // NaN compares false with both bounds, so clamping alone would not catch it. The 1.25 set
    // before is neither bound, which makes an unchanged value recognisable.
    profile().setFame(std::nan(""));
    EXPECT_EQ(profile().fame(), 1.25) << "not a number changes nothing";
}

TEST_F(Economy, LevelsAverageAndStopAtTen) {
    EXPECT_EQ(profile().averageInstrumentLevel(), 1);
    profile().levelUpInstrument(5);
    // The average is 7 / 6, cut to 1. The later case, 59 / 6 = 9.83, gives 9 and shows that it is
    // not rounded.
    EXPECT_EQ(profile().averageInstrumentLevel(), 1) << "1, 1, 1, 1, 1, 2";
    for (int type = 0; type < 6; ++type) {
        // Nine steps lead from level 1 to 10; the other three must have no effect.
        for (int i = 0; i < 12; ++i) profile().levelUpInstrument(type);
    }
    for (int type = 0; type < 6; ++type) EXPECT_EQ(profile().getInstrumentLevel(type), 10);
    EXPECT_EQ(storedRecord().instrumentLevels[3], 10) << "a level past 10 would make the record unreadable";
    profile().resetData();
    for (int type = 0; type < 6; ++type) {
        for (int i = 0; i < (type == 5 ? 8 : 9); ++i) profile().levelUpInstrument(type);
    }
    EXPECT_EQ(profile().averageInstrumentLevel(), 9) << "10, 10, 10, 10, 10, 9";
    // Types run from 0 to 5. A step for a type outside them is ignored, and reading such a level
    // gives 0.
    profile().levelUpInstrument(6);
    profile().levelUpInstrument(-1);
    EXPECT_EQ(profile().getInstrumentLevel(6), 0);
}

TEST(PlayerDataStatic, LevelNames) {
    const char* const names[] = {"",         "vtStr054", "vtStr337", "vtStr033", "vtStr023", "vtStr181",
                                 "vtStr208", "vtStr384", "vtStr308", "vtStr489", "vtStr274", ""};
    // Levels 1 to 10 have names; 0 and 11 test the empty answer just outside. Level -1 is checked
    // apart, as it cannot index the array.
    for (int level = 0; level <= 11; ++level) EXPECT_EQ(PlayerData::getLevelName(level), names[level]) << level;
    EXPECT_EQ(PlayerData::getLevelName(-1), "");
}

}  // namespace
}  // namespace zandrel
