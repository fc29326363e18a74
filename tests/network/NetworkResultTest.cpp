// The result panel of a published song: the rating rule, the counts and
// rank, the score's submission and the leaderboard, with broken replies.
#include <gtest/gtest.h>

#include "NetworkFixture.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/text/TextField.hpp"
#include "score/ScoreReference.hpp"
#include "score/ScoreTracker.hpp"
#include "screens/game/ResolutionDisplay.hpp"
#include "screens/network/NetworkResolution.hpp"

using zandrel::NetworkResolution;
using zandrel::PopUpHandler;
using zandrel::ScoreReference;
using zandrel::testing::ReportServer;

namespace {

// Drives a result panel with simulated taps against the loopback server, then compares what the
// player sees with what the server logged. A test builds a panel for a song and an old rating,
// shows it with a tracker's run and lets the clock pass the count-up before it taps. Canned
// replies and a hold on the server go in before the tap that sends the request; releasing the hold
// lets the reply through. The server's log outlives a single case, so the tests count from its
// length beforehand. Loops that build several panels take the old one off the stage first.
class NetworkResultTest : public NetworkFixture {
protected:
    // The panel goes first, while the stage and server of the base fixture still stand. A test may
    // have dropped it already, hence the null check.
    void TearDown() override {
        if (panel) panel->remove();
        panel.reset();
        NetworkFixture::TearDown();
    }
    // Both callbacks capture this fixture, so a panel must not outlive it. Assigning over an old
    // panel destroys it without calling remove(), which is why loops call remove() and reset()
    // before they come back here.
    void build(int songId, int rating) {
        panel = std::make_unique<NetworkResolution>([this] { ++restarts; }, [this] { ++exits; }, songId, rating);
    }
    // The 3.5 seconds outlast the count-up: after them the fields hold their final figures and the
    // buttons can be tapped.
    void showRun(const zandrel::ScoreTracker& t) {
        panel->show(*screen, t);
        run(3.5);
    }
    // The ratings the panel has sent, in order.
    std::vector<int> ratingsSent() const { return network::server().ids("rate_song", "rating"); }
    // Asks the server once per fixture and keeps the answer. This is a real request, so a canned
    // reply queued before the first call would be used up by it.
    int songId() {
        // The newest song of kim's; lou has rated none of them here.
        if (!_songId) {
            bool done = false;
            zandrel::SongListReply list;
            // The callback fills two locals by reference, so the wait below has to see it run
            // before this block is left.
            zandrel::ServerInterface::instance().getSongList("new", 1, [&](unsigned s, const std::optional<std::string>& t) {
                done = true;
                list = zandrel::ServerReply::readSongList(s, t);
            });
            EXPECT_TRUE(waitFor([&] { return done; }));
            // at() throws on an empty list, so a failed fetch stops the test here instead of
            // handing on an id of 0.
            _songId = list.songs.at(0).zandrelSongId;
        }
        return _songId;
    }
    std::string status() const { return panel->leaderboards().statusLine()->text(); }

    // Null until build() and again after reset(); helpers that go through it need a built panel.
    std::unique_ptr<NetworkResolution> panel;
    // GoogleTest makes a new fixture object for each test, so the tracker starts empty, but within
    // one test its judgements add up.
    zandrel::ScoreTracker tracker;
    // Counted by the panel's callbacks. Tests that loop over cases set them back to 0 by hand.
    int restarts = 0, exits = 0;

private:
    // 0 stands for not asked yet.
    int _songId = 0;
};

// The rating rule: a choice is sent on Exit or Retry when it differs from the
// rating the server is taken to hold, and only once.
TEST_F(NetworkResultTest, ARatingIsSentOncePerChangeOnExitOrRetry) {
    // One showing of the panel: an optional tap on a star, then the button that leaves it.
    struct Step {
        int star;  // 0: no click
        NetworkResolution::Tag leave;
    };
    // The steps of a case run on one panel, so a later step starts from the rating an earlier one
    // left.
    struct Case {
        const char* name;
        // What the panel is told the player gave before; 0 is unrated.
        int rating;
        std::vector<Step> steps;
        // The ratings that should reach the server during this case, in order.
        std::vector<int> sent;
    };
    // Take "a changed mind": from 0, star 4 differs and goes out on Retry; the panel now takes 4
    // as held, so star 2 differs again and goes out on Exit, giving 4, 2. In the last case the
    // second 4 equals the one held, so a single 4 is sent.
    const std::vector<Case> cases = {
        {"the shown rating again", 3, {{3, NetworkResolution::EXIT}}, {}},
        {"five stars", 3, {{5, NetworkResolution::EXIT}}, {5}},
        {"unrated and untouched", 0, {{0, NetworkResolution::RETRY}, {0, NetworkResolution::EXIT}}, {}},
        {"a rating sent twice", 0, {{4, NetworkResolution::RETRY}, {0, NetworkResolution::EXIT}}, {4}},
        {"a changed mind", 0, {{4, NetworkResolution::RETRY}, {2, NetworkResolution::EXIT}}, {4, 2}},
        {"the same star after a retry", 1, {{4, NetworkResolution::RETRY}, {4, NetworkResolution::RETRY}}, {4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        build(songId(), c.rating);
        EXPECT_EQ(panel->stars()->value(), c.rating);
        // The server's log still holds the ratings of earlier cases, so this case's own begin at
        // this index.
        const size_t before = ratingsSent().size();
        int retries = 0;
        for (const Step& s : c.steps) {
            // Retry closes the panel, so each step shows it anew. It is the same object, which is
            // how the rating survives from step to step.
            showRun(tracker);
            if (s.star) click(*panel->stars()->star(s.star));
            click(*panel->button(s.leave));
            if (s.leave == NetworkResolution::RETRY) {
                ++retries;
                // Gives the panel time to close after Retry before the check and the next showing.
                run(1);
                EXPECT_FALSE(panel->isOpen());
            }
        }
        // Where nothing should be sent this is true at once, so it cannot catch a rating too many;
        // the frames that follow give such a request time to arrive.
        ASSERT_TRUE(waitFor([&] { return ratingsSent().size() == before + c.sent.size(); }));
        frames(20);
        const auto all = ratingsSent();
        // Compares the tail of the log that belongs to this case, so order and values count as
        // well as the number.
        EXPECT_EQ(std::vector<int>(all.begin() + static_cast<long>(before), all.end()), c.sent);
        EXPECT_EQ(restarts, retries);
        panel->remove();
        panel.reset();
        // Waits a little longer than the overlay's fade, so the next case does not start during
        // it.
        run(zandrel::Overlay::FADE_SECONDS + 0.05);
        restarts = exits = 0;
    }
}

// A rating is sent in the background of leaving. Whatever comes back, no pop-up may open, the
// chosen star stays and Exit is reported once.
TEST_F(NetworkResultTest, WhateverTheServerSaysToARatingThePlayerSeesNothing) {
    // A refusal, broken JSON, JSON of the wrong shape, two HTTP errors, and a body whose byte FF
    // is not valid UTF-8.
    const std::vector<ReportServer::Canned> replies = {
        {200, R"({"success":0,"msg":"no"})"}, {200, "{oops"}, {200, "[1]"}, {500, ""}, {404, ""},
        {200, "{\"success\":1,\"msg\":\"\xff\"}"},
    };
    for (const auto& reply : replies) {
        SCOPED_TRACE(reply.body);
        // The old rating 1 differs from the star 2 tapped below; with equal values nothing would
        // be sent and the reply would stay queued.
        build(songId(), 1);
        showRun(tracker);
        // Queued after build(), whose songId() may itself ask the server, and before Exit, which
        // sends the rating.
        network::server().answerNext(reply);
        click(*panel->stars()->star(2));
        click(*panel->button(NetworkResolution::EXIT));
        EXPECT_EQ(panel->currentRating(), 2);
        // No pending request means the reply has been dealt with; a few frames more would let a
        // pop-up it caused appear.
        ASSERT_TRUE(waitFor([&] { return zandrel::RequestHandler::instance().pendingCount() == 0; }));
        frames(5);
        EXPECT_FALSE(PopUpHandler::instance().isOpen());
        EXPECT_EQ(exits, 1);
        panel->remove();
        panel.reset();
        run(zandrel::Overlay::FADE_SECONDS + 0.05);
        exits = 0;
    }
}

// Sixteen judgements. At the percentages listed in the next test (GREAT 90, GOOD 50, BAD 10) their
// mean is (1080 + 150 + 10) / 16 = 77.5, and 77 is expected, so the fraction is dropped. That
// falls in rank 2, as 80 does there.
TEST_F(NetworkResultTest, CountsScoreAndRankAfterTheCountUp) {
    for (int i = 0; i < 12; ++i) tracker.addScoreCount(ScoreReference::GREAT);
    for (int i = 0; i < 3; ++i) tracker.addScoreCount(ScoreReference::GOOD);
    tracker.addScoreCount(ScoreReference::BAD);
    build(songId(), 0);
    panel->show(*screen, tracker);
    frames(1);
    // Field 1 ends at 0012, so zeros after one frame show that the figures climb instead of
    // appearing finished.
    EXPECT_EQ(panel->countFields()[1]->text(), "0000");
    run(3.5);
    std::vector<std::string> counts;
    for (const auto& f : panel->countFields()) counts.push_back(f->text());
    // Five judgement counts and then the highest combo, each padded to four digits; the score
    // below takes nine.
    EXPECT_EQ(counts, (std::vector<std::string>{"0000", "0012", "0003", "0001", "0000",
                                                 zandrel::ResolutionDisplay::zeroPad(tracker.getHighestComboCount(), 4)}));
    EXPECT_EQ(panel->scoreField()->text(), zandrel::ResolutionDisplay::zeroPad(tracker.getFinalScore(), 9));
    EXPECT_EQ(panel->finalScore(), tracker.getFinalScore());
    EXPECT_EQ(tracker.getFinalPercentage(), 77);
    EXPECT_EQ(panel->lastRank(), 2);
    EXPECT_EQ(panel->remark()->text(), text(zandrel::ResolutionDisplay::remarkOf(2)));
}

// In every language and for every rank, the remark takes two lines (three
// where the words are long) beside the badge, which keeps clear of the counts,
// above the rating's label and inside the panel; the label and the star row
// keep clear of the counts, the score's well and the buttons.
TEST_F(NetworkResultTest, TheRemarkAndTheRatingsLabelFitInEveryLanguage) {
    // Layout figures are in units; times sf they are in the stage's pixels, which getBounds()
    // measures.
    const double sf = zandrel::GlobalUtil::instance().scaleFactor;
    // One judgement a run: the percentages 100, 90, 80 (three GREAT and a GOOD), 50 and 10.
    const std::vector<std::vector<int>> runs = {{ScoreReference::PERFECT},
                                                {ScoreReference::GREAT},
                                                {ScoreReference::GREAT, ScoreReference::GREAT, ScoreReference::GREAT,
                                                 ScoreReference::GOOD},
                                                {ScoreReference::GOOD},
                                                {ScoreReference::BAD}};
    for (const std::string& language : zandrel::Localization::languages()) {
        // Set before the panel is built, so that the texts measured are in this language.
        zandrel::Localization::setLanguage(language);
        build(songId(), 0);
        const auto& main = panel->main();
        // All boxes are taken in main's coordinates, since they can be compared only within one
        // system. Child 0 serves as the panel's outline.
        const rt::Rect back = main->childAt(0)->getBounds(main.get());
        const rt::Rect rate = main->descendantByName("rateLabel")->getBounds(main.get());
        const double clear = 10 * sf;
        // The label's box grown by 10 units on each side: if it meets nothing, there are at least
        // 10 units between. A label of 100 x 20 units is tested as 120 x 40.
        const rt::Rect around{rate.x - clear, rate.y - clear, rate.width + 2 * clear, rate.height + 2 * clear};
        for (const auto& count : panel->countFields())
            EXPECT_TRUE(around.intersected(count->getBounds(main.get())).isEmpty()) << language << ": " << count->text();
        const rt::Rect leaderboard = panel->button(NetworkResolution::LEADERBOARD)->getBounds(main.get());
        EXPECT_TRUE(around.intersected(leaderboard).isEmpty()) << language;
        // The star row stands right of the score's well (its right edge at x 30) and above the buttons.
        const rt::Rect stars = panel->stars()->getBounds(main.get());
        EXPECT_GE(stars.x, 30 * sf + clear) << language;
        EXPECT_LE(stars.y + stars.height + clear, leaderboard.y) << language;
        // The index in runs is also the rank expected, 0 being the best.
        for (size_t rank = 0; rank < runs.size(); ++rank) {
            // A new tracker for each run; the fixture's would mix the judgements of earlier ranks
            // into the percentage.
            zandrel::ScoreTracker t;
            for (int grade : runs[rank]) t.addScoreCount(grade);
            showRun(t);
            // Ends the test if the rank is wrong, because the boxes below would then belong to
            // another remark.
            ASSERT_EQ(panel->lastRank(), static_cast<int>(rank));
            const auto& remark = panel->remark();
            const rt::Rect r = remark->getBounds(main.get());
            SCOPED_TRACE(language + ": " + remark->text());
            // Two lines, or in a language of long words three in small type.
            const int lines = remark->numLines();
            // A third line is accepted only if the type has been made smaller than 30 units.
            EXPECT_TRUE(lines <= 2 || (lines == 3 && remark->fontSize() < 30 * sf)) << lines << " lines";
            // y grows downwards, so the remark's lower edge must not pass the label's upper one.
            EXPECT_LE(r.y + r.height, rate.y);
            EXPECT_GE(r.y, back.y);
            EXPECT_LE(r.x + r.width, back.x + back.width);
            // The badge stands between the count band (its right edge at x 30) and the remark.
            const rt::Rect badge = panel->badge()->getBounds(main.get());
            EXPECT_GE(badge.x, 30 * sf + clear);
            EXPECT_LE(badge.x + badge.width, r.x);
            // The score stands in the middle of its well (x -356 to 30).
            const rt::Rect score = panel->scoreField()->getBounds(main.get());
            // The middle of the well is (-356 + 30) / 2 = -163 units; a pixel is allowed for
            // rounding.
            EXPECT_NEAR(score.x + score.width / 2, -163 * sf, 1);
            // Hidden, not removed: the same panel is shown again for the next rank.
            panel->hide();
            run(1);
        }
        panel->remove();
        panel.reset();
    }
    // The language is global to the program, so English is put back for the tests that follow.
    zandrel::Localization::setLanguage(zandrel::Localization::EN);
}

// The leaderboard's name on its button keeps at least 0.9 of the height of
// Submit's short label in every language (on a button as wide as Exit, the
// names were shrunk to 0.75 to 0.8 of it to fit 0.9 of its width).
TEST_F(NetworkResultTest, TheLeaderboardButtonsNameIsHardlyShrunk) {
    for (const std::string& language : zandrel::Localization::languages()) {
        zandrel::Localization::setLanguage(language);
        // The panel is never shown here; its button labels can be measured once it is built.
        build(songId(), 0);
        const double submit = panel->button(NetworkResolution::SUBMIT)->shownLabel()->height();
        const double board = panel->button(NetworkResolution::LEADERBOARD)->shownLabel()->height();
        // With a Submit label 40 pixels high, the leaderboard's name needs at least 36.
        EXPECT_GE(board, 0.9 * submit) << language;
        panel->remove();
        panel.reset();
    }
    zandrel::Localization::setLanguage(zandrel::Localization::EN);
}

// The leaderboard's status line, in every script, stands in the room the
// pop-up's art leaves between the title's band (its bottom 249 units above the
// centre) and the list's well (its outline from 205.5 units above).
TEST_F(NetworkResultTest, TheLeaderboardsStatusLineKeepsBetweenTheTitlesBandAndTheWell) {
    const double sf = zandrel::GlobalUtil::instance().scaleFactor;
    // One panel serves all languages here, so the status line has to take up the new language when
    // the leaderboard opens.
    build(songId(), 0);
    showRun(tracker);
    for (const std::string& language : zandrel::Localization::languages()) {
        zandrel::Localization::setLanguage(language);
        // With the reply held back, the line still shows its waiting text while it is measured.
        network::server().hold();
        click(*panel->button(NetworkResolution::LEADERBOARD));
        const auto& line = panel->leaderboards().statusLine();
        // Measured in the parent's coordinates, where 0 is the pop-up's centre and what lies above
        // it is negative. The room runs from -249 to -205.5, so 43.5 units.
        const rt::Rect r = line->getBounds(line->parent());
        EXPECT_GE(r.y, -249 * sf) << language << ": " << line->text();
        EXPECT_LE(r.y + r.height, -205.5 * sf) << language << ": " << line->text();
        network::server().release();
        ASSERT_TRUE(waitFor([&] { return zandrel::RequestHandler::instance().pendingCount() == 0; }));
        // The pop-up has to finish growing before its close button is tapped, and to shrink before
        // the next language opens it again.
        run(0.6);
        click(*panel->main()->parent()->descendantByName(zandrel::Leaderboards::NAME_CLOSE));
        run(0.6);
    }
    zandrel::Localization::setLanguage(zandrel::Localization::EN);
}

// One press of Submit, the answer it meets and the text id of the notice that should follow.
struct SubmitCase {
    const char* name;
    std::optional<ReportServer::Canned> reply;  // none: the game server answers
    const char* notice;
};

// All presses go to one panel, so this also shows that a refused or failed submission does not
// stop the next one.
TEST_F(NetworkResultTest, EveryPressOfSubmitSendsTheScoreAndSaysHowItWent) {
    // The number 1 and the text "1" count as success; 2, a missing field, an unreadable body or an
    // HTTP error give the failure notice. The first two cases send the same score twice, and both
    // are accepted.
    const std::vector<SubmitCase> cases = {
        {"accepted", std::nullopt, NetworkResolution::TEXT.subsuccess},
        {"accepted again", std::nullopt, NetworkResolution::TEXT.subsuccess},
        {"success as text", ReportServer::Canned{200, R"({"success":"1"})"}, NetworkResolution::TEXT.subsuccess},
        {"refused", ReportServer::Canned{200, R"({"success":0,"msg":"no"})"}, NetworkResolution::TEXT.subfailure},
        {"success 2", ReportServer::Canned{200, R"({"success":2})"}, NetworkResolution::TEXT.subfailure},
        {"no success", ReportServer::Canned{200, R"({"msg":"x"})"}, NetworkResolution::TEXT.subfailure},
        {"not JSON", ReportServer::Canned{200, "{success:1"}, NetworkResolution::TEXT.subfailure},
        {"a JSON list", ReportServer::Canned{200, "[{\"success\":1}]"}, NetworkResolution::TEXT.subfailure},
        {"empty answer", ReportServer::Canned{200, ""}, NetworkResolution::TEXT.subfailure},
        {"not UTF-8", ReportServer::Canned{200, "{\"success\":1,\"msg\":\"\xff\"}"}, NetworkResolution::TEXT.subfailure},
        {"server error", ReportServer::Canned{500, ""}, NetworkResolution::TEXT.subfailure},
    };
    tracker.addScoreCount(ScoreReference::PERFECT);
    build(songId(), 0);
    showRun(tracker);
    const size_t before = network::server().ids("save_statistics", "scores").size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reply) network::server().answerNext(*c.reply);
        // Without the hold the reply could replace the "submitting" notice before it is checked.
        network::server().hold();
        click(*panel->button(NetworkResolution::SUBMIT));
        EXPECT_EQ(PopUpHandler::instance().displayText()->text(), text(NetworkResolution::TEXT.submitting));
        network::server().release();
        // The pop-up changes its text when the answer is in, so a text other than the waiting one
        // marks the end of the request.
        ASSERT_TRUE(waitFor([&] {
            return PopUpHandler::instance().displayText()->text() != text(NetworkResolution::TEXT.submitting);
        }));
        EXPECT_EQ(PopUpHandler::instance().displayText()->text(), text(c.notice));
        // While the notice is up the panel beneath takes no taps; confirming it gives them back.
        EXPECT_FALSE(panel->main()->pointerChildren);
        confirm();
        EXPECT_TRUE(panel->main()->pointerChildren);
        EXPECT_TRUE(panel->button(NetworkResolution::SUBMIT)->isActive());
    }
    const auto sent = network::server().ids("save_statistics", "scores");
    // The server logs presses answered by a canned reply too, so the log grows by one for each
    // case.
    EXPECT_EQ(sent.size(), before + cases.size());
    EXPECT_EQ(sent.back(), tracker.getFinalScore());
}

// One opening of the leaderboard: the reply, then the rows and the status text id it should leave.
struct BoardCase {
    const char* name;
    ReportServer::Canned reply;
    std::vector<std::string> rows;  // as shown after the reply
    const char* status;
};

TEST_F(NetworkResultTest, TheLeaderboardListsHighestFirstAndSaysWhatItCouldRead) {
    // The scores come unsorted, and one as text. Compared as text, "700" would stand below "80";
    // read as numbers it comes first.
    const std::string three = R"([{"username":"a","scores":50},{"username":"b","scores":"700"},{"username":"c","scores":80}])";
    const std::vector<std::string> sorted = {"1) b 700", "2) c 80", "3) a 50"};
    // The order matters, as one panel runs through all cases. The first two fill the list; the
    // refused, unreadable and failed replies after them must leave those rows alone. From the
    // broken entry on, a reply with a readable list replaces them, keeping the entries read before
    // the fault. A refusal also leaves the status at its waiting text.
    const std::vector<BoardCase> cases = {
        {"nested", {200, R"({"success":1,"data":[)" + three + "]}"}, sorted, zandrel::Leaderboards::TEXT.retsuccess},
        {"flat", {200, R"({"success":1,"data":)" + three + "}"}, sorted, zandrel::Leaderboards::TEXT.retsuccess},
        {"refused keeps the rows", {200, R"({"success":0})"}, sorted, zandrel::Leaderboards::TEXT.retrieving},
        {"success 2 keeps the rows", {200, R"({"success":2,"data":[]})"}, sorted, zandrel::Leaderboards::TEXT.retrieving},
        {"unreadable keeps the rows", {200, "{oops"}, sorted, zandrel::Leaderboards::TEXT.error},
        {"a server error keeps the rows", {500, ""}, sorted, zandrel::SharedText::SERVER_TROUBLE},
        {"no answer keeps the rows", {404, ""}, sorted, zandrel::SharedText::NOT_CONNECTED},
        {"data of a wrong type", {200, R"({"success":1,"data":{"a":1}})"}, sorted, zandrel::Leaderboards::TEXT.error},
        {"a broken entry after a good one",
         {200, R"({"success":1,"data":[{"username":"z","scores":9},{"username":"y"}]})"}, {"1) z 9"},
         zandrel::Leaderboards::TEXT.error},
        {"a score that is no number", {200, R"({"success":1,"data":[{"username":"y","scores":"lots"}]})"}, {},
         zandrel::Leaderboards::TEXT.error},
        {"a name of a wrong type", {200, R"({"success":1,"data":[{"username":[1],"scores":1}]})"}, {},
         zandrel::Leaderboards::TEXT.error},
        {"a name in Khmer", {200, "{\"success\":1,\"data\":[{\"username\":\"\xe1\x9e\x80\",\"scores\":1}]}"},
         {"1) \xe1\x9e\x80 1"}, zandrel::Leaderboards::TEXT.retsuccess},
        {"empty", {200, R"({"success":1,"data":[]})"}, {}, zandrel::Leaderboards::TEXT.retsuccess},
    };
    build(songId(), 0);
    showRun(tracker);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        network::server().answerNext(c.reply);
        // Keeps the waiting state in place for the two checks after the tap.
        network::server().hold();
        click(*panel->button(NetworkResolution::LEADERBOARD));
        EXPECT_FALSE(panel->main()->pointerChildren);
        EXPECT_EQ(status(), text(zandrel::Leaderboards::TEXT.retrieving));
        network::server().release();
        ASSERT_TRUE(waitFor([&] { return zandrel::RequestHandler::instance().pendingCount() == 0; }));
        std::vector<std::string> rows;
        // The rank is part of the name field, so a row reads "1) b" and "700" from two fields.
        for (const auto& r : panel->leaderboards().shownRows())
            rows.push_back(r->username->text() + " " + r->score->text());
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(status(), text(c.status));
        run(0.6);  // grown
        // The close button is looked up from main's parent, because the leaderboard stands beside
        // main, which takes no taps while it is open.
        click(*panel->main()->parent()->descendantByName(zandrel::Leaderboards::NAME_CLOSE));
        run(0.6);
        EXPECT_FALSE(panel->leaderboards().isOpen());
        EXPECT_TRUE(panel->main()->pointerChildren);
    }
}

TEST_F(NetworkResultTest, ALongLeaderboardScrollsUntilItsLastRowMeetsTheWindowsBottom) {
    build(songId(), 0);
    // The list is filled directly, with no request and without opening the pop-up.
    auto& board = panel->leaderboards();
    std::vector<zandrel::LeaderboardEntry> entries;
    // An entry carries its score as a number and as the text to show. Five rows fit the window, so
    // there is nothing to scroll.
    for (int i = 0; i < 5; ++i) entries.push_back({"p" + std::to_string(i), double(i), std::to_string(i)});
    board.populate(entries);
    EXPECT_DOUBLE_EQ(board.scrollBound(), 0);
    for (int i = 5; i < 10; ++i) entries.push_back({"p" + std::to_string(i), double(i), std::to_string(i)});
    board.populate(entries);
    // The bound is the part of the list that does not fit: ten row heights less the window's, in
    // pixels.
    EXPECT_DOUBLE_EQ(board.scrollBound(), (10 * zandrel::LeaderboardItem::HEIGHT - zandrel::Leaderboards::WINDOW_HEIGHT) * sf());
    // p9 came last but has the highest score, so populate() does the sorting.
    EXPECT_EQ(board.shownRows().front()->username->text(), "1) p9");
    board.populate({entries.begin(), entries.begin() + 2});
    EXPECT_EQ(board.shownRows().size(), 2u) << "surplus rows leave the window";
    // A name and a score as long as a server may send them stay apart, inside the row.
    board.populate({{std::string(200, 'W'), 1e40, std::string(41, '9')}});
    const auto& row = *board.shownRows().front();
    const rt::Rect name = row.username->getBounds(&row), score = row.score->getBounds(&row);
    // The name must give way to the score, whose right edge stays at its fixed place.
    EXPECT_LE(name.x + name.width, score.x);
    EXPECT_NEAR(score.x + score.width, zandrel::LeaderboardItem::SCORE_RIGHT * sf(), 1);
}

}  // namespace
