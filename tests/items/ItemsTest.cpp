/*
 * Checks the consumables catalogue and the handler that uses items up. The catalogue tests read
 * the shared ItemReference directly. The handler tests give ItemHandler an in-memory owner and a
 * toast hook, then follow consumeItem from the count it lowers to the text it announces. The
 * handler is one shared instance that outlives each test, so the fixture detaches itself and
 * resets the counters afterwards.
 */
#include <map>
#include <type_traits>

#include <gtest/gtest.h>

#include "Main.hpp"
#include "items/ItemHandler.hpp"
#include "items/ItemReference.hpp"
#include "screens/Notification.hpp"

namespace zandrel {
namespace {

static_assert(!std::is_default_constructible_v<ItemReference>, "only instance() builds the catalogue");
static_assert(!std::is_copy_constructible_v<ItemReference>);

TEST(ItemReference, CatalogueRows) {
    struct Row {
        const char* name;
        const char* description;
        int category;
        int cost;
        double modifier;
    };
    const Row expected[] = {
        {"vtStr471", "vtStr012", ItemReference::SCORE, 20, 10},    {"vtStr295", "vtStr235", ItemReference::SCORE, 50, 20},
        {"vtStr440", "vtStr238", ItemReference::SCORE, 100, 30},   {"vtStr553", "vtStr509", ItemReference::SCORE, 180, 40},
        {"vtStr232", "vtStr089", ItemReference::SCORE, 300, 50},   {"vtStr068", "vtStr067", ItemReference::RETRY, 400, 1},
        {"vtStr107", "vtStr108", ItemReference::RETRY, 1000, 2},   {"vtStr460", "vtStr241", ItemReference::RETRY, 1800, 3},
        {"vtStr091", "vtStr090", ItemReference::RESCUE, 10, 1},    {"vtStr213", "vtStr504", ItemReference::RESCUE, 25, 2},
        {"vtStr215", "vtStr344", ItemReference::RESCUE, 50, 4},    {"vtStr214", "vtStr311", ItemReference::RESCUE, 90, 6},
        {"vtStr369", "vtStr401", ItemReference::RESCUE, 200, 8},   {"vtStr371", "vtStr199", ItemReference::RESCUE, 400, 10},
        {"vtStr370", "vtStr490", ItemReference::RESCUE, 650, 15},  {"vtStr372", "vtStr408", ItemReference::RESCUE, 1000, 20},
    };
    const auto& list = ItemReference::instance().getItemList();
    // Stops the test on a wrong size, because the loop below indexes both tables up to 15.
    ASSERT_EQ(list.size(), 16u);
    // A second call gives the same address, so the list is not rebuilt and pointers to its rows
    // can be compared.
    EXPECT_EQ(&list, &ItemReference::instance().getItemList());
    for (int id = 0; id < 16; ++id) {
        const ItemData& item = list[id];
        SCOPED_TRACE(id);
        // An id is the row's position and the frame is one more: row 9 has id 9, frame 10, cost 25
        // and modifier 2.
        EXPECT_EQ(item.id, id);
        EXPECT_EQ(item.frameNumber, id + 1);
        EXPECT_EQ(item.levelRequired, 0);
        EXPECT_EQ(item.displayClass, "ItemConsumables");
        EXPECT_EQ(item.name, expected[id].name);
        EXPECT_EQ(item.description, expected[id].description);
        EXPECT_EQ(item.category, expected[id].category);
        EXPECT_EQ(item.cost, expected[id].cost);
        EXPECT_EQ(item.modifier, expected[id].modifier);
        EXPECT_EQ(ItemReference::instance().getItemDataByID(id), &item);
    }
    // The numbers matter as well as the names, since an owner's slots are indexed by category.
    EXPECT_EQ(ItemReference::SCORE, 0);
    EXPECT_EQ(ItemReference::RETRY, 1);
    EXPECT_EQ(ItemReference::RESCUE, 2);
}

TEST(ItemReference, UnknownIdsGiveNull) {
    // -1 and 16 sit just outside the valid ids 0 to 15.
    for (int id : {-1, 16, 17, -100, 1 << 30}) EXPECT_EQ(ItemReference::instance().getItemDataByID(id), nullptr) << id;
}

TEST(ItemData, ConstructorOrderAndClear) {
    // The 2 is the level and the trailing 40 the modifier; no frame is passed, so its default
    // shows.
    ItemData item("Clip", 3, 180, 2, "vtStr553", "vtStr509", ItemReference::SCORE, 40);
    EXPECT_EQ(item.frameNumber, 0) << "frameNumber defaults to 0";
    EXPECT_EQ(item.levelRequired, 2);
    EXPECT_EQ(item.modifier, 40);
    // Clearing empties displayClass but leaves the name readable.
    item.clear();
    EXPECT_EQ(item.displayClass, "");
    EXPECT_EQ(item.name, "vtStr553");
}

// Holds counts by item id and one equipped id per category, with -1 for an empty slot.
class FakeOwner : public ItemOwner {
public:
    std::map<int, int> counts;
    int equipped[3] = {-1, -1, -1};
    int getEquippedItem(int category) const override {
        return category >= 0 && category < 3 ? equipped[category] : -1;
    }
    // Returns false for an id it does not hold. Asking for more than is held still succeeds and
    // drops the entry.
    bool removeItem(int id, int count) override {
        auto it = counts.find(id);
        if (it == counts.end()) return false;
        it->second -= count;
        if (it->second <= 0) {
            // The iterator is invalid from here on, so the slots are compared with id instead.
            counts.erase(it);
            for (int& slot : equipped) {
                if (slot == id) slot = -1;
            }
        }
        return true;
    }
};

class ItemHandlerTest : public testing::Test {
protected:
    void SetUp() override {
        handler.setOwner(&owner);
        handler.setToastHook([this](const DisplayableText& text) { toasts.push_back(text.pieces()); });
    }
    void TearDown() override {
        // The handler still points at members of this fixture, which are destroyed after TearDown,
        // so both links are cut here.
        handler.setOwner(nullptr);
        handler.setToastHook(nullptr);
        handler.resetRetries();
        handler.resetSaves();
    }
    ItemHandler& handler = ItemHandler::instance();
    FakeOwner owner;
    std::vector<std::vector<std::string>> toasts;
};

TEST_F(ItemHandlerTest, ConsumeTakesOneUnitAndAnnouncesIt) {
    owner.counts = {{9, 2}, {3, 1}};
    owner.equipped[ItemReference::RESCUE] = 9;
    owner.equipped[ItemReference::SCORE] = 3;

    handler.consumeItem(9);
    EXPECT_EQ(owner.counts[9], 1);
    EXPECT_EQ(owner.equipped[ItemReference::RESCUE], 9);
    ASSERT_EQ(toasts.size(), 1u);
    // The third and last pieces are the name and description of catalogue row 9.
    EXPECT_EQ(toasts[0], (std::vector<std::string>{"vtStr533", " ", "vtStr213", "!\n", "vtStr504"}));

    // The last unit empties its slot at once.
    handler.consumeItem(3);
    // Uses count() because operator[] would insert the missing entry.
    EXPECT_EQ(owner.counts.count(3), 0u);
    EXPECT_EQ(owner.equipped[ItemReference::SCORE], -1);
    EXPECT_EQ(toasts.size(), 2u);
}

// In the game's wiring a used item's toast goes to the toast queue, as the
// profile's, the achievements' and the assignments' do.
TEST_F(ItemHandlerTest, TheGameSendsTheUsedItemToastToTheToastQueue) {
    Main::wireHooks();
    handler.setOwner(&owner);  // the profile took the items over when it was made
    std::vector<std::vector<std::string>> queued;
    Notification::setListener([&](const DisplayableText& text) { queued.push_back(text.pieces()); });
    owner.counts = {{9, 1}};
    handler.consumeItem(9);
    // The listener captures a local by reference, so it goes before the assertion below, which
    // returns from the test when it fails.
    Notification::setListener(nullptr);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0], (std::vector<std::string>{"vtStr533", " ", "vtStr213", "!\n", "vtStr504"}));
}

TEST_F(ItemHandlerTest, ConsumeOfNoItemDoesNothing) {
    // Item 0 is held so that a bad id falling back to the first row would show in its count.
    owner.counts = {{0, 1}};
    for (int id : {-1, 16}) handler.consumeItem(id);
    EXPECT_EQ(owner.counts[0], 1);
    EXPECT_TRUE(toasts.empty());
}

TEST_F(ItemHandlerTest, ResetsClearTheirHalf) {
    handler.retriesAvailable = 2;
    handler.retryUsed = true;
    handler.savesAvailable = 5;
    handler.saveUsed = true;
    // Both halves hold non-default values, so a reset that touched the other half would be
    // noticed.
    handler.resetSaves();
    EXPECT_EQ(handler.savesAvailable, 0);
    EXPECT_FALSE(handler.saveUsed);
    EXPECT_EQ(handler.retriesAvailable, 2);
    EXPECT_TRUE(handler.retryUsed);
    handler.resetRetries();
    EXPECT_EQ(handler.retriesAvailable, 0);
    EXPECT_FALSE(handler.retryUsed);
}

}  // namespace
}  // namespace zandrel
