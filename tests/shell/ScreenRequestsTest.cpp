/*
 * Checks how loosely typed screen data is turned into typed requests for the performance, cutscene
 * and mixer screens and for one-flag screens. Well-formed data must decode to the expected fields,
 * and performance and cutscene requests must also survive encoding and decoding again. Broken data
 * must raise ScreenRequestError with a message that names the request or the faulty part. The
 * cases start from a complete record and add, replace or remove single keys, so that each failure
 * has one cause.
 */
#include <gtest/gtest.h>

#include <string>

#include "screens/ScreenRequests.hpp"

using zandrel::CutsceneRequest;
using zandrel::PerformanceRequest;
using zandrel::ScreenData;
using zandrel::ScreenRequestError;
using zandrel::ScreenRequests;

namespace {

// A complete song of the player's own with no mode flag set. Its id of 7 is an ordinary key of the
// record, which network cases replace with their own id.
ScreenData ownSong() {
    return {{"name", "My song"}, {"id", 7}, {"published", false}, {"length", 12000},
            {"array", ScreenData::array({{{"id", 3}, {"st", 0}}})}};
}

// A complete franchise song: the tallimo flag marks it, and beatList and songClass take the place
// of the array and length that an own song must have.
ScreenData franchiseSong() {
    return {{"tallimo", true},
            {"name", "vtStr100"},
            {"beatList", ScreenData::array({{{"st", 500}, {"ch", 2}}})},
            {"songClass", "TallimoSong1"}};
}

// Keys in extra replace those already in the record, so adding an id of 4.5 to ownSong()
// overwrites its 7. The record is taken by value, which leaves the caller's data unchanged.
ScreenData with(ScreenData record, const ScreenData& extra) {
    for (auto it = extra.begin(); it != extra.end(); ++it) record[it.key()] = it.value();
    return record;
}

ScreenData without(ScreenData record, const char* key) {
    record.erase(key);
    return record;
}

// Each well-formed request decodes into its mode and its mode's fields, and
// encoding it gives a request that decodes the same.
TEST(ScreenRequests, PerformanceRequestsDecodeByMode) {
    // The network id 5000000000 does not fit in 32 bits, so that case also shows that the id is
    // carried in full. The case with false flags written out must decode just like one that leaves
    // them out.
    struct Case {
        const char* what;
        ScreenData data;
        PerformanceRequest::Mode mode;
        bool franchise;
        int64_t networkId;
        double rating;
        bool isVenue, modified;
    } cases[] = {
        {"gig, own song", with(ownSong(), {{"isGame", true}}), PerformanceRequest::Mode::Gig, false, 0, 0, false, false},
        {"gig, franchise song", with(franchiseSong(), {{"isGame", true}}), PerformanceRequest::Mode::Gig, true, 0, 0,
         false, false},
        {"network song", with(franchiseSong(), {{"isNetwork", true}, {"id", 5000000000LL}, {"rating", 3.5}}),
         PerformanceRequest::Mode::Network, true, 5000000000LL, 3.5, false, false},
        {"practice in venue mode", with(ownSong(), {{"fromSelection", true}, {"isVenue", true}}),
         PerformanceRequest::Mode::Practice, false, 0, 0, true, false},
        {"practice, false flags written out",
         with(ownSong(), {{"isGame", false}, {"isNetwork", false}, {"fromSelection", true}, {"isVenue", false}}),
         PerformanceRequest::Mode::Practice, false, 0, 0, false, false},
        {"mixer preview", with(ownSong(), {{"modified", true}}), PerformanceRequest::Mode::MixerPreview, false, 0, 0,
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PerformanceRequest r = ScreenRequests::performance(c.data);
        EXPECT_EQ(r.mode, c.mode);
        EXPECT_EQ(r.franchise, c.franchise);
        EXPECT_EQ(r.name, c.data["name"].get<std::string>());
        // The record's own id must not leak into networkId outside network mode: the own-song gig
        // carries id 7 and still expects 0.
        EXPECT_EQ(r.networkId, c.networkId);
        EXPECT_EQ(r.rating, c.rating);
        EXPECT_EQ(r.isVenue, c.isVenue);
        EXPECT_EQ(r.modified, c.modified);
        EXPECT_EQ(r.song["name"], c.data["name"]);

        // The second decoding is compared with the first result rather than with the table, so a
        // field that encode drops or changes shows up here, including in the whole song record.
        const PerformanceRequest again = ScreenRequests::performance(ScreenRequests::encode(r));
        EXPECT_EQ(again.mode, r.mode);
        EXPECT_EQ(again.networkId, r.networkId);
        EXPECT_EQ(again.rating, r.rating);
        EXPECT_EQ(again.isVenue, r.isVenue);
        EXPECT_EQ(again.modified, r.modified);
        EXPECT_EQ(again.song, r.song);
    }
}

// A request that lacks a field, holds a wrong one, or sets two modes is
// refused with a message naming the field.
TEST(ScreenRequests, BrokenPerformanceRequestsAreRefusedNamingTheField) {
    // Each record is complete except for the fault it tests. The two-mode case, for example,
    // includes a valid isVenue, so that the conflict between isGame and fromSelection is the only
    // thing to refuse. A record with no mode flag at all is taken as a mixer preview, which is why
    // plain ownSong() is refused for its missing 'modified'. A flag of 1 is refused and not read
    // as true.
    struct Case {
        const char* what;
        ScreenData data;
        const char* named;
    } cases[] = {
        {"not a record", true, "not a record"},
        {"no name", without(with(ownSong(), {{"isGame", true}}), "name"), "'name'"},
        {"own song without its loops", without(with(ownSong(), {{"isGame", true}}), "array"), "'array'"},
        {"own song without its length", without(with(ownSong(), {{"isGame", true}}), "length"), "'length'"},
        {"franchise song without its chart", without(with(franchiseSong(), {{"isGame", true}}), "beatList"),
         "'beatList'"},
        {"franchise song without its track", without(with(franchiseSong(), {{"isGame", true}}), "songClass"),
         "'songClass'"},
        {"network song without a rating", with(franchiseSong(), {{"isNetwork", true}, {"id", 4}}), "'rating'"},
        {"network song without an id", with(franchiseSong(), {{"isNetwork", true}, {"rating", 2}}), "'id'"},
        {"network id not whole", with(ownSong(), {{"isNetwork", true}, {"id", 4.5}, {"rating", 2}}), "'id'"},
        {"practice without its mode to return to", with(ownSong(), {{"fromSelection", true}}), "'isVenue'"},
        {"isVenue not a Boolean", with(ownSong(), {{"fromSelection", true}, {"isVenue", "yes"}}), "'isVenue'"},
        {"mixer preview without modified", ownSong(), "'modified'"},
        {"a flag that is not a Boolean", with(ownSong(), {{"isGame", 1}}), "'isGame'"},
        {"two modes", with(ownSong(), {{"isGame", true}, {"fromSelection", true}, {"isVenue", true}}),
         "more than one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reaching the line after the call means that the data was accepted, which is recorded as
        // a failure without ending the loop, so the remaining cases still run. An exception of
        // another type is not caught here and fails the test.
        try {
            ScreenRequests::performance(c.data);
            ADD_FAILURE() << "accepted";
        } catch (const ScreenRequestError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("performance request"), std::string::npos) << message;
            // The quotes in the expected text make sure that the message names the key itself and
            // does not merely contain the word.
            EXPECT_NE(message.find(c.named), std::string::npos) << message;
        }
    }
}

TEST(ScreenRequests, CutsceneDataDecodesAndRefusesWhatIsMissing) {
    const CutsceneRequest sent{"TrainingKeshCutscene", 4, "vtStr060", 4};
    const CutsceneRequest got = ScreenRequests::cutscene(ScreenRequests::encode(sent));
    EXPECT_EQ(got.sceneClass, sent.sceneClass);
    EXPECT_EQ(got.level, 4);
    EXPECT_EQ(got.member, "vtStr060");
    EXPECT_EQ(got.instrument, 4);

    // The encoded form of a valid request is the starting point for the broken ones, so the key
    // names used below must match those that encode writes.
    const ScreenData whole = ScreenRequests::encode(sent);
    struct Case {
        const char* what;
        ScreenData data;
        const char* named;
    } cases[] = {
        {"no clip", without(whole, "sceneClass"), "'sceneClass'"},
        {"no level", without(whole, "level"), "'level'"},
        {"level out of range", with(whole, {{"level", 11}}), "'level'"},
        {"no member", without(whole, "member"), "'member'"},
        {"instrument out of range", with(whole, {{"instrument", 6}}), "'instrument'"},
        {"nothing", nullptr, "not a record"},
    };
    // The range cases replace a valid 4 with 11 for the level and 6 for the instrument, so a value
    // of the right type can still be refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            ScreenRequests::cutscene(c.data);
            ADD_FAILURE() << "accepted";
        } catch (const ScreenRequestError& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
    }
}

// Null counts as false, so a screen opened without data gets the flag's default. The second
// argument is the name that appears in the error message.
TEST(ScreenRequests, AOneFlagRequestIsTrueFalseOrNothing) {
    EXPECT_TRUE(ScreenRequests::flag(true, "map"));
    EXPECT_FALSE(ScreenRequests::flag(false, "map"));
    EXPECT_FALSE(ScreenRequests::flag(nullptr, "map"));
    // No conversion to Boolean takes place: the number 1, the text "true" and an empty object are
    // all refused.
    for (const ScreenData& bad : {ScreenData(1), ScreenData("true"), ScreenData::object()}) {
        try {
            ScreenRequests::flag(bad, "map");
            ADD_FAILURE() << bad.dump() << " accepted";
        } catch (const ScreenRequestError& e) {
            EXPECT_NE(std::string(e.what()).find("map request"), std::string::npos) << e.what();
        }
    }
}

// The mixer's data: nothing is a new song; a stored record is edited as it
// is; a practice run's record comes back with its unsaved state, without the
// mode part, keeping keys the mixer does not know.
TEST(ScreenRequests, MixerDataIsANewSongOrARecordWithItsUnsavedState) {
    struct Case {
        const char* what;
        ScreenData data;
        bool newSong, modified;
    };
    // A missing 'modified' and one that is false both decode to false. Only the value true marks
    // unsaved changes.
    const Case cases[] = {
        {"nothing", nullptr, true, false},
        {"a stored record", ownSong(), false, false},
        {"back from practice", with(ownSong(), {{"modified", true}}), false, true},
        {"back from practice, saved", with(ownSong(), {{"modified", false}, {"extra", 1}}), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const zandrel::MixerRequest r = ScreenRequests::mixer(c.data);
        EXPECT_EQ(r.newSong, c.newSong);
        EXPECT_EQ(r.modified, c.modified);
        // A new song has no stored record to compare with, so the checks on the song are skipped.
        if (c.newSong) continue;
        EXPECT_FALSE(r.song.contains("modified"));
        // Removing the extra key must leave exactly the original record, which shows that only
        // 'modified' was taken out. For cases without that key, the removal changes nothing.
        EXPECT_EQ(without(r.song, "extra"), ownSong());
        EXPECT_EQ(r.song.contains("extra"), c.data.contains("extra"));
    }
    // Unlike null, the value true and an empty array do not stand for a new song. A 'modified'
    // that is text is refused even though the rest of the record is valid.
    for (const ScreenData& bad : {ScreenData(true), ScreenData::array(), with(ownSong(), {{"modified", "yes"}})}) {
        try {
            ScreenRequests::mixer(bad);
            ADD_FAILURE() << bad.dump() << " accepted";
        } catch (const ScreenRequestError& e) {
            EXPECT_NE(std::string(e.what()).find("mixer request"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
