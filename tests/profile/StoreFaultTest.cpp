// Every operation that moves money, with a store that refuses every write
// (as on a full disk): each is reported as not stored and as the store's
// fault, the profile in memory stays what the store holds, and nothing it
// would have announced is announced. Once the store takes writes again the
// same operation goes through.
#include <functional>

#include "ProfileFixture.hpp"
#include "screens/game/BackgroundReference.hpp"
#include "screens/game/GigEnd.hpp"
#include "screens/songselection/SongSelectionScreen.hpp"
#include "screens/training/TrainingScreen.hpp"

namespace zandrel {
namespace {

using Json = ProfileTest::Json;

Json song(int id) {
    Json array = Json::array();
    array.push_back({{"id", 0}, {"st", 0}});
    return {{"name", "s"}, {"id", id}, {"published", false}, {"length", 7999}, {"array", array}};
}

Json album(int day) {
    Json songs = Json::array();
    songs.push_back({{"name", "song"}, {"id", 0}});
    return {{"name", "a"},       {"id", 0},     {"coverIndex", 2}, {"borderIndex", 5}, {"titleColor", 1},
            {"shadowColor", 0}, {"day", day}, {"cost", 1000},    {"sales", 0},       {"songs", songs}};
}

// One row of the table. prepare runs while the store takes writes; apply runs twice on the same
// profile, first refused and then kept, so it must be repeatable after a failure. It answers true
// for a stored change, which is why richer results are narrowed to a bool, as with
// settle().stored.
struct Operation {
    const char* name;
    std::function<void(PlayerData&)> prepare;
    std::function<bool(PlayerData&)> apply;
};

const Operation OPERATIONS[] = {
    {"training", [](PlayerData&) {}, [](PlayerData&) { return TrainingScreen::train(1, 200); }},
    {"performanceStart", [](PlayerData&) {},
     [](PlayerData&) { return SongSelectionScreen::payForGig(-1, BackgroundReference::getCost()); }},
    {"gigEnd",
     [](PlayerData& p) {
         p.obtainItem(2, 1);
         p.equipItem(2);
         p.depositCash(1000);
         p.saveAlbumData(album(1));
         for (int d = 0; d < 6; ++d) p.incrementDay();  // the gig's day pays the album's first week
         p.checkInterest();
     },
     [](PlayerData&) { return GigEnd::settle({.score = 9000, .percentage = 95, .goodNotes = 90}).stored; }},
    {"gigLeftMidway", [](PlayerData& p) { p.setFame(2); }, [](PlayerData&) { return GigEnd::leave(); }},
    {"dayPasses", [](PlayerData& p) { p.depositCash(1000); }, [](PlayerData& p) { return p.incrementDay(); }},
    {"interestTaken",
     [](PlayerData& p) {
         // Leaves interest waiting. The refused attempt must not use it up, since the second
         // checkInterest() has to find it again.
         p.depositCash(1000);
         p.incrementDay();
     },
     [](PlayerData& p) { return p.checkInterest().has_value(); }},
    {"deposit", [](PlayerData&) {}, [](PlayerData& p) { return p.depositCash(300); }},
    {"withdrawal", [](PlayerData& p) { p.depositCash(300); }, [](PlayerData& p) { return p.withdrawCash(100); }},
    {"candyPurchase", [](PlayerData&) {}, [](PlayerData& p) { return p.buyItem(9, 2, 25); }},
    {"instrumentPurchase", [](PlayerData&) {}, [](PlayerData& p) { return p.buyInstrument(41, 300); }},
    {"loopPurchase", [](PlayerData&) {}, [](PlayerData& p) { return p.buySound(3, 150); }},
    {"albumPurchase", [](PlayerData& p) { p.saveSongData(song(0)); },
     [](PlayerData& p) { return p.buyAlbum(album(p.currentDay()), 400); }},
    {"itemSale", [](PlayerData& p) { p.obtainItem(9, 5); }, [](PlayerData& p) { return p.sellItem(9, 2, 12); }},
    {"instrumentSale", [](PlayerData& p) { p.obtainInstrument(41); },
     [](PlayerData& p) { return p.sellInstrument(41, 150); }},
    {"songSave", [](PlayerData&) {}, [](PlayerData& p) { return p.saveSongData(song(p.availableSongIndex())); }},
    {"cashSet", [](PlayerData&) {}, [](PlayerData& p) { return p.setCash(p.cash() + 10); }},
};

class StoreFault : public ProfileTest, public testing::WithParamInterface<Operation> {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        // currentArea is static and outlives a test, so it is set for each case rather than left
        // as an earlier test had it.
        BackgroundReference::currentArea = BackgroundReference::CAFE;
    }
    void TearDown() override {
        kv().refuseWrites(false);
        ProfileTest::TearDown();
    }
};

TEST_P(StoreFault, ARefusedWriteChangesNothingAndSaysSo) {
    const Operation& op = GetParam();
    PlayerData& p = profile();
    // Enough for the deposits of 1000 and prices such as 400, so that a false further down comes
    // from the store and not from missing cash.
    ASSERT_TRUE(p.setCash(5000));
    op.prepare(p);
    const ProfileRecord before = p.record();
    // Shows that prepare itself was stored. Memory and store start equal, so one snapshot serves
    // both comparisons after the refusal.
    ASSERT_EQ(storedRecord(), before);
    // Drops what prepare announced, so the check below sees only toasts from apply.
    toasts.clear();

    ASSERT_TRUE(kv().refuseWrites(true));
    EXPECT_FALSE(op.apply(p)) << "reported as not stored";
    EXPECT_TRUE(p.saveFailed()) << "and as the store's fault, not the rules'";
    EXPECT_EQ(p.record(), before) << "memory as it was";
    EXPECT_TRUE(toasts.empty()) << "nothing announced that was not kept";
    ASSERT_TRUE(kv().refuseWrites(false));
    EXPECT_EQ(storedRecord(), before) << "the store as it was";

    // The same call on the same profile: a refused attempt that left something half done, such as
    // a sold item already taken away, could fail here.
    EXPECT_TRUE(op.apply(p)) << "the store free again";
    // The flag describes the latest operation, so a success has to clear what the refusal set.
    EXPECT_FALSE(p.saveFailed());
    // Without this, an apply that changes nothing could pass the comparisons above for no reason.
    EXPECT_NE(p.record(), before);
    EXPECT_EQ(storedRecord(), p.record());
}

// Google Test needs these names unique and made of letters, digits and underscores, which binds
// the name column of the table.
INSTANTIATE_TEST_SUITE_P(Operations, StoreFault, testing::ValuesIn(OPERATIONS),
                         [](const auto& row) { return std::string(row.param.name); });

// A change the rules refuse is not blamed on the store, even right after
// one the store refused.
TEST_F(ProfileTest, ARuleRefusalIsNotASaveFailure) {
    PlayerData& p = profile();
    ASSERT_TRUE(kv().refuseWrites(true));
    EXPECT_FALSE(p.depositCash(10));
    EXPECT_TRUE(p.saveFailed());
    ASSERT_TRUE(kv().refuseWrites(false));
    // One more than the cash at hand, with writes accepted again: the rules refuse it, and the
    // flag still set from the deposit of 10 must be cleared.
    EXPECT_FALSE(p.depositCash(p.cash() + 1));
    EXPECT_FALSE(p.saveFailed());
    EXPECT_FALSE(p.buyItem(9, 0, 25));
    EXPECT_FALSE(p.saveFailed());
}

}  // namespace
}  // namespace zandrel
