/*
 * Drives the shared PlayerData object through its public calls and checks that the record in
 * memory, the text in the account's store and the exported forms agree. The server form is Base64
 * over JSON text, and the local form, which is also what the store holds, is the same JSON after
 * LZW. Tests move between accounts with init(), which loads the named store or starts a new
 * profile, so "lee" often serves as a clean place to read into. Some tests write straight into the
 * store or its database file, to set up states the game itself would not save. The import tests
 * compare both memory and store with a copy taken beforehand, since a refused text must alter
 * neither.
 */
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "HeavyProfile.hpp"
#include "ProfileFixture.hpp"
#include "player/UserRecords.hpp"
#include "runtime/crypto/Base64.hpp"
#include "server/LZW.hpp"

namespace zandrel {
namespace {

using Record = ProfileTest;

std::string serverForm(const ProfileTest::Json& record) { return rt::Base64::encode(record.dump()); }
// The byte form holds two bytes for each LZW code, low byte first: the bytes 00 01 stand for code
// 256. An odd byte count therefore cannot be a whole local form, which the tests of damaged texts
// rely on.
std::string localForm(const std::string& text) { return LZW::toBytes(LZW::compress(text)); }

TEST_F(Record, NewProfileHoldsExactlyTheStartingValues) {
    Json expected = Json::parse(R"({
        "cash": 500, "deposit": 0, "interest": 0,
        "instrumentLevels": [1, 1, 1, 1, 1, 1],
        "instrumentList": [0, 10, 20, 30, 40, 50],
        "equippedInstruments": [0, 10, 20, 30, 40, 50],
        "soundList": [0, 1, 2, 13, 14, 15, 24, 25, 26, 35, 36, 37, 68, 69, 70, 77, 78, 79],
        "songList": [], "availableSongIndex": 0, "albumList": [], "usedSongIDs": [],
        "availableAlbumIndex": 0, "achievementList": [], "unpublishedAchievements": [],
        "itemList": [], "equippedItems": [-1, -1, -1], "tutorial": {}, "fame": 0.0, "currentDay": 1})");
    std::string text = rt::Base64::decode(profile().exportToString(false));
    EXPECT_EQ(Json::parse(text), expected);
    // The starting record has no string with a blank in it, so any space or newline found here
    // could only come from the JSON layout.
    EXPECT_EQ(text.find_first_of(" \n"), std::string::npos) << "compact JSON";
    EXPECT_EQ(profile().name(), std::optional<std::string>("kim"));
    EXPECT_EQ(stored("kim"), profile().exportToString()) << "saved at once, the same text as the local export";
}

TEST_F(Record, ServerFormBreaksLinesAfter76Characters) {
    // A starting profile would give few lines; the heavy one gives the loop many breaks to
    // measure.
    buildHeavyProfile(profile());
    std::string form = profile().exportToString(false);
    size_t start = 0;
    for (size_t nl = form.find('\n'); nl != std::string::npos; nl = form.find('\n', start)) {
        // The newline itself is not counted. With 200 characters of Base64 the breaks sit at
        // offsets 76 and 153: 76 - 0 and 153 - 77 both give 76, and 48 characters remain after the
        // last break.
        ASSERT_EQ(nl - start, 76u);
        start = nl + 1;
    }
    // The last line may be shorter. This also catches a form with no breaks at all, because start
    // is then still 0 and the whole text must fit in 76.
    EXPECT_LE(form.size() - start, 76u);
}

TEST_F(Record, EveryChangeIsWrittenThrough) {
    // The entries run in this order on one profile, and later ones build on earlier ones.
    // Instrument 21 is obtained, then put in slot 2 in place of 20, and only then is 20 removed;
    // item 6 is obtained twice so that one is left after removeItem; song 0 is saved, published,
    // placed on an album and then deleted. resetData comes last because it discards that state.
    const std::vector<std::pair<const char*, std::function<void(PlayerData&)>>> changes = {
        {"setCash", [](PlayerData& p) { p.setCash(777); }},
        {"setFame", [](PlayerData& p) { p.setFame(1.5); }},
        {"depositCash", [](PlayerData& p) { p.depositCash(77); }},
        {"withdrawCash", [](PlayerData& p) { p.withdrawCash(7); }},
        {"incrementDay", [](PlayerData& p) { p.incrementDay(); }},
        {"checkInterest", [](PlayerData& p) { p.checkInterest(); }},
        {"levelUpInstrument", [](PlayerData& p) { p.levelUpInstrument(2); }},
        {"obtainInstrument", [](PlayerData& p) { p.obtainInstrument(21); }},
        {"changeEquippedInstrument", [](PlayerData& p) { p.changeEquippedInstrument(2, 21); }},
        {"removeInstrument", [](PlayerData& p) { p.removeInstrument(20); }},
        {"obtainSound", [](PlayerData& p) { p.obtainSound(40); }},
        {"obtainItem", [](PlayerData& p) { p.obtainItem(6, 2); }},
        {"equipItem", [](PlayerData& p) { p.equipItem(6); }},
        {"removeItem", [](PlayerData& p) { p.removeItem(6, 1); }},
        {"unequipItem", [](PlayerData& p) { p.unequipItem(6); }},
        {"obtainAchievement", [](PlayerData& p) { p.obtainAchievement(5); }},
        {"addUnpublishedAchievement", [](PlayerData& p) { p.addUnpublishedAchievement(5); }},
        {"removeUnpublishedAchievement", [](PlayerData& p) { p.removeUnpublishedAchievement(5); }},
        {"saveSongData", [](PlayerData& p) { p.saveSongData(ProfileTest::song(0, "One")); }},
        {"setSongToPublished", [](PlayerData& p) { p.setSongToPublished(0); }},
        {"saveAlbumData", [](PlayerData& p) { p.saveAlbumData(ProfileTest::album(0, "LP", 1, 10, {0})); }},
        {"deleteSongByID", [](PlayerData& p) { p.deleteSongByID(0); }},
        {"isTutorialFirstTime", [](PlayerData& p) { p.isTutorialFirstTime("hq"); }},
        {"resetData", [](PlayerData& p) { p.resetData(); }},
    };
    for (const auto& [label, change] : changes) {
        SCOPED_TRACE(label);
        // Plants a text that is no valid local form behind the profile's back. A call that fails
        // to save leaves it there, so the comparison below cannot succeed. Without it, a call that
        // happens to change nothing would pass merely because the previous entry had saved the
        // same record.
        ASSERT_TRUE(kv().set("kim", PlayerData::INFO_STRING, "marker"));
        change(profile());
        EXPECT_EQ(storedRecord(), profile().record());
    }
}

TEST_F(Record, ReadingFillsOnlyTheOptionalKeys) {
    Json record = recordJson();
    for (const char* key : {"itemList", "equippedItems", "usedSongIDs", "unpublishedAchievements"}) record.erase(key);
    // Three of the optional keys are now absent and this one is present as null, so both ways of
    // lacking a value are read.
    record["usedSongIDs"] = nullptr;
    record["cash"] = 1234;
    ASSERT_TRUE(kv().set("lee", PlayerData::INFO_STRING, localForm(record.dump())));
    profile().init("lee");
    EXPECT_EQ(profile().cash(), 1234);
    EXPECT_TRUE(profile().obtainedItems().empty());
    EXPECT_TRUE(profile().usedSongs().empty());
    EXPECT_TRUE(profile().unpublishedAchievements().empty());
    for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(profile().getEquippedItem(slot), -1);
    // An aside copy would mean the record had been refused and replaced by a new profile, whose
    // empty lists and -1 slots look just like the filled-in defaults. The cash of 1234, not the
    // starting 500, rules that out too.
    EXPECT_FALSE(kv().has("lee", PlayerData::UNREADABLE_INFO_STRING));
}

// Records that cannot be read, also those with impossible values: each is
// kept aside, a new profile begins, and the player is told once (one line on
// standard error naming the store and the key, one toast).
TEST_F(Record, AnUnreadableStoreIsKeptAsideBeforeANewProfileReplacesIt) {
    Json noTutorial = recordJson();
    noTutorial["cash"] = 999;
    noTutorial.erase("tutorial");
    // Starts from a fresh valid record at each call, so every text it makes carries exactly one
    // impossible value.
    const auto with = [](const char* key, Json value) {
        Json record = recordJson();
        record[key] = std::move(value);
        return localForm(record.dump());
    };
    // The texts fail at different stages: a missing required key, bytes that are not LZW codes,
    // JSON that stops early, JSON that is not an object, and finally well-formed records with
    // values out of range or unknown ids. They must differ from one another, since the text found
    // under each aside key is compared with its own entry.
    const std::string unreadable[] = {localForm(noTutorial.dump()),
                                      "plain text, not compressed",
                                      std::string("\x01", 1),
                                      localForm("{\"cash\":"),
                                      localForm("[1,2,3]"),
                                      with("cash", -5),
                                      with("deposit", 1e300),
                                      with("instrumentList", Json::array({0, 10, 20, 30, 40, 50, 9999})),
                                      with("soundList", Json::array({0, 1, 2, 424242}))};
    // The store of "lee" is not emptied between rounds, so the aside copies pile up and each new
    // one has to find a free key.
    for (size_t i = 0; i < std::size(unreadable); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(kv().set("lee", PlayerData::INFO_STRING, unreadable[i]));
        toasts.clear();
        testing::internal::CaptureStderr();
        profile().init("lee");
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(profile().record(), ProfileRecord{}) << "a new profile";
        EXPECT_EQ(storedRecord("lee"), ProfileRecord{}) << "saved at once";
        std::string key = PlayerData::UNREADABLE_INFO_STRING;
        // The first copy takes the plain key and later ones are numbered from 2: i = 1 gives the
        // suffix ".2" and i = 8 gives ".9".
        if (i > 0) key += "." + std::to_string(i + 1);
        EXPECT_EQ(kv().get("lee", key), unreadable[i]) << "the old text is kept, byte for byte";
        EXPECT_EQ(toasts, std::vector<DisplayableText>{PlayerData::LOC_PROFILE_KEPT_ASIDE});
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("store lee "), std::string::npos) << err;
        EXPECT_NE(err.find("kept as " + key + ","), std::string::npos) << err;

        // The first init has already put a readable new record in place of the bad text, so
        // loading the account again has nothing to report.
        toasts.clear();
        testing::internal::CaptureStderr();
        profile().init("lee");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "told once";
        EXPECT_TRUE(toasts.empty());
    }
    // Nine kept texts and the current profile make ten keys; a smaller number would mean that one
    // copy had replaced another.
    EXPECT_EQ(kv().keys("lee").size(), std::size(unreadable) + 1);
}

// A record that cannot be read nor kept aside (another program holds the
// write lock): nothing is written over it, and the player is told so.
TEST_F(Record, AnUnreadableRecordThatCannotBeKeptAsideIsAnnounced) {
    ASSERT_TRUE(kv().set("lee", PlayerData::INFO_STRING, "plain text, not compressed"));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dir_.file("stores.sqlite").c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without changing anything. The profile
    // can still read the bad text, but its attempt to store the aside copy fails.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    toasts.clear();
    testing::internal::CaptureStderr();
    profile().init("lee");
    std::string err = testing::internal::GetCapturedStderr();
    // The lock is released before the checks, so from here on nothing outside the profile prevents
    // a write to the store.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(toasts, std::vector<DisplayableText>{PlayerData::LOC_PROFILE_NOT_SAVED});
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("store lee "), std::string::npos) << err;
    EXPECT_EQ(kv().get("lee", PlayerData::INFO_STRING), "plain text, not compressed");
    EXPECT_FALSE(kv().has("lee", PlayerData::UNREADABLE_INFO_STRING));
    // The database accepts writes again by now, so if the old text survives this change, it is the
    // profile that holds back and not the lock.
    profile().setCash(900);
    EXPECT_EQ(kv().get("lee", PlayerData::INFO_STRING), "plain text, not compressed") << "never written over";
}

// A stores database that cannot be read is set aside at its opening: the
// account plays on a fresh store that saves, the old file is kept untouched.
TEST_F(Record, ADatabaseThatCannotBeReadIsKeptAsideAndPlayIsSaved) {
    std::string file = dir_.file("stores.sqlite");
    // Drops the open store first, so that the next use has to open the file again and meets the
    // damaged content. The inner block then closes the stream, which puts the bytes on disk before
    // init() reads them.
    rt::KeyValueStore::resetInstance();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << std::string(8192, 'x');
    }
    testing::internal::CaptureStderr();
    profile().init("kim");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(profile().record(), ProfileRecord{});
    EXPECT_TRUE(profile().setCash(900));
    EXPECT_EQ(storedRecord().cash, 900) << "play is saved";
    // Describes the file that was moved away, including its new path, which must also appear in
    // the message on standard error so that the player can find it.
    auto aside = rt::KeyValueStore::takeSetAside();
    ASSERT_TRUE(aside);
    EXPECT_NE(err.find(aside->keptAs), std::string::npos) << err;
    std::ifstream in(aside->keptAs, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, std::string(8192, 'x'));
    // The accounts' own records start afresh as well: the password check fails and no last user is
    // known, rather than either call breaking on the lost database.
    EXPECT_FALSE(UserRecords::checkUserPassword("kim", "pw"));
    EXPECT_FALSE(UserRecords::getLastUser());
}

TEST_F(Record, HeavyProfileSurvivesRestartExportAndImport) {
    buildHeavyProfile(profile());
    const ProfileRecord built = profile().record();
    // Guards the test itself: with a smaller profile the round trips below would prove much less.
    ASSERT_EQ(built.songList.size(), 100u);
    ASSERT_EQ(built.albumList.size(), 20u);
    ASSERT_EQ(built.itemList.size(), 16u);

    std::string text = built.toText();
    // The loop variable is unsigned on purpose. Where plain char is signed, a byte such as 0xE9
    // would be negative and pass as less than 0x80. Characters outside ASCII must have been
    // escaped by toText().
    for (unsigned char c : text) ASSERT_LT(c, 0x80) << "the record text is ASCII";

    // A restart: the database closed and opened again.
    rt::KeyValueStore::resetInstance();
    // Loading another account in between removes the built record from memory, so what init("kim")
    // shows afterwards must have come from the reopened database.
    profile().init("lee");
    profile().init("kim");
    EXPECT_EQ(profile().record(), built);

    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed);
        std::string form = profile().exportToString(compressed);
        profile().init("lee");
        ASSERT_TRUE(profile().importFromString(form, compressed));
        EXPECT_EQ(profile().record(), built);
        EXPECT_EQ(storedRecord("lee"), built);
        // Returns to the account that was built, so the next round exports from the original and
        // not from the imported copy.
        profile().init("kim");
    }
    for (int s = 0; s < 100; ++s) {
        // Compares with the title table itself, because a title damaged while the profile was
        // being built would be equally wrong on both sides of the record comparisons above. Song
        // 10, for instance, has title 10 % 9 = 1 followed by " 10".
        ASSERT_EQ(profile().songList()[s]["name"], std::string(HEAVY_TITLES[s % 9]) + " " + std::to_string(s));
    }
    EXPECT_EQ(profile().albumList()[4]["name"], std::string(HEAVY_TITLES[7]) + " Vol. 4");
}

TEST_F(Record, ServerFormReadsBackslashNAndIgnoresWhatFollowsThePad) {
    profile().setCash(4242);
    std::string form = profile().exportToString(false);
    // The second half of the test appends text after the pad. Without a pad that tail would be a
    // continuation of the data, as it begins with letters of the Base64 alphabet.
    ASSERT_NE(form.find('='), std::string::npos) << "the fixture must end with a pad";
    std::string escaped;
    // Turns each line break into the two characters backslash and n, the way a break looks when it
    // has been escaped inside another text.
    for (char c : form) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);

    profile().init("lee");
    ASSERT_TRUE(profile().importFromString(escaped, false));
    EXPECT_EQ(profile().cash(), 4242);

    // Puts the cash back to its starting value, so that 4242 can only come from the second import.
    profile().resetData();
    ASSERT_TRUE(profile().importFromString(form + "QUJD\r\n !!", false));
    EXPECT_EQ(profile().cash(), 4242);
}

TEST_F(Record, TextsWrittenWithOneBytePerCharacterStayReadable) {
    // An earlier writer put "Café" as the byte 0xE9, not as UTF-8.
    Json record = recordJson();
    // The title goes in as plain ASCII and is swapped after dump(), because dump() throws on a
    // string that is not valid UTF-8. The 10 below is the length of this placeholder.
    record["songList"] = Json::array({song(0, "CAFE_TITLE")});
    std::string text = record.dump();
    text.replace(text.find("CAFE_TITLE"), 10, "Caf\xE9");
    profile().init("lee");
    ASSERT_TRUE(profile().importFromString(rt::Base64::encode(text), false));
    // The lone byte E9 is read as the character U+00E9, which UTF-8 writes as C3 A9. Import and
    // loading from the store are both checked, since each has its own way in.
    EXPECT_EQ(profile().songList()[0]["name"], "Caf\xC3\xA9");
    ASSERT_TRUE(kv().set("ann", PlayerData::INFO_STRING, localForm(text)));
    profile().init("ann");
    EXPECT_EQ(profile().songList()[0]["name"], "Caf\xC3\xA9");
}

TEST_F(Record, TheServerClientReadsTheProfile) {
    // The view is fetched before any of the changes below and is not fetched again, so it has to
    // show the profile as it is at the time of each question.
    const ServerProfile& view = profile().serverProfile();
    ASSERT_TRUE(profile().saveSongData(song(0, "Published one", {{3, 500}})));
    for (int i = 0; i < 4; ++i) profile().levelUpInstrument(i);
    profile().setFame(2.75);
    profile().depositCash(120);
    EXPECT_EQ(view.name(), "kim");
    EXPECT_EQ(view.serverForm(), profile().exportToString(false));
    auto published = view.song(0);
    ASSERT_TRUE(published);
    EXPECT_EQ(published->name, "Published one");
    EXPECT_EQ(published->id, 0);
    EXPECT_EQ(published->array, (Json::array({{{"id", 3}, {"st", 500}}})));
    EXPECT_FALSE(view.song(1));
    ServerProfile::Summary summary = view.summary();
    // 500 - 120 = 380: the deposit moves cash into savings, and raising the four instrument levels
    // has cost nothing.
    EXPECT_EQ(summary.cash, 380);
    EXPECT_EQ(summary.savings, 120);
    EXPECT_EQ(summary.fame, 2.75);
    // The levels add up to 10, and 10 / 6 is about 1.67, so the band level must not be rounded up
    // to 2.
    EXPECT_EQ(summary.bandLevel, 1) << "levels 2, 2, 2, 2, 1, 1";
}

// One way to spoil a valid record. The label becomes the last part of the test's name, so it has
// to be unique and made of letters and digits.
struct Hostile {
    const char* label;
    std::function<void(ProfileTest::Json&)> mutate;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of Hostile. Without
// it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const Hostile& h, std::ostream* os) { *os << h.label; }

class HostileImport : public ProfileTest, public testing::WithParamInterface<Hostile> {};

// A valid record with something of everything, then one fault.
TEST_P(HostileImport, ChangesNothingAndFails) {
    // The faults below index into what is built here: the song needs its second loop, and the
    // album and item lists their first entry. Item 12 is also the only one owned, which is what
    // makes item 3 in a slot a fault.
    profile().saveSongData(song(0, "Mine", {{3, 0}, {40, 2000}}));
    profile().saveAlbumData(album(0, "LP", 1, 100, {0}));
    profile().obtainItem(12, 2);
    profile().equipItem(12);
    profile().obtainAchievement(4);
    profile().isTutorialFirstTime("map");
    Json record = recordJson();
    // Both forms of the untouched record must be accepted first; otherwise a refusal later might
    // have nothing to do with the fault.
    ASSERT_TRUE(profile().importFromString(serverForm(record), false)) << "the record before the fault is readable";
    ASSERT_TRUE(profile().importFromString(localForm(record.dump()), true));
    GetParam().mutate(record);

    // Taken after the two accepted imports, because those write to the profile and the store
    // themselves. The mutation touches only the separate JSON copy.
    const ProfileRecord before = profile().record();
    const auto storedBefore = stored("kim");
    EXPECT_FALSE(profile().importFromString(serverForm(record), false));
    EXPECT_FALSE(profile().importFromString(localForm(record.dump()), true));
    EXPECT_EQ(profile().record(), before);
    EXPECT_EQ(stored("kim"), storedBefore);
}

// The body sees the record as r. Braces do not shield commas from the preprocessor, so a body such
// as an assignment of {-1, 12} needs parentheses of its own or it would be split into extra macro
// arguments.
#define CASE(label, body) Hostile{label, [](ProfileTest::Json& r) { body; }}

// Many cases sit right at a limit: 2147483648 is one more than a signed 32-bit integer can hold,
// levels 0 and 11 are refused, and so is a fame of 5.0001. Others keep every value plausible alone
// but break a link between fields, such as instrument 20 equipped in the place of 10. GoogleTest
// runs each case with a fixture of its own, so no fault carries over to the next.
INSTANTIATE_TEST_SUITE_P(
    Record, HostileImport,
    testing::Values(
        CASE("cashAsText", r["cash"] = "500"), CASE("cashNegative", r["cash"] = -1),
        CASE("cashPast32Bits", r["cash"] = 2147483648LL), CASE("cashFraction", r["cash"] = 10.5),
        CASE("depositNull", r["deposit"] = nullptr), CASE("interestBool", r["interest"] = true),
        CASE("levelsShort", r["instrumentLevels"].erase(5)), CASE("levelsLong", r["instrumentLevels"].push_back(1)),
        CASE("levelZero", r["instrumentLevels"][0] = 0), CASE("levelEleven", r["instrumentLevels"][2] = 11),
        CASE("levelsText", r["instrumentLevels"] = "111111"),
        CASE("unknownInstrument", r["instrumentList"].push_back(60)),
        CASE("equippedShort", r["equippedInstruments"].erase(0)),
        CASE("equippedWrongType", r["equippedInstruments"][1] = 20),
        CASE("unknownSound", r["soundList"].push_back(94)), CASE("soundAsText", r["soundList"][0] = "0"),
        CASE("songListObject", r["songList"] = ProfileTest::Json::object()),
        CASE("songUnknownLoop", r["songList"][0]["array"][1]["id"] = 500),
        CASE("songNameNumber", r["songList"][0]["name"] = 5),
        CASE("songNoArray", r["songList"][0].erase("array")),
        CASE("songStartNegative", r["songList"][0]["array"][0]["st"] = -1),
        CASE("albumCostText", r["albumList"][0]["cost"] = "100"),
        CASE("albumSalesNegative", r["albumList"][0]["sales"] = -100),
        CASE("albumSongsMissing", r["albumList"][0].erase("songs")),
        CASE("usedSongText", r["usedSongIDs"] = "0"),
        CASE("unknownAchievement", r["achievementList"].push_back(16)),
        CASE("unpublishedUnknown", r["unpublishedAchievements"] = {0}),
        CASE("unknownItem", r["itemList"].push_back({{"id", 16}, {"n", 1}})),
        CASE("itemCountZero", r["itemList"][0]["n"] = 0),
        CASE("itemNotRecord", r["itemList"][0] = 12),
        CASE("slotsShort", (r["equippedItems"] = {-1, 12})),
        CASE("slotWrongCategory", (r["equippedItems"] = {12, -1, -1})),
        CASE("slotNotOwned", (r["equippedItems"] = {3, -1, -1})),
        CASE("tutorialMissing", r.erase("tutorial")), CASE("tutorialList", r["tutorial"] = {"map"}),
        CASE("tutorialValueText", r["tutorial"]["hq"] = "yes"),
        CASE("fameAbove5", r["fame"] = 5.0001), CASE("fameNegative", r["fame"] = -1),
        CASE("fameText", r["fame"] = "3"), CASE("dayZero", r["currentDay"] = 0),
        CASE("songIndexNegative", r["availableSongIndex"] = -1),
        CASE("notAnObject", r = ProfileTest::Json::array({r})), CASE("empty", r = ProfileTest::Json::object())),
    [](const auto& p) { return std::string(p.param.label); });

#undef CASE

TEST_F(Record, BrokenTextsFailToImport) {
    profile().setCash(321);
    const ProfileRecord before = profile().record();
    const auto storedBefore = stored("kim");
    std::string form = profile().exportToString(false);
    // With the line breaks gone, positions count Base64 characters only, and the cuts below fall
    // where intended in relation to the groups of four.
    std::string compact;
    for (char c : form) {
        if (c != '\n') compact += c;
    }
    std::string local = profile().exportToString(true);
    // Dividing by 8 and multiplying by 4 gives about half the text, rounded down to whole groups:
    // 644 characters give 320, and adding 2 ends inside a group. The two-byte text is built with
    // an explicit length, because its first byte is zero and would otherwise end the string at
    // once.
    const std::pair<std::string, bool> texts[] = {
        {compact.substr(0, compact.size() / 8 * 4 + 2), false},  // ends inside a group
        {compact.substr(0, compact.size() / 8 * 4), false},      // whole groups, half a record
        {rt::Base64::encode("hello, not JSON"), false},
        {rt::Base64::encode("{\"cash\": 5}"), false},
        {"", false},
        {"%%%%", false},
        {local.substr(0, local.size() - 1), true},            // an odd number of bytes
        {std::string("\x00\x01", 2), true},                   // a first code above 255
        {local.substr(0, local.size() / 2), true},            // half the codes
        {"", true},
    };
    for (const auto& [text, compressed] : texts) {
        SCOPED_TRACE(testing::Message() << compressed << " " << text.size());
        EXPECT_FALSE(profile().importFromString(text, compressed));
        // The copy from before the loop serves for every text, so a partial change left by any one
        // of them would show up here.
        EXPECT_EQ(profile().record(), before);
        EXPECT_EQ(stored("kim"), storedBefore);
    }
    // A failed import leaves nothing behind for the next one.
    EXPECT_TRUE(profile().importFromString(form, false));
    EXPECT_EQ(profile().cash(), 321);
}

}  // namespace
}  // namespace zandrel
