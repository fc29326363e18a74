/*
 * Exercises what a profile owns (sounds, instruments, items, achievements, songs, albums,
 * tutorials) by calling the profile and then comparing two views of it: the live getters and the
 * record decoded again from the store. The profile is a single shared instance that the fixture
 * loads afresh for "kim", so a test starts from the starter collection. Accepted changes must show
 * in both views at once. Refused changes must show in neither, which some tests prove by
 * snapshotting the record or planting a marker in the store.
 */
#include "../runtime_store/HeldStore.hpp"
#include "ProfileFixture.hpp"
#include "items/ItemHandler.hpp"
#include "items/ItemReference.hpp"

namespace zandrel {
namespace {

using Collections = ProfileTest;

// Drops the counts so that a test can compare just which stacks exist and in what order.
std::vector<int> itemIds(const std::vector<ItemStack>& items) {
    std::vector<int> ids;
    for (const ItemStack& s : items) ids.push_back(s.id);
    return ids;
}

TEST_F(Collections, OwnedListsStayAscendingByNumber) {
    profile().obtainSound(5);
    profile().obtainSound(93);
    profile().obtainSound(-3);
    // Eighteen of these are starter sounds; 5, 93 and -3 were added above. The negative id is a
    // valid sound and sorts to the front.
    const std::vector<int> sounds = {-3, 0, 1, 2, 5, 13, 14, 15, 24, 25, 26, 35, 36, 37, 68, 69, 70, 77, 78, 79, 93};
    EXPECT_EQ(profile().obtainedSounds(), sounds);
    EXPECT_EQ(storedRecord().soundList, sounds);

    // The starters are 0, 10, 20, 30, 40 and 50. Sorting ids as text would put 10 ahead of 9,
    // which the expected list rules out.
    profile().obtainInstrument(9);
    profile().obtainInstrument(59);
    EXPECT_EQ(profile().obtainedInstruments(), (std::vector<int>{0, 9, 10, 20, 30, 40, 50, 59})) << "9 before 10";

    // Obtained out of order and once twice: the second 10 is ignored, and 9 is inserted ahead of
    // the first.
    profile().obtainAchievement(10);
    profile().obtainAchievement(9);
    profile().obtainAchievement(10);
    EXPECT_EQ(storedRecord().achievementList, (std::vector<int>{9, 10}));
    EXPECT_TRUE(profile().isAchievementObtained(9));
    EXPECT_FALSE(profile().isAchievementObtained(1));
}

TEST_F(Collections, OwnedOrUnknownIdsChangeAndWriteNothing) {
    // The marker takes the place of the saved record, so a save by any call below would overwrite
    // it. It also makes storedRecord() unusable for the rest of this test.
    ASSERT_TRUE(kv().set("kim", PlayerData::INFO_STRING, "marker"));
    ProfileRecord before = profile().record();
    profile().obtainSound(2);       // owned
    profile().obtainSound(94);      // no such sound
    profile().obtainInstrument(10);  // owned
    profile().obtainInstrument(60);  // no such model
    profile().obtainAchievement(16);
    profile().obtainItem(16, 1);
    // A count of zero or less is refused even though item 3 itself exists.
    profile().obtainItem(3, 0);
    profile().obtainItem(3, -2);
    profile().removeItem(3, 1);      // not owned
    profile().removeInstrument(11);  // not owned
    profile().equipItem(3);          // not owned
    profile().unequipItem(3);        // in no slot
    profile().removeUnpublishedAchievement(4);
    profile().addUnpublishedAchievement(99);
    profile().deleteSongByID(0);
    profile().setSongToPublished(0);
    profile().changeEquippedInstrument(0, 1);   // not owned
    profile().changeEquippedInstrument(7, 0);   // no such type
    profile().changeEquippedInstrument(1, 20);  // owned, but a tambourine
    // Both checks are needed: the record comparison catches a change in memory, while the marker
    // catches a needless save of an unchanged record.
    EXPECT_EQ(profile().record(), before);
    EXPECT_EQ(stored("kim"), "marker");
}

TEST_F(Collections, ItemStacksSlotsAndRemoval) {
    profile().obtainItem(3, 1);
    profile().obtainItem(15, 4);
    profile().obtainItem(12, 2);
    EXPECT_EQ(itemIds(profile().obtainedItems()), (std::vector<int>{3, 12, 15}));
    // Obtaining an owned id adds to its stack, 2 + 3 = 5, instead of starting a second one.
    profile().obtainItem(12, 3);
    EXPECT_EQ(profile().getItemCountById(12), 5);
    EXPECT_EQ(profile().getItemCountById(4), 0);

    // 12 and 15 are both rescue items: one slot, the later equip wins.
    profile().equipItem(12);
    profile().equipItem(3);
    EXPECT_EQ(profile().getEquippedItem(ItemReference::RESCUE), 12);
    profile().equipItem(15);
    EXPECT_EQ(profile().getEquippedItem(ItemReference::RESCUE), 15);
    EXPECT_EQ(profile().getEquippedItem(ItemReference::SCORE), 3);
    EXPECT_EQ(profile().getEquippedItem(ItemReference::RETRY), -1);
    // There are three slots, so 3 and -1 are out of range. They read as -1, the same answer as an
    // empty slot.
    EXPECT_EQ(profile().getEquippedItem(3), -1);
    EXPECT_EQ(profile().getEquippedItem(-1), -1);

    // 4 - 2 leaves two units, so the item stays equipped.
    profile().removeItem(15, 2);
    EXPECT_EQ(profile().getItemCountById(15), 2);
    EXPECT_EQ(profile().getEquippedItem(ItemReference::RESCUE), 15);
    // Asking for more than is owned takes what is there: the stack of two disappears, its count
    // does not go negative, and the slot is cleared with it.
    profile().removeItem(15, 99);
    EXPECT_EQ(itemIds(profile().obtainedItems()), (std::vector<int>{3, 12}));
    EXPECT_EQ(profile().getEquippedItem(ItemReference::RESCUE), -1) << "the last unit leaves the slot empty";

    profile().unequipItem(3);
    EXPECT_EQ(profile().getEquippedItem(ItemReference::SCORE), -1);
    ProfileRecord saved = storedRecord();
    EXPECT_EQ(saved.itemList, profile().obtainedItems());
    EXPECT_EQ(saved.equippedItems, (std::array<int, 3>{-1, -1, -1}));
}

TEST_F(Collections, TheItemRulesReachTheProfile) {
    // The handler acts on its owner, so the checks below mean something only if that is this
    // profile.
    ASSERT_EQ(ItemHandler::instance().owner(), &profile());
    profile().obtainItem(8, 1);
    profile().equipItem(8);
    // Consuming takes the single unit through the same rule as removeItem: no stack remains, and
    // the rescue slot empties.
    ItemHandler::instance().consumeItem(profile().getEquippedItem(ItemReference::RESCUE));
    EXPECT_EQ(profile().getItemCountById(8), 0);
    EXPECT_EQ(profile().getEquippedItem(ItemReference::RESCUE), -1);
    EXPECT_TRUE(storedRecord().itemList.empty());
}

TEST_F(Collections, EquippedInstrumentsAndRemoval) {
    profile().obtainInstrument(13);
    profile().changeEquippedInstrument(1, 13);
    EXPECT_EQ(profile().getEquippedInstrument(1), 13);
    // Unlike an item, a removed instrument stays in its slot, so an equipped id does not prove
    // ownership.
    profile().removeInstrument(13);
    EXPECT_FALSE(profile().isInstrumentObtained(13));
    EXPECT_EQ(profile().getEquippedInstrument(1), 13) << "removing leaves the slot alone";
    EXPECT_EQ(storedRecord().equippedInstruments[1], 13);
    EXPECT_EQ(profile().getEquippedInstrument(6), -1);
}

TEST_F(Collections, UnpublishedAchievementsKeepTheirOrder) {
    // The second 13 is dropped and the first keeps its place. These ids stay in order of arrival,
    // whereas obtained achievements are sorted.
    for (int id : {13, 2, 13, 7}) profile().addUnpublishedAchievement(id);
    EXPECT_EQ(profile().unpublishedAchievements(), (std::vector<int>{13, 2, 7}));
    profile().removeUnpublishedAchievement(2);
    EXPECT_EQ(storedRecord().unpublishedAchievements, (std::vector<int>{13, 7}));
}

TEST_F(Collections, SongsReplaceOrAppendAndCountForAssignments) {
    ASSERT_TRUE(profile().saveSongData(song(0, "First")));
    ASSERT_TRUE(profile().saveSongData(song(1, "Second")));
    EXPECT_EQ(profile().availableSongIndex(), 2);
    // Each pair is an assignment id and the amount reported. One new song of the fixture's default
    // shape reports three pairs, so two songs give the same three twice.
    const std::vector<std::pair<int, double>> twice = {{4, 0}, {11, 1}, {18, 1}, {4, 0}, {11, 1}, {18, 1}};
    EXPECT_EQ(assignments, twice);

    assignments.clear();
    // Id 0 is already stored, so this is an edit: it reports no assignment and does not advance
    // the next free index.
    ASSERT_TRUE(profile().saveSongData(song(0, "First, edited", {{3, 0}})));
    EXPECT_TRUE(assignments.empty());
    EXPECT_EQ(profile().availableSongIndex(), 2);
    ASSERT_EQ(profile().songList().size(), 2u);
    EXPECT_EQ(profile().songList()[0]["name"], "First, edited") << "replaced in place";
    EXPECT_EQ(storedRecord().songList, profile().songList());

    EXPECT_FALSE(profile().isSongPublished(1));
    profile().setSongToPublished(1);
    EXPECT_TRUE(profile().isSongPublished(1));
    EXPECT_TRUE(storedRecord().songList[1]["published"].get<bool>());
    EXPECT_FALSE(profile().isSongPublished(7));
    EXPECT_EQ(profile().getSongDataById(7), nullptr);
    // Comparing addresses shows that the getter returns a pointer into the list, not a copy. Don't
    // hold it across calls that add or delete songs.
    EXPECT_EQ(profile().getSongDataById(1), &profile().songList()[1]) << "the stored record itself";

    profile().deleteSongByID(0);
    EXPECT_EQ(profile().songList().size(), 1u);
    // One song remains, yet the next id is still 2, so the index cannot be derived from the size
    // of the list.
    EXPECT_EQ(profile().availableSongIndex(), 2) << "ids are never reused";
}

TEST_F(Collections, SongsTheProfileCouldNotReadBackAreRefused) {
    Json noArray = song(0, "x");
    noArray.erase("array");
    // Sound 93 is the highest the profile accepts, so a loop naming 200 cannot be resolved.
    Json badLoop = song(0, "x", {{200, 0}});
    Json negative = song(0, "x", {{3, -5}});
    // The explicit length of 5 keeps "bad " plus the byte C3, which opens a two-byte UTF-8
    // sequence that never ends.
    Json notUtf8 = song(0, std::string("bad \xC3", 5));
    Json deep = song(0, "x");
    Json* inner = &deep;
    // Each pass adds an empty object under "more" and steps into it, giving twenty levels of
    // nesting below the song.
    for (int i = 0; i < 20; ++i) inner = &((*inner)["more"] = Json::object());
    for (const Json& bad : {noArray, badLoop, negative, notUtf8, deep, Json("song"), Json::object()}) {
        // The replace handler matters because dump() throws on invalid UTF-8 by default, which
        // would hide a failure report for notUtf8.
        EXPECT_FALSE(profile().saveSongData(bad)) << bad.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    EXPECT_TRUE(profile().songList().empty());
    EXPECT_TRUE(assignments.empty());
}

// A song or album the store cannot take (another writer holds it) is
// reported as not saved and leaves the profile as it was, in memory too.
TEST_F(Collections, SongsAndAlbumsTheStoreRefusesAreNotSaved) {
    ASSERT_TRUE(profile().saveSongData(song(0, "Kept")));
    const ProfileRecord before = profile().record();
    assignments.clear();
    {
        // Holds the store until the end of this block; the final save of the test relies on that
        // release.
        HeldStore other(dir_.file("stores.sqlite"));
        EXPECT_FALSE(profile().saveSongData(song(1, "New"))) << "a new song";
        // Appending and replacing are both tried, since each has to be undone differently in
        // memory. The album additionally must not leave song 0 marked as used.
        EXPECT_FALSE(profile().saveSongData(song(0, "Renamed"))) << "a stored song changed";
        EXPECT_FALSE(profile().saveAlbumData(album(0, "Greatest", 1, 800, {0})));
    }
    EXPECT_EQ(profile().record(), before);
    EXPECT_EQ(storedRecord(), before);
    EXPECT_TRUE(assignments.empty()) << "a song not saved counts for nothing";
    EXPECT_TRUE(profile().saveSongData(song(1, "New"))) << "the store free again";
}

TEST_F(Collections, AlbumsUseUpTheirSongs) {
    for (int id = 0; id < 10; ++id) ASSERT_TRUE(profile().saveSongData(song(id, "S" + std::to_string(id))));
    ASSERT_TRUE(profile().saveAlbumData(album(0, "Greatest", 1, 800, {4, 7, 9})));
    EXPECT_EQ(profile().usedSongs(), (std::vector<int>{4, 7, 9}));
    EXPECT_EQ(profile().availableAlbumIndex(), 1);
    // Deleting a song does not touch albums: 7 stays in the used list and in the album's own copy
    // of its songs.
    profile().deleteSongByID(7);
    EXPECT_EQ(profile().usedSongs(), (std::vector<int>{4, 7, 9}));
    EXPECT_EQ((*profile().getAlbumDataById(0))["songs"][1]["id"], 7);
    EXPECT_EQ(profile().getAlbumDataById(1), nullptr);

    ProfileRecord saved = storedRecord();
    EXPECT_EQ(saved.usedSongIDs, (std::vector<int>{4, 7, 9}));
    EXPECT_EQ(saved.albumList[0], album(0, "Greatest", 1, 800, {4, 7, 9})) << "stored as handed over";

    // Each bad album differs from a valid one in a single field, so a refusal can be pinned on
    // that field.
    Json badCost = album(1, "x", 1, -5);
    Json badBorder = album(1, "x", 1, 5);
    badBorder["borderIndex"] = 16;
    Json noSongs = album(1, "x", 1, 5);
    noSongs.erase("songs");
    for (const Json& bad : {badCost, badBorder, noSongs}) EXPECT_FALSE(profile().saveAlbumData(bad)) << bad.dump();
    EXPECT_EQ(profile().albumList().size(), 1u);
}

TEST_F(Collections, TutorialsOpenOncePerProfile) {
    EXPECT_TRUE(profile().isTutorialFirstTime("map"));
    // Asking is also what marks a tutorial as seen and saves it, so the same question gets a
    // different answer the second time.
    EXPECT_FALSE(profile().isTutorialFirstTime("map"));
    EXPECT_TRUE(storedRecord().tutorial["map"].get<bool>());
    EXPECT_TRUE(profile().isTutorialFirstTime("bank"));
    profile().resetData();
    EXPECT_TRUE(profile().isTutorialFirstTime("map"));
}

}  // namespace
}  // namespace zandrel
