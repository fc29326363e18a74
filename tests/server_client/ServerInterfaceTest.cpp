// Every server method through the real path against the loopback server, and
// the exact requests the client writes.
#include <gtest/gtest.h>

#include <regex>

#include "Crypt.hpp"
#include "TestSupport.hpp"
#include "runtime/crypto/Base64.hpp"

namespace zandrel::testing {
namespace {

using nlohmann::json;

// Gives the first value under the key. The marker for an absent key keeps a field that was not
// sent apart from one sent with an empty value.
std::string formValue(const std::vector<std::pair<std::string, std::string>>& form, const std::string& key) {
    for (const auto& [k, v] : form)
        if (k == key) return v;
    return "<absent>";
}

// A server that records what it is sent.
class Requests : public ::testing::Test {
protected:
    // Comes first because the client's base address below needs its port. The handler and the
    // profile in turn come before the client, which is built on them.
    CannedTlsServer canned{TestPki::get().server};
    rt::ManualClock clock;
    rt::HttpClient http{rt::HttpClientOptions{TestPki::get().caFile}};
    RequestHandler handler{http, clock};
    FakeProfile profile;
    ServerInterface client{handler,
                           {"https://127.0.0.1:" + std::to_string(canned.port()) + "/", TEST_SALT, TEST_SEPARATOR},
                           &profile};

    // An answer that is accepted for any method, so the tests here can look at the request alone.
    // Its length of 13 is that of {"success":1}.
    void SetUp() override { canned.setReply("HTTP/1.1 200 OK\r\nContent-Length: 13\r\n\r\n{\"success\":1}"); }

    // Sends with `send`, waits for the answer and gives the form the server read.
    std::vector<std::pair<std::string, std::string>> sent(const std::function<void(ServerInterface::Callback)>& send) {
        Outcome o;
        send(o.callback());
        EXPECT_TRUE(pumpUntil([this] { handler.pump(); }, [&] { return o.calls > 0; }));
        EXPECT_EQ(o.status, RequestHandler::SUCCESS);
        // Read once the callback has run; the answer follows the request, so the server has the
        // whole body by then.
        return parseForm(canned.lastBody());
    }
};

// Without a session code there is no signature, but enc_data is still sent, as an empty string.
// The request is compared as text and not as parsed JSON, so the order of its keys is checked as
// well.
TEST_F(Requests, GameMethodEnvelopeWithAnEmptySessionCode) {
    auto form = sent([&](auto cb) { client.getSongList("new", 1, cb); });
    ASSERT_EQ(form.size(), 2u);
    EXPECT_EQ(formValue(form, "username"), "tester");
    EXPECT_EQ(formValue(form, "request"),
              R"({"method":"fetch_published_songs","params":{"data":{"filter":"new","page":1},"enc_data":""}})");
}

TEST_F(Requests, SignedDataStandsInTheRequestAsSigned) {
    client.setKey("c0ffee42");
    // Already in the form in which nlohmann::json writes it, without spaces and with "id" before
    // "st". Parsing it for the profile and writing it again therefore gives the same bytes, which
    // the Base64 text below relies on.
    const std::string arrayText = R"([{"id":0,"st":0},{"id":13,"st":4000},{"id":35,"st":8000},{"id":68,"st":12000}])";
    profile.songs.push_back({"B\xc3\xa0i \"h\xc3\xa1t\"", 3, json::parse(arrayText)});
    auto form = sent([&](auto cb) { client.publishSong(3, cb); });
    const std::string request = formValue(form, "request");
    // Built by hand to fix every byte. The keys stand as data_str, song_name, local_song_id, which
    // is not the alphabetical order a plain nlohmann::json object would give. Quotes in the name
    // are escaped, while its UTF-8 letters stay as they are.
    const std::string payload = "{\"data_str\":" + json(rt::Base64::encode(arrayText)).dump() +
                                ",\"song_name\":\"B\xc3\xa0i \\\"h\xc3\xa1t\\\"\",\"local_song_id\":3}";
    // The signature is made over the same text that stands in the request. If the data were
    // written out anew after signing, with other spacing or key order, the two would no longer
    // belong together.
    EXPECT_EQ(request, "{\"method\":\"publish_song\",\"params\":{\"data\":" + payload + ",\"enc_data\":\"" +
                           Crypt::encrypt("c0ffee42", payload, TEST_SALT, TEST_SEPARATOR) + "\"}}");
    EXPECT_NE(payload.find("\\n"), std::string::npos) << "the Base64 text ends its line with a line feed";
}

TEST_F(Requests, LoginCarriesNoDataAndNoSignature) {
    // A code left from an earlier session must not leak into the login, so one is set on purpose.
    // The expected request has neither data nor enc_data.
    client.setKey("stale");
    auto form = sent([&](auto cb) { client.login("Ann Lee", "p&ss=w\xc3\xb6rd", cb); });
    ASSERT_EQ(form.size(), 2u);
    // The name comes from the argument and not from the profile, whose user is "tester". It is
    // sent twice, as a form field and inside the params.
    EXPECT_EQ(formValue(form, "username"), "Ann Lee");
    EXPECT_EQ(formValue(form, "request"),
              "{\"method\":\"login\",\"params\":{\"username\":\"Ann Lee\",\"password\":\"p&ss=w\xc3\xb6rd\"}}");
}

// Registration does not use the JSON envelope: every entry is a form field of its own, with the
// method as the last one.
TEST_F(Requests, RegistrationSendsPlainFieldsInOrder) {
    ServerInterface::RegistrationForm f;
    f.parentName = " ";
    f.gender = "m";
    f.tnc = 1;
    auto form = sent([&](auto cb) { client.sendRegistration(f, cb); });
    std::vector<std::string> names;
    for (const auto& [k, v] : form) names.push_back(k);
    EXPECT_EQ(names, (std::vector<std::string>{"first_name", "last_name", "email", "parent_email", "parent_name",
                                                "gender", "month", "day", "year", "parent_first_name",
                                                "parent_last_name", "tnc", "method"}));
    EXPECT_EQ(formValue(form, "parent_name"), " ");
    // A number that was not filled in is sent as 0 and not left out, so the server gets the full
    // set of fields whatever the form holds.
    EXPECT_EQ(formValue(form, "month"), "0");
    EXPECT_EQ(formValue(form, "tnc"), "1");
    EXPECT_EQ(formValue(form, "method"), "register");
    auto policy = sent([&](auto cb) { client.getRegistrationInfo(cb); });
    EXPECT_EQ(policy, (std::vector<std::pair<std::string, std::string>>{{"method", "retrieve_policy"}}));
}

TEST_F(Requests, ProfileSummaryCutsFameAndDataKeysKeepTheirOrder) {
    // The fame of 4.9 must arrive as 4, where rounding would give 5. The coins are the largest
    // signed 32-bit value and must pass through without a change of sign or notation.
    profile.values = {2147483647, 8000, 4.9, 7};
    // submitProfileInfo takes no callback, but sent() waits for one, so the test calls it by hand
    // with the status that sent() expects. What sent() returns here may have been read too early
    // and is replaced below.
    auto form = sent([&](auto cb) {
        client.submitProfileInfo();
        cb(0, std::nullopt);  // the summary has no callback of the caller's
    });
    // The summary went out before the fake callback returned; wait for the server to read it.
    ASSERT_TRUE(pumpUntil([this] { handler.pump(); }, [&] { return canned.requestsRead() == 1; }));
    // Waits for the answer as well, so that the summary is out of the queue before the next
    // requests are sent.
    ASSERT_TRUE(pumpUntil([this] { handler.pump(); }, [&] { return handler.pendingCount() == 0; }));
    // Read again now that the server is known to have the summary.
    form = parseForm(canned.lastBody());
    EXPECT_EQ(formValue(form, "request"),
              R"({"method":"save_representations","params":{"data":{"coins":2147483647,"savings":8000,"fame":4,"band_level":7},"enc_data":""}})");

    struct Case {
        // std::function gives calls with different parameters one type, so they fit into a single
        // table.
        std::function<void(ServerInterface::Callback)> send;
        std::string method, data;
    };
    // The data texts are raw strings, so the \n in data_str is a backslash and an n: the JSON
    // escape of the line feed that ends the Base64 text.
    const std::vector<Case> cases = {
        {[&](auto cb) { client.downloadData(cb); }, "download_ingame_data", R"({"username":"tester"})"},
        {[&](auto cb) { client.uploadData(cb); }, "upload_ingame_data", R"({"data_str":"eyJjYXNoIjo1MDB9\n"})"},
        {[&](auto cb) { client.getSongInfo(4241774, cb); }, "fetch_song_data", R"({"zandrel_song_id":4241774})"},
        {[&](auto cb) { client.rateSong(9, 5, cb); }, "rate_song", R"({"zandrel_song_id":9,"rating":5})"},
        {[&](auto cb) { client.sendSongScore(9, 1234, cb); }, "save_statistics", R"({"zandrel_song_id":9,"scores":1234})"},
        {[&](auto cb) { client.getLeaderboards(9, cb); }, "fetch_song_leaderboard", R"({"zandrel_song_id":9})"},
        {[&](auto cb) { client.submitAchievement(13, cb); }, "add_achievement", R"({"achievement":13})"},
        {[&](auto cb) { client.submitAssignment(21, cb); }, "add_assignment", R"({"assignment":21})"},
    };
    // No key is set in this test, so enc_data stays empty and only the method and its data differ
    // between the cases.
    for (const auto& c : cases) {
        auto f = sent(c.send);
        EXPECT_EQ(formValue(f, "request"),
                  "{\"method\":\"" + c.method + "\",\"params\":{\"data\":" + c.data + ",\"enc_data\":\"\"}}")
            << c.method;
    }
}

// No song was added under the id 42, and after that the profile is taken away. Both calls fail
// before anything is sent, but they still report it through the queue: one pump, one callback
// each, with ERROR.
TEST_F(Requests, WithoutAProfileOrASongNothingIsSent) {
    Outcome unknownSong, noProfile;
    client.publishSong(42, unknownSong.callback());
    client.setProfile(nullptr);
    client.uploadData(noProfile.callback());
    handler.pump();
    EXPECT_EQ(unknownSong.calls, 1);
    EXPECT_EQ(unknownSong.status, RequestHandler::ERROR);
    EXPECT_EQ(noProfile.calls, 1);
    EXPECT_EQ(noProfile.status, RequestHandler::ERROR);
    EXPECT_EQ(canned.requestsRead(), 0);
}

// Needs no server, as nothing is sent. The session starts logged out with an empty code, and the
// flag and the code are set separately.
TEST(Session, ClearingTheLoggedInFlagEmptiesTheSessionCode) {
    rt::ManualClock clock;
    rt::HttpClient http;
    RequestHandler handler(http, clock);
    ServerInterface client(handler, {"https://127.0.0.1:1", "s", "|"});
    EXPECT_FALSE(client.loggedIn());
    EXPECT_EQ(client.key(), "");
    client.setLoggedIn(true);
    client.setKey("abc");
    // Setting the flag again while logged in must keep the code; only clearing the flag empties
    // it.
    client.setLoggedIn(true);
    EXPECT_EQ(client.key(), "abc");
    client.setLoggedIn(false);
    EXPECT_FALSE(client.loggedIn());
    EXPECT_EQ(client.key(), "");
}

// --- against the loopback game server ----------------------------------------------

class Server : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test and with it a new Loopback, so each test has
    // to log in and store its own data.
    Loopback net;

    // A template, so that it takes the generic lambdas of the tests directly. It returns after the
    // callback has run, so the outcome it hands back is final.
    template <typename Send>
    Outcome call(Send send) {
        Outcome o;
        send(o.callback());
        EXPECT_TRUE(net.waitFor(o));
        EXPECT_EQ(o.calls, 1);
        return o;
    }
};

// A wrong password and an unknown name are both refused, the second with a password that works for
// "tester". Neither attempt stops the correct login that follows.
TEST_F(Server, LoginAcceptedAndRefused) {
    auto refused = call([&](auto cb) { net.client.login("tester", "wrong", cb); });
    auto r = ServerReply::readLogin(refused.status, refused.text);
    EXPECT_EQ(r.outcome, ReplyOutcome::REFUSED);
    EXPECT_FALSE(r.msg.empty());

    auto unknown = call([&](auto cb) { net.client.login("nobody", "secret-1", cb); });
    EXPECT_EQ(ServerReply::readLogin(unknown.status, unknown.text).outcome, ReplyOutcome::REFUSED);

    auto ok = call([&](auto cb) { net.client.login("tester", "secret-1", cb); });
    r = ServerReply::readLogin(ok.status, ok.text);
    ASSERT_EQ(r.outcome, ReplyOutcome::ACCEPTED) << ok.text.value_or("");
    EXPECT_EQ(r.username, "tester");
    EXPECT_EQ(r.firstName, "Tess");
    EXPECT_EQ(r.lastName, "Ter");
    EXPECT_EQ(r.assignmentCount, 0);
    // The code in the answer must be the one the server keeps for this user, because later
    // requests are signed with it and checked against it.
    EXPECT_EQ(r.sessionCode, net.server.sessionCode("tester"));
    EXPECT_FALSE(r.sessionCode.empty());
}

TEST_F(Server, RefusesWhatIsNotSignedWithTheSession) {
    ASSERT_TRUE(net.logIn("secret-1"));
    // Kept because the cases overwrite the client's key, and the end of the test needs the genuine
    // one again.
    const std::string good = net.client.key();
    struct Case {
        const char* name;
        std::string key;
        std::string user;
    };
    // The last case signs with a genuine code but names another user, so the server has to check
    // the signature against the session of the user named and not against any session it knows.
    const std::vector<Case> cases = {
        {"no session code", "", "tester"},
        {"another session code", "0123456789abcdef0123456789abcdef", "tester"},
        {"a session of another user", good, "other"},
    };
    int refusals = 0;
    for (const auto& c : cases) {
        net.client.setKey(c.key);
        net.profile.userName = c.user;
        auto o = call([&](auto cb) { net.client.uploadData(cb); });
        auto reply = ServerReply::parse(o.text);
        ASSERT_TRUE(reply) << c.name;
        EXPECT_EQ(ServerReply::outcome(o.status, o.text), ReplyOutcome::REFUSED) << c.name;
        EXPECT_EQ((*reply)["msg"], "Invalid signature.") << c.name;
        // Each case has to raise the server's own counter by exactly one, giving 1, 2 and 3. This
        // shows that the request was turned away for its signature and not for some other reason.
        EXPECT_EQ(net.server.requestsRefusedForSignature(), ++refusals) << c.name;
    }
    // A salt that differs from the server's fails too.
    ServerInterface wrongSalt(net.handler, {net.baseUrl(), "Zz9xZ2mK9pL4wR", TEST_SEPARATOR}, &net.profile);
    // The last case left another user in the profile; without this the request would be refused
    // for that reason already.
    net.profile.userName = "tester";
    wrongSalt.setKey(good);
    auto o = call([&](auto cb) { wrongSalt.uploadData(cb); });
    EXPECT_EQ(ServerReply::outcome(o.status, o.text), ReplyOutcome::REFUSED);
    EXPECT_EQ(net.server.requestsRefusedForSignature(), refusals + 1);
    // And the right key is still accepted.
    net.client.setKey(good);
    o = call([&](auto cb) { net.client.uploadData(cb); });
    EXPECT_TRUE(ServerReply::accepted(o.status, o.text));
}

TEST_F(Server, UploadThenDownloadGivesTheProgressBack) {
    ASSERT_TRUE(net.logIn("secret-1"));
    // Before the first upload the server has nothing to give back and refuses, so an empty account
    // is not reported as accepted with empty data.
    auto none = call([&](auto cb) { net.client.downloadData(cb); });
    EXPECT_EQ(ServerReply::readDownload(none.status, none.text).outcome, ReplyOutcome::REFUSED);

    // 100 bytes make 136 Base64 characters, enough for a line break inside the text as well as the
    // one at its end.
    net.profile.form = rt::Base64::encode(std::string(100, 'x'));  // two lines
    auto up = call([&](auto cb) { net.client.uploadData(cb); });
    EXPECT_TRUE(ServerReply::accepted(up.status, up.text));
    auto down = call([&](auto cb) { net.client.downloadData(cb); });
    auto r = ServerReply::readDownload(down.status, down.text);
    ASSERT_EQ(r.outcome, ReplyOutcome::ACCEPTED);
    std::string expected = net.profile.form;
    // Turns each line feed into a backslash and an n. The replacement holds no line feed, so
    // searching from the start again comes to an end.
    for (std::size_t at; (at = expected.find('\n')) != std::string::npos;) expected.replace(at, 1, "\\n");
    EXPECT_EQ(r.localDataStr, expected) << "line breaks come back as backslash-n pairs";
    EXPECT_TRUE(std::regex_match(r.modifyDate, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})"))) << r.modifyDate;
    EXPECT_EQ(r.username, "tester");
}

// One song goes through its whole life: published, listed, fetched, rated and scored by two users.
// The steps build on each other, so the ones that later steps need use ASSERT.
TEST_F(Server, PublishedSongsListRateScoreAndLeaderboard) {
    ASSERT_TRUE(net.logIn("secret-1"));
    const std::string arrayText = R"([{"id":0,"st":0},{"id":35,"st":0},{"id":13,"st":4000}])";
    net.profile.songs.push_back({"My \xea\xb3\xa1", 0, json::parse(arrayText)});
    auto pub = call([&](auto cb) { net.client.publishSong(0, cb); });
    ASSERT_TRUE(ServerReply::accepted(pub.status, pub.text)) << pub.text.value_or("");

    auto page = call([&](auto cb) { net.client.getSongList("new", 1, cb); });
    auto list = ServerReply::readSongList(page.status, page.text);
    ASSERT_EQ(list.outcome, ReplyOutcome::ACCEPTED);
    ASSERT_TRUE(list.complete);
    ASSERT_EQ(list.songs.size(), 1u);
    // The id is taken from the list, since the server gives it out; the client knew the song only
    // under its local id 0.
    const auto song = list.songs[0];
    EXPECT_EQ(song.songName, "My \xea\xb3\xa1");
    EXPECT_EQ(song.username, "tester");
    EXPECT_EQ(song.rating, 0);
    EXPECT_TRUE(std::regex_match(song.publishDate, std::regex(R"(\d{4}-\d{2}-\d{2})")));
    // With a single song there is no second page. Asking for it is answered with something other
    // than ACCEPTED, which marks the end of the list.
    auto past = call([&](auto cb) { net.client.getSongList("new", 2, cb); });
    EXPECT_NE(ServerReply::outcome(past.status, past.text), ReplyOutcome::ACCEPTED) << "the list ends";

    auto info = call([&](auto cb) { net.client.getSongInfo(song.zandrelSongId, cb); });
    auto chart = ServerReply::readSongInfo(info.status, info.text);
    ASSERT_EQ(chart.outcome, ReplyOutcome::ACCEPTED);
    std::string dataStr = chart.dataStr;
    // The downloaded text carries its line breaks as backslash-n pairs. They are turned back into
    // line feeds before decoding, the reverse of the replacement in the upload test.
    for (std::size_t at; (at = dataStr.find("\\n")) != std::string::npos;) dataStr.replace(at, 2, "\n");
    EXPECT_EQ(rt::Base64::decode(dataStr), arrayText);
    EXPECT_EQ(chart.rating, 0);

    auto rate = call([&](auto cb) { net.client.rateSong(song.zandrelSongId, 4, cb); });
    EXPECT_TRUE(ServerReply::accepted(rate.status, rate.text));
    info = call([&](auto cb) { net.client.getSongInfo(song.zandrelSongId, cb); });
    // The rating was 0 before, so the single vote of 4 is also the song's rating. The vote of 6
    // after it must be refused.
    EXPECT_EQ(ServerReply::readSongInfo(info.status, info.text).rating, 4);
    auto bad = call([&](auto cb) { net.client.rateSong(song.zandrelSongId, 6, cb); });
    EXPECT_EQ(ServerReply::outcome(bad.status, bad.text), ReplyOutcome::REFUSED);

    // The lower score of 50 is accepted but must not replace the 700.
    for (int score : {700, 50}) {
        auto s = call([&](auto cb) { net.client.sendSongScore(song.zandrelSongId, score, cb); });
        EXPECT_TRUE(ServerReply::accepted(s.status, s.text));
    }
    ASSERT_TRUE(net.logIn("secret-1"));
    // logIn is given only a password, so the name in the profile has to change before the second
    // login.
    net.profile.userName = "other";
    ASSERT_TRUE(net.logIn("secret-2"));
    auto s = call([&](auto cb) { net.client.sendSongScore(song.zandrelSongId, 80, cb); });
    EXPECT_TRUE(ServerReply::accepted(s.status, s.text));
    auto board = call([&](auto cb) { net.client.getLeaderboards(song.zandrelSongId, cb); });
    auto rows = ServerReply::readLeaderboard(board.status, board.text);
    ASSERT_EQ(rows.outcome, ReplyOutcome::ACCEPTED);
    // Three scores were sent, but each user has one row, with the best score. If the later 50 had
    // replaced the 700, "other" with 80 would stand first.
    ASSERT_EQ(rows.entries.size(), 2u);
    EXPECT_EQ(rows.entries[0].username, "tester");
    EXPECT_EQ(rows.entries[0].scoresText, "700");
    EXPECT_EQ(rows.entries[1].username, "other");
    EXPECT_EQ(rows.entries[1].scores, 80);

    // Another order of the same list, which also shows that the vote has reached the list and not
    // only the song's own data.
    auto rated = call([&](auto cb) { net.client.getSongList("rating", 1, cb); });
    auto top = ServerReply::readSongList(rated.status, rated.text);
    ASSERT_EQ(top.songs.size(), 1u);
    EXPECT_EQ(top.songs[0].rating, 4);
    auto unknown = call([&](auto cb) { net.client.getSongInfo(123, cb); });
    EXPECT_EQ(ServerReply::readSongInfo(unknown.status, unknown.text).outcome, ReplyOutcome::REFUSED);
}

// These songs are there without any test publishing them. Their ids are compared as a whole
// vector, so the number and the order count too, before single entries are looked at by index.
TEST_F(Server, FranchiseSongsStandUnderTheirFixedIds) {
    ASSERT_TRUE(net.logIn("secret-1"));
    auto page = call([&](auto cb) { net.client.getSongList("tallimo", 1, cb); });
    auto list = ServerReply::readSongList(page.status, page.text);
    ASSERT_EQ(list.outcome, ReplyOutcome::ACCEPTED);
    std::vector<int> ids;
    for (const auto& s : list.songs) ids.push_back(s.zandrelSongId);
    EXPECT_EQ(ids, testserver::GameServer::franchiseSongIds());
    EXPECT_EQ(list.songs[0].songName, "vtStr151");
    EXPECT_EQ(list.songs[10].songName, "vtStr043");
    auto info = call([&](auto cb) { net.client.getSongInfo(4246670, cb); });
    EXPECT_EQ(ServerReply::readSongInfo(info.status, info.text).outcome, ReplyOutcome::ACCEPTED);
    // An empty list on the first page is accepted, unlike a page past the end, so a caller can
    // tell "no songs" from "no more pages".
    auto buddies = call([&](auto cb) { net.client.getSongList("buddy_list", 1, cb); });
    auto none = ServerReply::readSongList(buddies.status, buddies.text);
    EXPECT_EQ(none.outcome, ReplyOutcome::ACCEPTED);
    EXPECT_TRUE(none.songs.empty());
}

TEST_F(Server, AchievementsAssignmentsAndTheProfileSummaryAreStored) {
    ASSERT_TRUE(net.logIn("secret-1"));
    auto a = call([&](auto cb) { net.client.submitAchievement(13, cb); });
    EXPECT_TRUE(ServerReply::accepted(a.status, a.text));
    // A number the server does not take is refused and leaves no trace: the stored set holds only
    // 13.
    auto wrong = call([&](auto cb) { net.client.submitAchievement(16, cb); });
    EXPECT_EQ(ServerReply::outcome(wrong.status, wrong.text), ReplyOutcome::REFUSED);
    EXPECT_EQ(net.server.achievements("tester"), std::set<int>{13});

    // The same assignment is sent twice and counts both times, so the server counts submissions
    // and not different assignments.
    for (int expected : {1, 2}) {
        auto o = call([&](auto cb) { net.client.submitAssignment(4, cb); });
        auto r = ServerReply::readAssignment(o.status, o.text);
        EXPECT_EQ(r.outcome, ReplyOutcome::ACCEPTED);
        EXPECT_EQ(r.assignmentCount, expected);
    }
    // The login is sent directly and not through logIn, because the test needs its answer: the
    // count of 2 shows that the server has stored the assignments.
    Outcome login;
    net.client.login("tester", "secret-1", login.callback());
    ASSERT_TRUE(net.waitFor(login));
    EXPECT_EQ(ServerReply::readLogin(login.status, login.text).assignmentCount, 2);
    // The summary that follows has to be signed with the code of this latest login, which the test
    // hands to the client itself.
    net.client.setKey(ServerReply::readLogin(login.status, login.text).sessionCode);

    net.client.submitProfileInfo();
    // The summary reports to no callback, so an empty queue is the sign that it has been answered.
    ASSERT_TRUE(pumpUntil([&] { net.pump(); }, [&] { return net.handler.pendingCount() == 0; }));
    // The values stand in the order in which the summary sends them: coins, savings, fame and band
    // level.
    EXPECT_EQ(net.server.representation("tester"), (std::vector<int64_t>{1234, 567, 4, 3}));
}

TEST_F(Server, RegistrationPolicyAndForm) {
    auto policy = call([&](auto cb) { net.client.getRegistrationInfo(cb); });
    auto text = ServerReply::readPolicy(policy.status, policy.text);
    ASSERT_TRUE(text);
    // The policy text is still form-encoded when it is handed over, so the XML is searched for in
    // its escaped form and decoding is left to the caller.
    EXPECT_EQ(text->find(' '), std::string::npos) << "spaces travel as +";
    EXPECT_NE(text->find("%3C%3Fxml+version%3D%221.0%22+encoding%3D%22utf-8%22%3F%3E%3Cprivacy_policy%3E%3C%21%5BCDATA%5B"),
              std::string::npos);

    ServerInterface::RegistrationForm form;
    form.parentName = " ";
    form.gender = "m";
    form.tnc = 1;
    auto missing = call([&](auto cb) { net.client.sendRegistration(form, cb); });
    auto r = ServerReply::readRegistration(missing.status, missing.text);
    EXPECT_EQ(r.outcome, ReplyOutcome::REFUSED);
    // Guards the substr below, which throws when it starts past the end of the string. The first
    // 34 characters are an introduction that is not compared.
    ASSERT_GT(r.msg.size(), 34u);
    // Names the six fields that were left empty, each followed by a comma, the last one too. The
    // labels are compared exactly, underscore included.
    EXPECT_EQ(r.msg.substr(34), "First Name,Last_Name,Email Address,Birth Month,Birth Day,Birth Year,");

    form.firstName = "Mia";
    form.lastName = "Ko";
    form.email = "Mia@Example.invalid";
    form.month = 5;
    form.day = 17;
    form.year = 2012;
    std::string madeName, madePassword;
    auto ok = call([&](auto cb) { net.client.sendRegistration(form, cb); });
    r = ServerReply::readRegistration(ok.status, ok.text);
    EXPECT_EQ(r.outcome, ReplyOutcome::ACCEPTED);
    // The user name is made from the person's name in lower case: "Mia" and "Ko" give one that
    // contains "miak".
    EXPECT_NE(r.msg.find("miak"), std::string::npos) << r.msg;
    form.email = "mia@example.INVALID";
    auto again = call([&](auto cb) { net.client.sendRegistration(form, cb); });
    r = ServerReply::readRegistration(again.status, again.text);
    EXPECT_EQ(r.outcome, ReplyOutcome::REFUSED);
    EXPECT_EQ(r.msg, "Duplicate entry.");
}

}  // namespace
}  // namespace zandrel::testing
