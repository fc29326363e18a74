// Selling and equipping as the profile does them: each one change, saved
// once, refused whole when it may not happen.
#include <gtest/gtest.h>

#include "../stores/StoreFixture.hpp"
#include "instruments/InstrumentReference.hpp"
#include "items/ItemReference.hpp"
#include "screens/hq/HQScreen.hpp"

using zandrel::HQScreen;

namespace {

// Adds nothing to the store fixture; it only gives these tests a suite of their own.
class SaleTest : public StoreFixture {};

TEST(Resale, HalfTheCatalogueCostWithTheFractionCut) {
    struct Case {
        int cost;
        int64_t value;
    };
    // Odd costs lose their half: 25 gives 12 and 99 gives 49. A cost of 1 therefore sells for
    // nothing.
    for (const Case c : {Case{25, 12}, Case{1, 0}, Case{0, 0}, Case{99, 49}, Case{100, 50}, Case{4000, 2000}}) {
        EXPECT_EQ(HQScreen::resaleValue(c.cost), c.value) << c.cost;
    }
    EXPECT_EQ(HQScreen::resaleValue(zandrel::ItemReference::instance().getItemDataByID(9)->cost), 12)
        << "the one consumable whose cost is odd";
}

TEST_F(SaleTest, ItemSalesPayCountTimesValueAndLeaveTheRest) {
    struct Case {
        const char* what;
        int owned;
        int sold;
        int64_t unitValue;
        bool accepted;
        int left;
    };
    // Three at 12 turn the 100 in cash into 136. The last case has enough stock and is refused for
    // its value alone: cut to 32 bits, 1 << 32 would be 0 and the item would go for nothing.
    const Case cases[] = {
        {"three of item 9", 5, 3, 12, true, 2},
        {"the whole stack", 4, 4, 12, true, 0},
        {"one more than owned", 2, 3, 12, false, 2},
        {"none", 2, 0, 12, false, 2},
        {"a negative value", 2, 1, -1, false, 2},
        {"a value past 32 bits", 2, 1, int64_t{1} << 32, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        profile().resetData();
        profile().setCash(100);
        profile().obtainItem(9, c.owned);
        // Kept after the setup has been saved, so that a refused sale can be shown to leave the
        // stored text as it was.
        const std::string before = stored();
        EXPECT_EQ(profile().sellItem(9, c.sold, c.unitValue), c.accepted);
        EXPECT_EQ(profile().getItemCountById(9), c.left);
        EXPECT_EQ(profile().cash(), c.accepted ? 100 + c.unitValue * c.sold : 100);
        if (c.accepted)
            EXPECT_EQ(stored(), profile().exportToString()) << "saved with the change";
        else
            EXPECT_EQ(stored(), before) << "nothing written";
    }
}

TEST_F(SaleTest, ASoldOutStackIsUnequippedAndAPartSaleKeepsTheSlot) {
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all);
        profile().resetData();
        profile().obtainItem(3, 2);
        ASSERT_TRUE(profile().equipItem(3));
        const int category = zandrel::ItemReference::instance().getItemDataByID(3)->category;
        // Of two units, selling one leaves the slot on item 3; selling both must also empty the
        // slot, or it would name an item no longer owned.
        ASSERT_TRUE(profile().sellItem(3, all ? 2 : 1, 10));
        EXPECT_EQ(profile().getEquippedItem(category), all ? -1 : 3);
    }
}

TEST_F(SaleTest, TheOnlyInstrumentOfATypeCanBeNeitherSoldNorSwapped) {
    // A new profile owns one model of each type, each equipped.
    for (int type = 0; type < 6; ++type) {
        SCOPED_TRACE(type);
        const int only = profile().getEquippedInstrument(type);
        ASSERT_TRUE(profile().isInstrumentObtained(only));
        EXPECT_FALSE(profile().sellInstrument(only, 50));
        EXPECT_TRUE(profile().isInstrumentObtained(only));
        // The neighbouring id is a model the new profile does not have, so the refused swap must
        // leave the slot as it was.
        EXPECT_FALSE(profile().changeEquippedInstrument(type, only + 1)) << "a model not owned";
        EXPECT_EQ(profile().getEquippedInstrument(type), only);
    }
    // A new profile starts with 500; six refused sales must not have paid anything.
    EXPECT_EQ(profile().cash(), 500);
}

TEST_F(SaleTest, EquippingAnotherModelFreesTheFirstForSale) {
    const int bought = 41;  // drums
    ASSERT_TRUE(profile().buyInstrument(bought, 300));
    // Owning the model is not enough: 41 is of type 4, so the slot of type 3 refuses it.
    EXPECT_FALSE(profile().changeEquippedInstrument(3, bought)) << "not of that type";
    ASSERT_TRUE(profile().changeEquippedInstrument(4, bought));
    EXPECT_EQ(stored(), profile().exportToString());
    const int64_t cash = profile().cash();
    // Two models of the type are owned now, yet the equipped one stays unsaleable; only the freed
    // model 40 can go.
    EXPECT_FALSE(profile().sellInstrument(bought, 150)) << "the one the drummer plays";
    EXPECT_TRUE(profile().sellInstrument(40, HQScreen::resaleValue(100)));
    EXPECT_EQ(profile().cash(), cash + 50);
    EXPECT_FALSE(profile().isInstrumentObtained(40));
    EXPECT_FALSE(profile().sellInstrument(40, 50)) << "no longer owned";
    EXPECT_EQ(profile().cash(), cash + 50);
}

TEST_F(SaleTest, ASaleThatWouldPassTheCeilingIsRefused) {
    profile().setCash(zandrel::ProfileRecord::MONEY_MAX - 10);
    profile().obtainItem(0, 2);
    // Room for 10 is left below the ceiling. Two at 6 would add 12, so the sale is refused whole
    // and both items stay; two at 5 land exactly on the ceiling, which is allowed.
    EXPECT_FALSE(profile().sellItem(0, 2, 6));
    EXPECT_EQ(profile().getItemCountById(0), 2);
    EXPECT_TRUE(profile().sellItem(0, 2, 5));
    EXPECT_EQ(profile().cash(), zandrel::ProfileRecord::MONEY_MAX);
}

TEST_F(SaleTest, EquipAndRemoveTakeAndEmptyTheCategorySlot) {
    struct Step {
        const char* what;
        bool equip;  // else remove
        int id;
        bool accepted;
        int slot;  // the score slot afterwards
    };
    // Items 0 and 1 are of the same category.
    const auto& items = zandrel::ItemReference::instance();
    ASSERT_EQ(items.getItemDataByID(0)->category, items.getItemDataByID(1)->category);
    const int category = items.getItemDataByID(0)->category;
    profile().obtainItem(0, 1);
    profile().obtainItem(1, 1);
    // The steps build on each other, each starting from the slot the one before left. Removing
    // item 0 while item 1 holds the slot is refused, so a removal has to name the item really
    // equipped.
    const Step steps[] = {
        {"equip the first", true, 0, true, 0},
        {"the second replaces it", true, 1, true, 1},
        {"removing one not equipped", false, 0, false, 1},
        {"remove the second", false, 1, true, -1},
        {"equip one not owned", true, 2, false, -1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(s.equip ? profile().equipItem(s.id) : profile().unequipItem(s.id), s.accepted);
        EXPECT_EQ(profile().getEquippedItem(category), s.slot);
        // Holds after refused steps too: they change nothing, so the last saved text still
        // matches.
        EXPECT_EQ(stored(), profile().exportToString());
    }
}

}  // namespace
