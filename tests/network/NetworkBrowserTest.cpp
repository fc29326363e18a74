// The browser of published songs against the loopback server: paging to the
// end, the three lists, and every kind of broken reply to its two requests.
#include <gtest/gtest.h>

#include <algorithm>

#include "../widgets/ToggleRowCheck.hpp"
#include "NetworkFixture.hpp"
#include "runtime/crypto/Base64.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/ScreenRequests.hpp"
#include "screens/game/GameScreen.hpp"
#include "screens/network/NetworkSelectionScreen.hpp"
#include "songs/SongRecordError.hpp"
#include "sounds/SoundReference.hpp"

using zandrel::NetworkSelectionScreen;
using zandrel::PopUpHandler;
using zandrel::testing::ReportServer;
using Screen = zandrel::NetworkSelectionScreen;

namespace {

// Drives one browser screen against the test server through simulated input. The tests share the
// `browser` pointer, which open() fills and each test or TearDown() empties, and they judge paging
// by how much pageRequests() grows, since its count covers everything the server has seen so far.
class NetworkBrowserTest : public NetworkFixture {
protected:
    // The null check is needed because some tests drop the browser themselves. The screen is
    // removed while the fixture's own objects still stand, so this has to come before
    // NetworkFixture::TearDown().
    void TearDown() override {
        if (browser) browser->remove();
        browser.reset();
        NetworkFixture::TearDown();
    }
    // The waiting message and the dimming behind it are gone.
    void settle() { run(zandrel::Overlay::FADE_SECONDS + 0.05); }
    // Opens the browser and waits for its first page.
    void open() {
        browser = std::make_shared<Screen>();
        browser->init([] {}, nullptr);
        browser->show(*screen);
        // A failed ASSERT in a helper leaves only the helper, so the calling test still runs on
        // after an open() that timed out.
        ASSERT_TRUE(waitFor([&] { return browser->inputEnabled(); }));
        settle();
    }
    // Drags from near the bottom of the screen to near its top, up to three
    // times, until a page is asked for; then waits for its reply.
    void dragUp() {
        const double x = W() / 2;
        // Both the loop and the callers compare against a count taken beforehand. On a list that
        // has ended the count stays put, so all three drags are made and the wait below returns at
        // once.
        const size_t asked = pageRequests();
        for (int attempt = 0; attempt < 3 && pageRequests() == asked && browser->inputEnabled(); ++attempt) {
            // From above the bottom bar to below the top bar.
            input().pointerDown(x, H() * 0.8);
            // Twenty small moves with a frame after each, so the screen sees a drag and not a
            // jump. The last one lands at 0.8 - 0.034 * 20 = 0.12 of H(), the very point where the
            // pointer is released, so the release adds no movement.
            for (int i = 1; i <= 20; ++i) {
                input().pointerMove(x, H() * (0.8 - 0.034 * i));
                frames(1);
            }
            input().pointerUp(x, H() * 0.12);
            // The frames after the release let the list move on and ask for its page before the
            // loop decides whether another drag is needed.
            frames(60);
                    }
        // The result is not checked here: a reply that does not come shows up in what the test
        // expects afterwards.
        waitFor([&] { return browser->inputEnabled(); });
        settle();
    }
    // Counts only the page requests, so a download sent by the Perform button does not disturb the
    // paging checks.
    size_t pageRequests() const {
        const auto seen = network::server().seen();
        return static_cast<size_t>(std::count_if(seen.begin(), seen.end(), [](const auto& s) {
            return s.method == "fetch_published_songs";
        }));
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        // Reads just the first rowsShown() entries, because rows() may hold row objects beyond
        // those on show.
        for (int i = 0; i < browser->rowsShown(); ++i) out.push_back(browser->rows()[static_cast<size_t>(i)]->titleField()->text());
        return out;
    }
    // The newest list of the published titles, from `first` on, at most `count`.
    static std::vector<std::string> newest(size_t count) {
        // The published titles are stored oldest first, hence the reversal. The count is capped
        // because resize() would otherwise pad the list with empty titles: asking for 30 of 25
        // gives 25.
        auto all = network::publishedTitles();
        std::reverse(all.begin(), all.end());
        all.resize(std::min(count, all.size()));
        return all;
    }

    std::shared_ptr<Screen> browser;
};

// Opens the screen by hand instead of through open(), because the first checks look at the state
// while the first reply is still on its way: the filter is set, input is off and the waiting
// message is up.
TEST_F(NetworkBrowserTest, OpensOnTheNewestFirstPageAndPagesOnUntilTheServerHasNoMore) {
    browser = std::make_shared<Screen>();
    browser->init([] {}, nullptr);
    browser->show(*screen);
    EXPECT_EQ(browser->filter(), "new");
    EXPECT_TRUE(browser->filterToggle(Screen::FILTER_NEW)->isToggled());
    EXPECT_FALSE(browser->inputEnabled());
    EXPECT_EQ(PopUpHandler::instance().displayText()->text(), text(Screen::TEXT.acquiring));
    ASSERT_TRUE(waitFor([&] { return browser->inputEnabled(); }));
    settle();

    // The first page: the ten newest, with their author and date; Perform waits for a choice.
    EXPECT_EQ(titles(), newest(network::PAGE_SIZE));
    const auto& first = browser->rows()[0];
    EXPECT_EQ(first->authorField()->text(), text(zandrel::NetworkSelection::LOC_CREATED) + " kim");
    // rfind with position 0 matches only at the very start, so this is a "starts with" test: the
    // label, a space and the first two digits of the year. The rest of the date is left open.
    EXPECT_EQ(first->dateField()->text().rfind(text(zandrel::NetworkSelection::LOC_UPLOADED) + " 20", 0), 0u);
    EXPECT_FALSE(browser->button(Screen::PERFORM)->isActive());
    EXPECT_FALSE(browser->endOfList());
    const double lastY = browser->rows()[network::PAGE_SIZE - 1]->y;
    // The list can be dragged until its last row reaches half of H(): a row at y moved by H() / 2
    // - y ends there. The offset falls as the list is dragged up, so the bound is its lowest
    // value.
    EXPECT_DOUBLE_EQ(browser->scrollBound(), H() / 2 - lastY);
    // The chosen filter takes no click.
    const size_t asked = pageRequests();
    click(*browser->filterToggle(Screen::FILTER_NEW));
    EXPECT_EQ(pageRequests(), asked);

    // Each drag to the end asks for the next page, appended below.
    const size_t total = network::publishedTitles().size();
    struct Step {
        int page;
        size_t rows;
        bool end;
    };
    // Page 3 brings the last titles, yet the list does not know that it is complete. Only the
    // request for page 4, which adds no row, sets the end, and page() counts that request too.
    for (const Step& s : {Step{2, 2 * network::PAGE_SIZE, false}, Step{3, total, false}, Step{4, total, true}}) {
        SCOPED_TRACE(s.page);
        dragUp();
        EXPECT_EQ(browser->page(), s.page);
        EXPECT_EQ(titles(), newest(s.rows));
        EXPECT_EQ(browser->endOfList(), s.end);
        EXPECT_TRUE(browser->inputEnabled());
        // Equality is not asked for here, since a list that has just grown has a lower bound than
        // the one the drag ran up against.
        EXPECT_GE(browser->listOffset(), browser->scrollBound());
    }
    // The end stays the end: no more pages are asked for.
    const size_t atEnd = pageRequests();
    dragUp();
    EXPECT_EQ(pageRequests(), atEnd);
    EXPECT_DOUBLE_EQ(browser->listOffset(), browser->scrollBound());
}

// In every language the three filter labels are drawn at one size, with room
// at the buttons' ends.
TEST_F(NetworkBrowserTest, TheFilterLabelsShareOneSizeThatFitsTheWidest) {
    for (const std::string& language : zandrel::Localization::languages()) {
        SCOPED_TRACE(language);
        // Set before open(), so that each screen is built in the language under test.
        zandrel::Localization::setLanguage(language);
        open();
        zandrel::test::expectOneLabelSizeWithRoomAtTheEnds({{browser->filterToggle(Screen::FILTER_NEW), Screen::TEXT.newest},
                                                            {browser->filterToggle(Screen::FILTER_RATING), Screen::TEXT.top},
                                                            {browser->filterToggle(Screen::FILTER_TALLIMO), Screen::TEXT.tallimo}});
        browser->remove();
        browser.reset();
    }
    // The language is a static setting that outlives the screen; left as it is, later tests in the
    // same run would start in the last language of the loop.
    zandrel::Localization::setLanguage(zandrel::Localization::EN);
}

// The test first moves to page 2 and chooses a row, so that a change of filter has both a page
// number and a choice to reset.
TEST_F(NetworkBrowserTest, EachFilterStartsItsListAtThePageOne) {
    open();
    dragUp();
    ASSERT_EQ(browser->page(), 2);
    click(*browser->rows()[3]);
    ASSERT_TRUE(browser->button(Screen::PERFORM)->isActive());
    struct Case {
        Screen::Tag tag;
        const char* key;
        int rows;
        bool end;
        std::string author;
    };
    // The order matters: a click on the filter already chosen does nothing, and the browser opens
    // on "new", so that one comes last. The band's list shows 11 rows, more than a page of ten,
    // and is at its end after a single reply.
    const std::vector<Case> cases = {
        {Screen::FILTER_TALLIMO, "tallimo", 11, true, Screen::TALLIMO_AUTHOR},
        {Screen::FILTER_RATING, "rating", network::PAGE_SIZE, false, "kim"},
        {Screen::FILTER_NEW, "new", network::PAGE_SIZE, false, "kim"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The reply is held back so that the cleared list and the inactive Perform button can be
        // seen before new rows arrive.
        network::server().hold();
        click(*browser->filterToggle(c.tag));
        EXPECT_EQ(browser->rowsShown(), 0) << "the list is cleared at once";
        EXPECT_FALSE(browser->button(Screen::PERFORM)->isActive());
        network::server().release();
        ASSERT_TRUE(waitFor([&] { return browser->inputEnabled(); }));
        settle();
        // The last request seen is the one the click caused. It must ask for page 1, although the
        // browser stood on page 2 when the first case began.
        const auto seen = network::server().seen();
        EXPECT_EQ(seen.back().data["filter"], c.key);
        EXPECT_EQ(seen.back().data["page"], 1);
        EXPECT_EQ(browser->rowsShown(), c.rows);
        EXPECT_EQ(browser->endOfList(), c.end);
        EXPECT_EQ(browser->rows()[0]->authorField()->text(), text(zandrel::NetworkSelection::LOC_CREATED) + " " + c.author);
        // Exactly one filter stays lit, the one just clicked.
        for (const auto& t : browser->toggles()) EXPECT_EQ(t->isToggled(), t->tag == c.tag);
    }
    // The band's songs carry the local titles, in the player's language.
    click(*browser->filterToggle(Screen::FILTER_TALLIMO));
    ASSERT_TRUE(waitFor([&] { return browser->inputEnabled(); }));
    // Local id -1 is the song expected in the first row. Its name in the catalogue is a text id,
    // so it goes through text() before it is compared with the title shown.
    const auto* song = zandrel::SoundReference::instance().getSoundDataByID(-1);
    ASSERT_TRUE(song);
    EXPECT_EQ(browser->rows()[0]->titleField()->text(), text(song->name.c_str()));
    const size_t asked = pageRequests();
    settle();
    dragUp();
    EXPECT_EQ(pageRequests(), asked) << "the band's list is one page long";
}

TEST_F(NetworkBrowserTest, TitlesAndNamesInAnyScriptAreShownAsWritten) {
    open();
    dragUp();
    dragUp();
    const auto shown = titles();
    // These indices count from the oldest title, so they lie near the end of the newest-first
    // list; that is why two more pages are loaded before the titles are read.
    for (size_t k = 2; k <= 5; ++k) {
        const std::string& title = network::publishedTitles()[k];
        EXPECT_NE(std::find(shown.begin(), shown.end(), title), shown.end()) << title;
    }
}

// What a page reply may hold, and what the list makes of it.
struct PageCase {
    const char* name;
    ReportServer::Canned reply;
    int rows;
    // Also decides what the next drag must do: false means one more page request, true means none.
    bool end;
    int litFirst;  // stars of the first row, when there is one
};

TEST_F(NetworkBrowserTest, EveryKindOfBrokenPageShowsWhatCouldBeReadAndNeverAsksPastIt) {
    // A rating of 3.8 lights three stars, so the cases expecting 3 also show that the stars are
    // cut down and not rounded.
    const std::string row = R"({"song_name":"A","username":"u","rating":3.8,"publish_date":"2024-01-02","zandrel_song_id":5})";
    // The 50,000 nested lists sit under a key the browser has no use for, behind a good row. The
    // row must still be read, so the depth may neither spoil the reply nor exhaust the stack.
    const std::string deep = R"({"success":1,"data":{"songs":[)" + row + "]},\"x\":" + std::string(50000, '[') +
                             std::string(50000, ']') + "}";
    // Three outcomes are told apart. A reply that is accepted and well formed leaves the list
    // open, even with no songs in it. One that is refused or unreadable ends it with no rows. A
    // bad entry ends it but keeps the rows before it: in row, 17, row only the first is shown. The
    // status counts before the body, so a 500 holding "success":1 is still a failure.
    const std::vector<PageCase> cases = {
        {"accepted", {200, R"({"success":1,"data":{"songs":[)" + row + "]}}"}, 1, false, 3},
        {"success as text", {200, R"({"success":"1","data":{"songs":[)" + row + "]}}"}, 1, false, 3},
        {"success true", {200, R"({"success":true,"data":{"songs":[)" + row + "]}}"}, 1, false, 3},
        {"noise before the object", {200, "<br/>Notice: x\n" R"({"success":1,"data":{"songs":[)" + row + "]}}"}, 1,
         false, 3},
        {"deeply nested", {200, deep}, 1, false, 3},
        {"an empty page", {200, R"({"success":1,"data":{"songs":[]}})"}, 0, false, 0},
        {"refused", {200, R"({"success":0,"msg":"no"})"}, 0, true, 0},
        {"success false", {200, R"({"success":false})"}, 0, true, 0},
        {"success 2", {200, R"({"success":2,"data":{"songs":[]}})"}, 0, true, 0},
        {"success of a wrong type", {200, R"({"success":{"v":1}})"}, 0, true, 0},
        {"no success", {200, R"({"data":{"songs":[]}})"}, 0, true, 0},
        {"no brace at all", {200, "Service unavailable"}, 0, true, 0},
        {"empty answer", {200, ""}, 0, true, 0},
        {"not JSON", {200, "{success:1"}, 0, true, 0},
        {"a JSON list", {200, R"([{"success":1}])"}, 0, true, 0},
        {"text that is not UTF-8", {200, "{\"success\":1,\"data\":{\"songs\":[{\"song_name\":\"\xff\xfe\"}]}}"}, 0, true, 0},
        {"server error", {500, R"({"success":1})"}, 0, true, 0},
        {"not found", {404, ""}, 0, true, 0},
        {"no songs list", {200, R"({"success":1,"data":{}})"}, 0, true, 0},
        {"songs of a wrong type", {200, R"({"success":1,"data":{"songs":"many"}})"}, 0, true, 0},
        {"an entry of a wrong type", {200, R"({"success":1,"data":{"songs":[)" + row + ",17," + row + "]}}"}, 1, true, 3},
        {"a title of a wrong type",
         {200, R"({"success":1,"data":{"songs":[)" + row + R"(,{"song_name":[1],"zandrel_song_id":6}]}})"}, 1, true, 3},
        {"no id", {200, R"({"success":1,"data":{"songs":[{"song_name":"x"}]}})"}, 0, true, 0},
        {"an id out of range", {200, R"({"success":1,"data":{"songs":[{"zandrel_song_id":1e20}]}})"}, 0, true, 0},
        {"a rating out of range", {200, R"({"success":1,"data":{"songs":[{"zandrel_song_id":7,"rating":1e300}]}})"}, 1,
         false, 5},
        {"a negative rating", {200, R"({"success":1,"data":{"songs":[{"zandrel_song_id":7,"rating":-4}]}})"}, 1, false,
         0},
        {"missing texts", {200, R"({"success":1,"data":{"songs":[{"zandrel_song_id":7}]}})"}, 1, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Queued before open(), whose first page request is the one that receives it.
        network::server().answerNext(c.reply);
        open();
        EXPECT_EQ(browser->rowsShown(), c.rows);
        EXPECT_EQ(browser->endOfList(), c.end);
        EXPECT_FALSE(PopUpHandler::instance().isOpen()) << "nothing beyond the closing waiting message";
        if (c.rows > 0) {
            EXPECT_EQ(browser->rows()[0]->litStars(), c.litFirst);
        }
        // A list that has not ended asks for its next page; one that has, does not.
        const size_t asked = pageRequests();
        dragUp();
        // dragUp() stops dragging as soon as a request goes out, so an open list adds exactly one.
        // This holds for the empty page too, where there is no row to drag.
        EXPECT_EQ(pageRequests(), asked + (c.end ? 0 : 1));
        browser->remove();
        browser.reset();
    }
}

// What a download reply may hold, and what the player is told.
struct DownloadCase {
    const char* name;
    ReportServer::Canned reply;
    const char* notice;
};

// Both values are pasted into the JSON unescaped. That lets a case pass a rating with its own
// quotes to make it a string, but the chart text must then hold nothing that needs escaping.
std::string infoReply(const std::string& chart, const std::string& rating = "3") {
    return R"({"success":1,"data":{"data_str":")" + chart + R"(","rating":)" + rating + "}}";
}

TEST_F(NetworkBrowserTest, ADownloadThatCannotBePlayedSaysSoAndKeepsTheChoice) {
    const auto& sounds = zandrel::SoundReference::instance().getSoundList();
    // Takes a real id from the catalogue, so that a case about a bad start time fails for that
    // reason and not for an unknown sound.
    const auto loop = std::find_if(sounds.begin(), sounds.end(), [](const auto& s) { return s.instrumentID >= 0; });
    auto chart = [](const std::string& json) {
        std::string b = rt::Base64::encode(json);
        // A raw line break inside a JSON string would make the whole reply unreadable, and every
        // chart case would then only repeat "not JSON".
        b.erase(std::remove(b.begin(), b.end(), '\n'), b.end());
        return b;
    };
    const std::string good = R"([{"id":)" + std::to_string(loop->id) + R"(,"st":0}])";
    // The notice depends on how far the reply got. A readable object without an accepted success
    // is a failed download, a 500, a 404 and an oversized body each have a notice of their own,
    // and anything accepted but unusable is corrupt. The incomplete Base64 case keeps 5
    // characters: one group of four and a single one left over.
    const std::vector<DownloadCase> cases = {
        {"refused", {200, R"({"success":0,"msg":"gone"})"}, Screen::TEXT.downfailure},
        {"success 2", {200, R"({"success":2})"}, Screen::TEXT.downfailure},
        {"no success", {200, R"({"data":{}})"}, Screen::TEXT.downfailure},
        {"server error", {500, ""}, zandrel::SharedText::SERVER_TROUBLE},
        {"not found", {404, ""}, zandrel::SharedText::NOT_CONNECTED},
        {"too large", {200, std::string(5 * 1024 * 1024, ' ')}, zandrel::SharedText::ERROR_OCCURRED},
        {"not JSON", {200, "{oops"}, Screen::TEXT.corrupt},
        {"no brace at all", {200, "Service unavailable"}, Screen::TEXT.corrupt},
        {"a JSON list", {200, "[1]"}, Screen::TEXT.corrupt},
        {"text that is not UTF-8", {200, "{\"success\":1,\"data\":{\"data_str\":\"\xff\"}}"}, Screen::TEXT.corrupt},
        {"no chart", {200, R"({"success":1,"data":{"rating":2}})"}, Screen::TEXT.corrupt},
        {"a chart of a wrong type", {200, R"({"success":1,"data":{"data_str":[1]}})"}, Screen::TEXT.corrupt},
        {"a rating of a wrong type", {200, infoReply(chart(good), "\"lots\"")}, Screen::TEXT.corrupt},
        {"an incomplete Base64 group", {200, infoReply(chart(good).substr(0, 5))}, Screen::TEXT.corrupt},
        {"a chart that is not JSON", {200, infoReply(chart("[{\"id\":"))}, Screen::TEXT.corrupt},
        {"a chart that is not a list", {200, infoReply(chart(R"({"id":0})"))}, Screen::TEXT.corrupt},
        {"an empty chart", {200, infoReply(chart("[]"))}, Screen::TEXT.corrupt},
        {"an entry of a wrong type", {200, infoReply(chart("[5]"))}, Screen::TEXT.corrupt},
        {"a sound the catalogue lacks", {200, infoReply(chart(R"([{"id":4000,"st":0}])"))}, Screen::TEXT.corrupt},
        {"a start past the timeline",
         {200, infoReply(chart(R"([{"id":)" + std::to_string(loop->id) + R"(,"st":99999999}])"))}, Screen::TEXT.corrupt},
        {"a negative start", {200, infoReply(chart(R"([{"id":)" + std::to_string(loop->id) + R"(,"st":-500}])"))},
         Screen::TEXT.corrupt},
    };
    // One browser serves all the cases, so the choice made here has to survive each failure in
    // turn.
    open();
    click(*browser->rows()[1]);
    const int chosen = browser->selectedId();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        network::server().answerNext(c.reply);
        // Held before the click, as a quick reply could otherwise replace the downloading message
        // before it is checked.
        network::server().hold();
        click(*browser->button(Screen::PERFORM));
        EXPECT_FALSE(browser->inputEnabled());
        EXPECT_EQ(PopUpHandler::instance().displayText()->text(), text(Screen::TEXT.downloading));
        network::server().release();
        // Waits for the message to change and not for input to return: input stays off while the
        // notice is up, until confirm() closes it.
        ASSERT_TRUE(waitFor([&] {
            return PopUpHandler::instance().displayText()->text() != text(Screen::TEXT.downloading);
        }));
        EXPECT_EQ(PopUpHandler::instance().displayText()->text(), text(c.notice));
        EXPECT_FALSE(browser->inputEnabled());
        confirm();
        EXPECT_TRUE(browser->inputEnabled());
        EXPECT_EQ(browser->selectedId(), chosen);
        EXPECT_TRUE(browser->rows()[1]->isChosen());
        EXPECT_TRUE(browser->button(Screen::PERFORM)->isActive());
        // No change of screen may have been started for a song that cannot be played.
        EXPECT_EQ(zandrel::TransitionScreen::instance().state(), zandrel::TransitionScreen::State::Idle);
    }
    // The real song downloads and the gig screen is loaded with it.
    click(*browser->button(Screen::PERFORM));
    ASSERT_TRUE(waitFor([&] {
        return dynamic_cast<zandrel::GameScreen*>(zandrel::TransitionScreen::instance().currentScreen().get()) != nullptr;
    }));
    EXPECT_FALSE(browser->inputEnabled());
}

// Needs no server or fixture: replies are built by hand, turned into a request by buildRequest()
// and read back by ScreenRequests::performance(), the path a finished download takes to the gig
// screen.
TEST(NetworkRequest, ChartTextsDecodeToTheSongTheyHold) {
    const auto& sounds = zandrel::SoundReference::instance().getSoundList();
    const auto loop = std::find_if(sounds.begin(), sounds.end(), [](const auto& s) { return s.instrumentID >= 0; });
    // The later start is written first, so that the order checked below can only come from
    // sorting.
    const std::string array = R"([{"id":)" + std::to_string(loop->id) + R"(,"st":4000},{"id":)" +
                              std::to_string(loop->id) + R"(,"st":0}])";
    // Trailing spaces leave the JSON's meaning alone and only lengthen it until the encoder breaks
    // the line.
    std::string lines = rt::Base64::encode(array + std::string(60, ' '));  // two lines
    std::string escaped = lines;
    // Turns each real line break into the two characters backslash and n. The loop ends because
    // the replacement holds no line break itself.
    for (size_t at; (at = escaped.find('\n')) != std::string::npos;) escaped.replace(at, 1, "\\n");
    // Without a line break in the encoded text both forms would be the same, and the comparison
    // below would prove nothing.
    ASSERT_NE(lines, escaped);
    zandrel::SongInfoReply a{zandrel::ReplyOutcome::ACCEPTED, lines, 3.6};
    zandrel::SongInfoReply b{zandrel::ReplyOutcome::ACCEPTED, escaped, 3.6};
    const auto ra = Screen::buildRequest("new", 77, "vtStr151", a);
    // A chart text decodes to the same song whether its line breaks are real or written out.
    EXPECT_EQ(ra, Screen::buildRequest("new", 77, "vtStr151", b));
    const auto r = zandrel::ScreenRequests::performance(ra);
    EXPECT_EQ(r.mode, zandrel::PerformanceRequest::Mode::Network);
    EXPECT_EQ(r.networkId, 77);
    EXPECT_DOUBLE_EQ(r.rating, 3.6);
    EXPECT_EQ(r.name, "vtStr151") << "a title that looks like a text id stays as written";
    ASSERT_EQ(r.song["array"].size(), 2u);
    EXPECT_EQ(r.song["array"][0]["st"], 0) << "sorted by start";

    // Ratings out of range are kept to what five stars show.
    for (auto [given, kept] : {std::pair{9.0, 5.0}, std::pair{-2.0, 0.0}, std::pair{1e300, 5.0}}) {
        a.rating = given;
        EXPECT_DOUBLE_EQ(zandrel::ScreenRequests::performance(Screen::buildRequest("new", 1, "x", a)).rating, kept);
    }
    // The band's songs come from the catalogue; an id the game does not know plays the first one.
    for (auto [server, local] : {std::pair{4246670, -2}, std::pair{4241942, -11}, std::pair{123, -1}}) {
        const auto t = zandrel::ScreenRequests::performance(
            Screen::buildRequest("tallimo", server, "ignored", {zandrel::ReplyOutcome::ACCEPTED, "!!", 2}));
        EXPECT_TRUE(t.franchise);
        EXPECT_EQ(t.networkId, server);
        EXPECT_EQ(t.name, zandrel::SoundReference::instance().getSoundDataByID(local)->name);
    }
}

}  // namespace
