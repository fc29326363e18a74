// The reply readers on their own: conversions, missing fields, wrong types.
#include <gtest/gtest.h>

#include "server/RequestHandler.hpp"
#include "server/ServerReply.hpp"

namespace zandrel {
namespace {

// Passed to every reader whose reply text is the thing under test. Cases about a request that got
// no answer pass TIMEOUT or ERROR with std::nullopt instead.
constexpr unsigned OK = RequestHandler::SUCCESS;

// The flag is compared by numeric value, whatever JSON type carries it: 1.0, "1.0" and true all
// give ONE, and -0.0 equals zero and gives ZERO. Text has to be a plain decimal number from its
// first character, so " 1" with its leading space and "0x1" fall to OTHER. "1e999" is too large
// for a double and ends there too, as do null, a list and a missing field.
TEST(ServerReply, SuccessCountsAsANumber) {
    struct Case {
        const char* text;
        ServerReply::Success expected;
    };
    using S = ServerReply::Success;
    const std::vector<Case> cases = {
        {R"({"success":1})", S::ONE},        {R"({"success":1.0})", S::ONE},     {R"({"success":"1"})", S::ONE},
        {R"({"success":true})", S::ONE},     {R"({"success":"1.0"})", S::ONE},   {R"({"success":0})", S::ZERO},
        {R"({"success":"0"})", S::ZERO},     {R"({"success":false})", S::ZERO},  {R"({"success":-0.0})", S::ZERO},
        {R"({"success":2})", S::OTHER},      {R"({"success":"yes"})", S::OTHER}, {R"({"success":" 1"})", S::OTHER},
        {R"({"success":"0x1"})", S::OTHER},  {R"({"success":""})", S::OTHER},    {R"({"success":null})", S::OTHER},
        {R"({"success":[1]})", S::OTHER},    {R"({})", S::OTHER},                {R"({"success":"1e999"})", S::OTHER},
    };
    for (const auto& c : cases) {
        auto reply = ServerReply::parse(std::string(c.text));
        // The assertion leaves the test on failure, because the next line dereferences the
        // optional.
        ASSERT_TRUE(reply) << c.text;
        EXPECT_EQ(ServerReply::success(*reply), c.expected) << c.text;
    }
}

// Valid JSON is not enough: a list, a number or a string at the top level is rejected like broken
// text. An object followed by further characters fails as well, so the parser has to consume the
// whole input.
TEST(ServerReply, OnlyAJsonObjectParses) {
    std::string error;
    for (const char* text : {"", "[]", "1", "\"x\"", "{", "{\"a\":1}}", "{\"a\":1} trailing"}) {
        // Emptied on each pass, or the message left by the previous input would satisfy the check
        // even if this one set none.
        error.clear();
        EXPECT_FALSE(ServerReply::parse(std::string(text), &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    // Absent text is accepted as an argument and yields no value, and the error pointer may be
    // left out. The empty object parses, which leaves complaints about missing fields to the
    // individual readers.
    EXPECT_FALSE(ServerReply::parse(std::nullopt));
    EXPECT_TRUE(ServerReply::parse(std::string("{}")));
}

// The account fields matter only when success reads as 1. The refused and other rows carry no data
// at all and still get their own outcomes instead of UNREADABLE. Among the rows with success 1, a
// field that is present with a wrong type spoils the reply just as a missing user name or
// assignment does.
TEST(ServerReply, LoginNeedsTheAccountFields) {
    struct Case {
        const char* name;
        std::string text;
        ReplyOutcome outcome;
    };
    // A bare member without enclosing braces, so that it can be spliced between "data":{ and the
    // closing }} both in the table and in the separate check of the values below.
    const std::string account =
        R"("account":{"user":{"username":"ann","first_name":"Ann","last_name":"Lee"},"assignment":{"count":2},"session_code":"s3"})";
    const std::vector<Case> cases = {
        {"complete", R"({"success":1,"data":{)" + account + "}}", ReplyOutcome::ACCEPTED},
        {"no data", R"({"success":1})", ReplyOutcome::UNREADABLE},
        {"no user", R"({"success":1,"data":{"account":{"assignment":{"count":1}}}})", ReplyOutcome::UNREADABLE},
        {"no user name", R"({"success":1,"data":{"account":{"user":{},"assignment":{}}}})", ReplyOutcome::UNREADABLE},
        {"user name of a wrong type",
         R"({"success":1,"data":{"account":{"user":{"username":7},"assignment":{}}}})", ReplyOutcome::UNREADABLE},
        {"no assignment", R"({"success":1,"data":{"account":{"user":{"username":"ann"}}}})", ReplyOutcome::UNREADABLE},
        {"count of a wrong type",
         R"({"success":1,"data":{"account":{"user":{"username":"ann"},"assignment":{"count":{}}}}})",
         ReplyOutcome::UNREADABLE},
        {"session code of a wrong type",
         R"({"success":1,"data":{"account":{"user":{"username":"ann"},"assignment":{},"session_code":5}}})",
         ReplyOutcome::UNREADABLE},
        {"refused", R"({"success":0,"msg":"no"})", ReplyOutcome::REFUSED},
        {"other", R"({"success":2,"msg":"maintenance"})", ReplyOutcome::OTHER},
        {"not JSON", "{oops", ReplyOutcome::UNREADABLE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServerReply::readLogin(OK, c.text).outcome, c.outcome) << c.name;

    // Success arrives as the text "1" here, which shows that the login reader uses the same
    // lenient conversion as success().
    auto r = ServerReply::readLogin(OK, R"({"success":"1","data":{)" + account + "}}");
    EXPECT_EQ(r.username, "ann");
    EXPECT_EQ(r.firstName, "Ann");
    EXPECT_EQ(r.lastName, "Lee");
    EXPECT_EQ(r.assignmentCount, 2);
    EXPECT_EQ(r.sessionCode, "s3");
    r = ServerReply::readLogin(
        OK, R"({"success":1,"data":{"account":{"user":{"username":"ann"},"assignment":{"count":"2.7"}}}})");
    EXPECT_EQ(r.outcome, ReplyOutcome::ACCEPTED);
    EXPECT_EQ(r.assignmentCount, 2) << "a count given as text is converted and truncated";
    EXPECT_EQ(r.firstName, "") << "absent names are empty";
    EXPECT_EQ(r.sessionCode, "");
    EXPECT_EQ(ServerReply::readLogin(OK, R"({"success":2,"msg":"down"})").msg, "down");
    // With no reply text the outcome is NO_ANSWER, which keeps a failed request apart from an
    // answer that came but could not be read.
    EXPECT_EQ(ServerReply::readLogin(RequestHandler::TIMEOUT, std::nullopt).outcome, ReplyOutcome::NO_ANSWER);
}

// Reading ends at the first bad entry and keeps what came before it. The third id, 7.5, is not a
// whole number, so two songs remain and the valid fourth one is never taken. The outcome stays
// ACCEPTED, and only complete tells the caller that the list was cut short. Ratings are more
// lenient than ids: 3.8 is truncated to 3.
TEST(ServerReply, SongListStopsAtAnUnreadableEntry) {
    auto r = ServerReply::readSongList(OK, R"({"success":1,"data":{"songs":[
        {"song_name":"A","username":"u","rating":3.8,"publish_date":"2024-01-02","zandrel_song_id":5},
        {"zandrel_song_id":"6","rating":"7"},
        {"song_name":"C","zandrel_song_id":7.5},
        {"song_name":"D","zandrel_song_id":8}]}})");
    EXPECT_EQ(r.outcome, ReplyOutcome::ACCEPTED);
    EXPECT_FALSE(r.complete);
    ASSERT_EQ(r.songs.size(), 2u);
    EXPECT_EQ(r.songs[0].rating, 3);
    EXPECT_EQ(r.songs[0].publishDate, "2024-01-02");
    EXPECT_EQ(r.songs[1].zandrelSongId, 6);
    EXPECT_EQ(r.songs[1].rating, 7);
    EXPECT_EQ(r.songs[1].songName, "") << "a missing text is empty";

    // Each list fails at its first entry, so no song may survive: a name that is a number, a
    // missing id, a rating that is not numeric text, an id beyond 2147483647, and an entry that is
    // not an object.
    const std::vector<std::string> broken = {
        R"({"success":1,"data":{"songs":[{"song_name":1,"zandrel_song_id":1}]}})",
        R"({"success":1,"data":{"songs":[{"song_name":"x"}]}})",
        R"({"success":1,"data":{"songs":[{"zandrel_song_id":1,"rating":"lots"}]}})",
        R"({"success":1,"data":{"songs":[{"zandrel_song_id":99999999999}]}})",
        R"({"success":1,"data":{"songs":[17]}})",
    };
    for (const auto& text : broken) {
        auto b = ServerReply::readSongList(OK, text);
        EXPECT_FALSE(b.complete) << text;
        EXPECT_TRUE(b.songs.empty()) << text;
    }
    // A missing list makes the reply unreadable, while an empty one is a valid, complete answer
    // with no songs.
    EXPECT_EQ(ServerReply::readSongList(OK, R"({"success":1,"data":{}})").outcome, ReplyOutcome::UNREADABLE);
    auto empty = ServerReply::readSongList(OK, R"({"success":1,"data":{"songs":[]}})");
    EXPECT_EQ(empty.outcome, ReplyOutcome::ACCEPTED);
    EXPECT_TRUE(empty.complete);
}

// The entries may stand directly in data or one level deeper, in a list inside the list. Both
// texts hold the same three rows and must give identical results.
TEST(ServerReply, LeaderboardTakesEitherListForm) {
    const char* nested = R"({"success":1,"data":[[{"username":"a","scores":50},{"username":"b","scores":"700"},
                                                 {"username":"c","scores":80}]]})";
    const char* flat = R"({"success":1,"data":[{"username":"a","scores":50},{"username":"b","scores":"700"},
                                              {"username":"c","scores":80}]})";
    for (const char* text : {nested, flat}) {
        auto r = ServerReply::readLeaderboard(OK, std::string(text));
        ASSERT_EQ(r.outcome, ReplyOutcome::ACCEPTED) << text;
        EXPECT_TRUE(r.complete);
        ASSERT_EQ(r.entries.size(), 3u);
        EXPECT_EQ(r.entries[1].scores, 700);
        // The score is kept both as a number and as text, and the text is filled in whether the
        // JSON held "700" or the bare number 80.
        EXPECT_EQ(r.entries[1].scoresText, "700");
        EXPECT_EQ(r.entries[2].scoresText, "80");
    }
    // The second row has no scores, so reading stops there with one entry kept, as in the song
    // list.
    auto partial = ServerReply::readLeaderboard(OK, R"({"success":1,"data":[{"username":"a","scores":1},{"username":"b"}]})");
    EXPECT_FALSE(partial.complete);
    EXPECT_EQ(partial.entries.size(), 1u);
    EXPECT_EQ(ServerReply::readLeaderboard(OK, R"({"success":1,"data":{"a":1}})").outcome, ReplyOutcome::UNREADABLE);
    EXPECT_EQ(ServerReply::readLeaderboard(OK, R"({"success":0})").outcome, ReplyOutcome::REFUSED);
}

TEST(ServerReply, OtherMethodsFields) {
    // Inside the raw string, the JSON has an escaped backslash followed by n. Decoded, that is two
    // characters, a backslash and an n, and the reader must hand them on without making a line
    // break of them. The rating stays a double here, so 3.6 is not cut to 3 as it would be in the
    // song list.
    auto info = ServerReply::readSongInfo(OK, R"({"success":1,"data":{"data_str":"W10=\\n","rating":3.6}})");
    EXPECT_EQ(info.outcome, ReplyOutcome::ACCEPTED);
    EXPECT_EQ(info.dataStr, "W10=\\n");
    EXPECT_DOUBLE_EQ(info.rating, 3.6);
    // A missing rating defaults to 0, but data_str is required and must be text.
    EXPECT_EQ(ServerReply::readSongInfo(OK, R"({"success":1,"data":{"data_str":"W10="}})").rating, 0);
    EXPECT_EQ(ServerReply::readSongInfo(OK, R"({"success":1,"data":{"data_str":[]}})").outcome, ReplyOutcome::UNREADABLE);
    EXPECT_EQ(ServerReply::readSongInfo(OK, R"({"success":1,"data":{"rating":2}})").outcome, ReplyOutcome::UNREADABLE);

    auto down = ServerReply::readDownload(
        OK, R"({"success":1,"data":{"local_data_str":"e30=","modify_date":"2024-03-05 09:07:00","username":"ann"}})");
    EXPECT_EQ(down.outcome, ReplyOutcome::ACCEPTED);
    EXPECT_EQ(down.modifyDate, "2024-03-05 09:07:00");
    // The same reply without modify_date is unreadable, so the date is a required field of a
    // download.
    EXPECT_EQ(ServerReply::readDownload(OK, R"({"success":1,"data":{"local_data_str":"e30=","username":"ann"}})").outcome,
              ReplyOutcome::UNREADABLE);

    EXPECT_EQ(ServerReply::readRegistration(OK, R"({"success":1})").outcome, ReplyOutcome::UNREADABLE);
    EXPECT_EQ(ServerReply::readRegistration(OK, R"({"success":0,"msg":"Duplicate entry."})").msg, "Duplicate entry.");
    EXPECT_EQ(ServerReply::readRegistration(RequestHandler::ERROR, std::nullopt).outcome, ReplyOutcome::NO_ANSWER);

    // The policy reply has no success flag. The reader returns an optional text, which is empty
    // when the field is not a string or the body is not JSON.
    EXPECT_EQ(ServerReply::readPolicy(OK, R"({"policy":"a+b"})"), "a+b");
    EXPECT_FALSE(ServerReply::readPolicy(OK, R"({"policy":1})"));
    EXPECT_FALSE(ServerReply::readPolicy(OK, "<html>"));

    // The count sits at the top level here, not under data. Text is converted, a missing count
    // reads as 0, and a negative one is raised to 0, so -4 gives 0. A list cannot be converted and
    // makes the whole reply unreadable.
    auto assignment = ServerReply::readAssignment(OK, R"({"success":1,"assignment_count":"3"})");
    EXPECT_EQ(assignment.outcome, ReplyOutcome::ACCEPTED);
    EXPECT_EQ(assignment.assignmentCount, 3);
    EXPECT_EQ(ServerReply::readAssignment(OK, R"({"success":1})").assignmentCount, 0);
    EXPECT_EQ(ServerReply::readAssignment(OK, R"({"success":1,"assignment_count":-4})").assignmentCount, 0);
    EXPECT_EQ(ServerReply::readAssignment(OK, R"({"success":1,"assignment_count":[]})").outcome, ReplyOutcome::UNREADABLE);
}

}  // namespace
}  // namespace zandrel
