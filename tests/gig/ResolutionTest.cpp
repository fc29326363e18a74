/*
 * Checks the panel that closes a run, first its arithmetic through static calls (pay, fame, rank,
 * raised score, zero padding), then the panel itself on a headless stage. The Panel fixture owns
 * the guest profile, the container the panel opens in and two counters fed by the retry and exit
 * callbacks. A stage test builds a panel with make(), feeds it a tracker from run() through
 * show(), and steps frames until the animations have finished. The profile is a process-wide
 * instance, so tests set the fame, items or cash they depend on, or compare with a value read
 * beforehand. Expected pay and scores come from the functions that the arithmetic tests pin to
 * literal numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "GigStageFixture.hpp"
#include "../score/GigProfile.hpp"
#include "items/ItemReference.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/app/Assets.hpp"
#include "runtime/text/TextField.hpp"
#include "score/ScoreReference.hpp"
#include "score/ScoreTracker.hpp"
#include "screens/game/BackgroundReference.hpp"
#include "screens/game/ResolutionDisplay.hpp"
#include "screens/misc/Overlay.hpp"
#include "screens/misc/PopUpHandler.hpp"

using zandrel::BackgroundReference;
using zandrel::ResolutionDisplay;
using zandrel::ScoreReference;
using zandrel::ScoreTracker;

namespace {

TEST(ResolutionArithmetic, PayFollowsTheVenueCostPercentageAndScoreInItsOwnRoundings) {
    struct Row {
        const char* what;
        int cost, percentage, goodNotes;
        int64_t finalScore, pay;
    };
    // The rows fit 2 x cost x percentage / 100 plus finalScore x cost / 2000 / (2000 - goodNotes),
    // fractions dropped. Arena: 4000 + 1200000 / 1600 = 4750. Diner at 80 %: cost 10 gives 16, and
    // 300000 / 1750 x 10 / 2000 adds about 0.86, which is lost. At 22 % the exact product would be
    // 44, so the 43 pins floating-point truncation; rounding to nearest would break that row.
    const Row rows[] = {
        {"arena at 100 %", 2000, 100, 400, 1200000, 4750},
        {"diner (cost 0 pays as 10) at 80 %", 0, 80, 250, 300000, 16},
        {"cost 100 at 22 %: the base falls just short of 44", 100, 22, 0, 0, 43},
        {"diner at 0 %: only the score term pays", 0, 0, 0, 400000, 1},
        {"diner at 50 % without score", 0, 50, 0, 0, 10},
        {"cost 100 at 100 %, nothing scored", 100, 100, 0, 0, 200},
    };
    for (const Row& r : rows) EXPECT_EQ(ResolutionDisplay::pay(r.cost, r.percentage, r.goodNotes, r.finalScore), r.pay) << r.what;
}

TEST(ResolutionArithmetic, RunsOfTwoThousandGoodNotesOrMorePayAsAtNineteenNinetyNine) {
    // 2000 - S would divide by zero (or flip the sign of the score term).
    const int64_t at1999 = ResolutionDisplay::pay(2000, 100, 1999, 1000000);
    // With 1999 good notes the divisor is 1, so the whole score of 1000000 is paid on top of the
    // base of 4000.
    EXPECT_EQ(at1999, 4000 + 1000000);
    for (int s : {2000, 2001, 5000, 1 << 30}) EXPECT_EQ(ResolutionDisplay::pay(2000, 100, s, 1000000), at1999) << s;
    // With no score the capped count must leave the base alone, again 4000.
    EXPECT_EQ(ResolutionDisplay::pay(2000, 100, 2000, 0), 4000);
}

TEST(ResolutionArithmetic, FameGainsGrowWithThePercentageAndLossesDoNot) {
    struct Row {
        const char* what;
        double base, fame;
        int percentage;
        double change;
    };
    // A gain fits base x (1 + (percentage - 50) / 100) / (1 + fame / 2), a loss -base / (1 + fame
    // / 2). Theatre: 0.45 x 1.42 / 2 = 0.3195. Arena at fame 4: 0.8 x 1.5 / 3 = 0.4, or -0.8 / 3
    // below 50 %. The 50 % row is the lowest gain and the 49 % row the first loss, so the sign
    // turns between them.
    const Row rows[] = {
        {"arena, fame 0, 100 %", 0.8, 0, 100, 1.2},
        {"diner, fame 0, 50 %", 0.1, 0, 50, 0.1},
        {"arena, fame 4, 100 %", 0.8, 4, 100, 0.4},
        {"arena, fame 4, 49 %", 0.8, 4, 49, -0.8 / 3},
        {"arena, fame 4, 0 %: the same loss", 0.8, 4, 0, -0.8 / 3},
        {"theatre, fame 2, 92 %", 0.45, 2, 92, 0.3195},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(ResolutionDisplay::fameChange(r.base, r.fame, r.percentage), r.change, 1e-12) << r.what;
}

TEST(ResolutionArithmetic, RankBoundsBelongToTheHigherRank) {
    // Both sides of each bound are listed: 92, 83, 70 and 50 are the lowest percentages of ranks 0
    // to 3, and anything lower is rank 4. Rank 0 is the best.
    const std::pair<int, int> rows[] = {{100, 0}, {92, 0}, {91, 1}, {83, 1}, {82, 2}, {70, 2},
                                        {69, 3},  {50, 3}, {49, 4}, {0, 4}};
    for (auto [p, rank] : rows) EXPECT_EQ(ResolutionDisplay::rankOf(p), rank) << p;
    EXPECT_STREQ(ResolutionDisplay::remarkOf(0), "vtStr338");
    EXPECT_STREQ(ResolutionDisplay::remarkOf(4), "vtStr564");
}

TEST(ResolutionArithmetic, ScoreItemRaisesAndTruncatesTheFinalScore) {
    // 123456 raised by 10 per cent is 135801.6; the fraction is dropped, not rounded up.
    EXPECT_EQ(ResolutionDisplay::bonusScore(123456, 10), 135801);
    EXPECT_EQ(ResolutionDisplay::bonusScore(123456, 0), 123456);
    EXPECT_EQ(ResolutionDisplay::bonusScore(1000, 50), 1500);
}

TEST(ResolutionArithmetic, ZeroPadFillsToTheWidthAndNeverCuts) {
    EXPECT_EQ(ResolutionDisplay::zeroPad(7, 4), "0007");
    EXPECT_EQ(ResolutionDisplay::zeroPad(0, 9), "000000000");
    EXPECT_EQ(ResolutionDisplay::zeroPad(12345, 4), "12345");
    // Ten digits in a width of nine come back whole: the width is a minimum, so a large score
    // keeps its leading digit.
    EXPECT_EQ(ResolutionDisplay::zeroPad(1234567890, 9), "1234567890");
}

// The panel on a headless stage with the game's art and texts, over a guest profile.
class Panel : public GigStageFixture {
protected:
    void SetUp() override {
        GigStageFixture::SetUp();
        profile = std::make_unique<GigProfile>();
        parent = std::make_shared<rt::Container>();
        stage().addChild(parent);
        // The area is static and outlives a test, so it is set for each one. The diner's low cost
        // and fame base of 0.1 are what the gig tests calculate with.
        BackgroundReference::currentArea = BackgroundReference::DINER;
    }
    void TearDown() override {
        // The panel goes first, while its parent container and the profile still exist. The
        // profile is released only after the frames that let the dimmer finish.
        panel.reset();
        parent->removeFromParent();
        stepFrames(60);  // the dimmer fades out
        profile.reset();
        GigStageFixture::TearDown();
    }
    void make(bool gig) {
        // The callbacks only count, so a test can tell a press that was passed on from one the
        // panel held back. With gig true there is no retry button; false is practice, which has
        // both buttons.
        panel = std::make_unique<ResolutionDisplay>([this] { ++retries; }, [this](zandrel::Button&) { ++exits; }, gig);
    }
    static ScoreTracker run(int perfect, int miss) {
        // The tracker holds nothing but PERFECT and MISS notes, so the percentage is the share of
        // PERFECT ones: 9 and 1 give 90.
        ScoreTracker t;
        for (int i = 0; i < perfect; ++i) t.addScoreCount(ScoreReference::PERFECT);
        for (int i = 0; i < miss; ++i) t.addScoreCount(ScoreReference::MISS);
        return t;
    }

    std::unique_ptr<GigProfile> profile;
    std::shared_ptr<rt::Container> parent;
    std::unique_ptr<ResolutionDisplay> panel;
    int retries = 0, exits = 0;
};

// In every language and for every rank, the remark takes two lines (three
// in small type where the words are long) under the badge and above the
// buttons, the fame label keeps clear of its star row and the pay line
// inside its well.
TEST_F(Panel, TheRemarkAndTheFameLabelFitInEveryLanguage) {
    const double sf = zandrel::GlobalUtil::instance().scaleFactor;
    // PERFECT and MISS notes giving 100, 90, 80, 60 and 0 per cent: one run a rank.
    const std::pair<int, int> runs[] = {{10, 0}, {9, 1}, {8, 2}, {6, 4}, {0, 1}};
    for (const std::string& language : zandrel::Localization::languages()) {
        zandrel::Localization::setLanguage(language);
        make(false);
        const auto& main = panel->main();
        const rt::Rect back = main->childAt(0)->getBounds(main.get());
        const rt::Rect fame = main->descendantByName(ResolutionDisplay::NAME_FAME)->getBounds(main.get());
        const rt::Rect stars = panel->stars()->getBounds(main.get());
        EXPECT_LE(fame.x + fame.width + 10 * sf, stars.x) << language;
        EXPECT_GE(fame.x, back.x) << language;
        // y grows downwards, so the smaller y is the upper edge of the higher button. The retry
        // button can be read here because this is a practice panel.
        const double buttonsTop =
            std::min(panel->exitButton()->getBounds(main.get()).y, panel->retryButton()->getBounds(main.get()).y);
        for (size_t rank = 0; rank < std::size(runs); ++rank) {
            panel->show(*parent, run(runs[rank].first, runs[rank].second));
            stepFrames(200);  // the badge has grown
            // The runs are ordered so that their index equals the rank: 100, 90, 80, 60 and 0 per
            // cent fall into ranks 0 to 4. A wrong rank stops the test, since the wrong remark
            // would be measured.
            ASSERT_EQ(panel->lastRank(), static_cast<int>(rank));
            const auto& remark = panel->remark();
            SCOPED_TRACE(language + ": " + remark->text());
            const int lines = remark->numLines();
            EXPECT_TRUE(lines <= 2 || (lines == 3 && remark->fontSize() < 30 * sf)) << lines << " lines";
            const rt::Rect r = remark->getBounds(main.get());
            EXPECT_LE(r.y + r.height, buttonsTop);
            EXPECT_TRUE(r.intersected(main->descendantByName("resolutionBadge")->getBounds(main.get())).isEmpty());
            EXPECT_LE(r.x + r.width, back.x + back.width);
            // The pay line (practice's note, the longest) keeps inside the lower well (x -330 to 20).
            const rt::Rect pay = panel->payLine()->getBounds(main.get());
            EXPECT_GE(pay.x, (-330 + 8) * sf) << panel->payLine()->text();
            EXPECT_LE(pay.x + pay.width, (20 - 8) * sf) << panel->payLine()->text();
            panel->hide();
            stepFrames(60);
        }
        panel.reset();
    }
    zandrel::Localization::setLanguage(zandrel::Localization::EN);
}

TEST_F(Panel, AGigAtTheDinerPaysTheFormulaAndChangesFameWithoutRetry) {
    zandrel::PlayerData& p = zandrel::PlayerData::instance();
    const int64_t cash = p.cash();
    p.setFame(0);
    make(true);
    EXPECT_FALSE(panel->retryButton());
    ScoreTracker t = run(40, 0);
    panel->show(*parent, t);
    // The diner's cost of 0 pays as 10, so 10 is passed directly.
    const int64_t expected = ResolutionDisplay::pay(10, 100, 40, t.getFinalScore());
    EXPECT_EQ(panel->lastPay(), expected);
    // Cash and fame are checked before any frame is stepped: show() books them at once, and the
    // count-up only displays them.
    EXPECT_EQ(p.cash(), cash + expected);
    EXPECT_NEAR(p.fame(), 0.15, 1e-12);  // 0.1 x (1 + 0.5)
    stepFrames(200);                     // count-up, badge and star row have run
    EXPECT_EQ(panel->_perfect, 40);
    EXPECT_EQ(panel->_score, t.getFinalScore());
    EXPECT_EQ(panel->lastRank(), 0);
    EXPECT_NEAR(panel->stars()->currentValue, 0.15, 1e-9);
    EXPECT_NE(panel->payLine()->text().find(std::to_string(expected)), std::string::npos) << panel->payLine()->text();
}

// A gig's end the store refuses: nothing of it is kept (pay, fame, the score
// item, the day), the player is told, and Exit tries again; it leaves only
// once the end is stored, and then the day has passed once.
TEST_F(Panel, AGigEndTheStoreRefusesIsToldAndExitTriesAgain) {
    zandrel::PlayerData& p = zandrel::PlayerData::instance();
    ASSERT_TRUE(p.obtainItem(2, 1));  // a score item
    ASSERT_TRUE(p.equipItem(2));
    // Copied after the item is equipped, so equality later also proves that the item was not used
    // up.
    const zandrel::ProfileRecord before = p.record();
    make(true);
    ScoreTracker t = run(40, 0);
    ASSERT_TRUE(rt::KeyValueStore::instance().refuseWrites(true));
    panel->show(*parent, t);
    stepFrames(200);
    EXPECT_EQ(p.record(), before) << "nothing of the gig's end kept in memory";
    ASSERT_TRUE(zandrel::PopUpHandler::instance().isOpen());
    EXPECT_EQ(zandrel::PopUpHandler::instance().displayText()->text(),
              zandrel::Localization::getTranslation(zandrel::SharedText::UNSAVED));
    const auto press = [this](zandrel::Button& button) {
        // The press lands on the button's own origin, converted to stage coordinates, and the
        // frames afterwards let its effects run.
        const rt::Point c = button.localToGlobal({0, 0});
        input().pointerDown(c.x, c.y);
        input().pointerUp(c.x, c.y);
        stepFrames(60);
    };
    press(*zandrel::PopUpHandler::instance().okButton());
    press(*panel->exitButton());
    EXPECT_EQ(exits, 0) << "the panel stays while the end is not stored";
    EXPECT_TRUE(zandrel::PopUpHandler::instance().isOpen()) << "told again";
    EXPECT_EQ(p.record(), before);
    press(*zandrel::PopUpHandler::instance().okButton());

    ASSERT_TRUE(rt::KeyValueStore::instance().refuseWrites(false));
    press(*panel->exitButton());
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(p.cash(), before.cash + panel->lastPay());
    // The end was tried three times, by show() and by two presses of Exit, yet the day moves by
    // one.
    EXPECT_EQ(p.currentDay(), before.currentDay + 1);
    EXPECT_EQ(p.getItemCountById(2), 0);
    p.initGuest();  // what a restart reads
    EXPECT_EQ(p.cash(), before.cash + panel->lastPay());
    EXPECT_EQ(p.currentDay(), before.currentDay + 1);
}

TEST_F(Panel, FameStaysInsideItsRangeAndTheStarsStayStill) {
    zandrel::PlayerData& p = zandrel::PlayerData::instance();
    struct Row {
        double before;
        int perfect, miss;
        double after;
    };
    // Each row would leave the range without a limit. At fame 5 a full run gains 0.15 / 3.5, about
    // 0.04; at 0.05 a loss of 0.1 / 1.025, about 0.098, would end below zero.
    for (Row r : {Row{5, 10, 0, 5}, Row{0, 0, 10, 0}, Row{0.05, 0, 10, 0}}) {
        p.setFame(r.before);
        make(true);
        ScoreTracker t = run(r.perfect, r.miss);
        panel->show(*parent, t);
        EXPECT_DOUBLE_EQ(p.fame(), r.after) << r.before;
        stepFrames(200);
        EXPECT_DOUBLE_EQ(panel->stars()->currentValue, r.after) << r.before;
        // Without this, the next make() would construct the new panel while the old one still
        // existed.
        panel.reset();
    }
}

TEST_F(Panel, ScoreItemIsConsumedAtEveryOpeningAndRaisesThePay) {
    zandrel::PlayerData& p = zandrel::PlayerData::instance();
    constexpr int SQUARE_CANDY = 0;  // score item, modifier 10
    ASSERT_EQ(zandrel::ItemReference::instance().getItemDataByID(SQUARE_CANDY)->modifier, 10);
    p.obtainItem(SQUARE_CANDY, 1);
    p.equipItem(SQUARE_CANDY);
    make(false);
    ScoreTracker t = run(30, 2);
    const int64_t cash = p.cash();
    panel->show(*parent, t);
    EXPECT_EQ(panel->lastScore(), ResolutionDisplay::bonusScore(t.getFinalScore(), 10));
    EXPECT_GT(panel->lastScore(), t.getFinalScore());
    // Practice uses up the item too, and its equipment slot falls back to -1, meaning empty.
    EXPECT_EQ(p.getItemCountById(SQUARE_CANDY), 0);
    EXPECT_EQ(p.getEquippedItem(zandrel::ItemReference::SCORE), -1);
    EXPECT_EQ(p.cash(), cash) << "practice pays nothing";
    // Retry: the screen's new run first, then the panel closes; the next opening has no item left.
    ASSERT_TRUE(panel->retryButton());
    stepFrames(200);
    panel->retryButton()->activate();
    rt::Point c = panel->retryButton()->localToGlobal({0, 0});
    input().pointerDown(c.x, c.y);
    input().pointerUp(c.x, c.y);
    EXPECT_EQ(retries, 1);
    EXPECT_FALSE(panel->isOpen());
    stepFrames(60);
    EXPECT_FALSE(panel->main()->parent());
    // The same tracker is shown again, so the lower score can only come from the item being gone.
    panel->show(*parent, t);
    EXPECT_EQ(panel->lastScore(), t.getFinalScore());
}

TEST_F(Panel, RemoveWhileCountingStopsEverything) {
    make(true);
    ScoreTracker t = run(5, 5);
    panel->show(*parent, t);
    // Ten frames are far fewer than the 200 other tests allow for the animations, so the removal
    // falls in the middle of them.
    stepFrames(10);
    // A copy of the pointer is held so that the container can still be asked for its parent after
    // remove().
    auto main = panel->main();
    panel->remove();
    EXPECT_FALSE(main->parent());
    stepFrames(200);  // nothing of the panel runs any more
    EXPECT_EQ(zandrel::Overlay::openLevels(), 0);
}

}  // namespace
