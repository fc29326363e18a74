/*
 * Tries the profile's three purchase calls directly, without a store screen: stacks through
 * buyItem, and models and loops, which can be owned once, through buyInstrument and buySound. Two
 * of the tests run a table: a row resets the profile, sets the cash, keeps the stored text, makes
 * one purchase and compares the answer, the cash and the ownership. The stored text shows that a
 * purchase was saved, or that a refusal wrote nothing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "StoreFixture.hpp"

namespace {

// Held in 64 bits, so that INT32_TOP + 1 is a real price and does not overflow.
constexpr int64_t INT32_TOP = std::numeric_limits<int32_t>::max();

class PurchaseTest : public StoreFixture {};

// Consumables: the count and the price against the cash. A refusal leaves
// memory and store exactly as they were.
TEST_F(PurchaseTest, ConsumablesAreBoughtOnlyWhenTheCashCoversTheWholeCount) {
    struct Case {
        const char* what;
        int64_t cash;
        int id;
        int count;
        int64_t unitPrice;
        bool bought;
    };
    // 4 x 25 is exactly 100, 5 x 25 is 125. The total past 32 bits is (2^31 - 1) squared: cut to
    // 32 bits it would be 1 and look affordable, while 64 bits hold it in full.
    const Case cases[] = {
        {"exactly the cash", 100, 9, 4, 25, true},
        {"one unit more than the cash", 100, 9, 5, 25, false},
        {"a dollar short", 99, 9, 4, 25, false},
        {"a single unit", 25, 9, 1, 25, true},
        {"zero units", 100, 9, 0, 25, false},
        {"a negative count", 100, 9, -3, 25, false},
        {"a negative price", 100, 9, 1, -25, false},
        {"a price past 32 bits", INT32_TOP, 9, 1, INT32_TOP + 1, false},
        {"a total past 32 bits", INT32_TOP, 0, std::numeric_limits<int>::max(), INT32_TOP, false},
        {"all the cash there can be", INT32_TOP, 0, 1, INT32_TOP, true},
        {"an item the table lacks", 1000, 16, 1, 10, false},
        {"a free unit", 0, 3, 2, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        profile().resetData();
        profile().setCash(c.cash);
        // Taken after setCash, so it holds the case's cash; a refusal is compared with it both in
        // the store and in memory.
        const std::string before = stored();
        const int owned = profile().getItemCountById(c.id);
        EXPECT_EQ(profile().buyItem(c.id, c.count, c.unitPrice), c.bought);
        if (c.bought) {
            EXPECT_EQ(profile().cash(), c.cash - c.count * c.unitPrice);
            EXPECT_EQ(profile().getItemCountById(c.id), owned + c.count);
            EXPECT_EQ(stored(), profile().exportToString()) << "saved at once";
        } else {
            EXPECT_EQ(profile().cash(), c.cash);
            EXPECT_EQ(stored(), before) << "nothing was written";
            EXPECT_EQ(profile().exportToString(), before) << "nothing changed in memory";
        }
    }
}

TEST_F(PurchaseTest, ABoughtStackJoinsTheOneOwned) {
    profile().setCash(1000);
    ASSERT_TRUE(profile().buyItem(9, 2, 25));
    ASSERT_TRUE(profile().buyItem(9, 3, 25));
    EXPECT_EQ(profile().getItemCountById(9), 5);
    EXPECT_EQ(profile().cash(), 1000 - 5 * 25);
    // Two purchases of one id make one entry of 5, not two entries.
    ASSERT_EQ(profile().obtainedItems().size(), 1u);
}

TEST_F(PurchaseTest, ModelsAndLoopsAreBoughtOnceAndOnlyWithTheCash) {
    struct Case {
        const char* what;
        bool model;
        int id;
        int64_t cash;
        int64_t price;
        bool bought;
    };
    // The refused rows with 5000 in cash rule out money as the reason: the thing is owned already
    // or unknown.
    const Case cases[] = {
        {"a model for exactly the cash", true, 41, 200, 200, true},
        {"a model a dollar short", true, 41, 199, 200, false},
        {"a model owned from the start", true, 40, 5000, 100, false},
        {"a model the catalogue lacks", true, 60, 5000, 100, false},
        {"a loop for exactly the cash", false, 5, 300, 300, true},
        {"a free loop owned from the start", false, 0, 5000, 0, false},
        {"a loop a dollar short", false, 5, 299, 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        profile().resetData();
        profile().setCash(c.cash);
        const std::string before = stored();
        const bool bought = c.model ? profile().buyInstrument(c.id, c.price) : profile().buySound(c.id, c.price);
        EXPECT_EQ(bought, c.bought);
        EXPECT_EQ(profile().cash(), c.bought ? c.cash - c.price : c.cash);
        if (c.bought) {
            EXPECT_TRUE(c.model ? profile().isInstrumentObtained(c.id) : profile().isSoundObtained(c.id));
            EXPECT_EQ(stored(), profile().exportToString());
        } else {
            EXPECT_EQ(stored(), before);
        }
    }
}

}  // namespace
