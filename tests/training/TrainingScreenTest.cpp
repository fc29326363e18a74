/*
 * Checks the training screen, first through its static price, colour and offer functions, then on
 * a headless stage. The stage tests share one pattern: they set cash, levels or equipment on the
 * PlayerData singleton, build the screen, tap a member or the exit, and may answer the pop-up that
 * opens. What follows is read from three places: the profile, the screen's input flag and the
 * screen switcher. The profile is prepared before the tap, because the tap decides which pop-up
 * appears. Time moves only when a test runs frames, so the waits between steps are part of what is
 * checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TrainingFixture.hpp"
#include "instruments/InstrumentReference.hpp"
#include "quorvengine/Localization.hpp"
#include "runtime/app/App.hpp"
#include "lprintf.hpp"
#include "runtime/crypto/Base64.hpp"
#include "screens/Tutorial.hpp"
#include "screens/map/MapScreen.hpp"
#include "screens/misc/TextDisplay.hpp"
#include "screens/misc/AnimatedBitmapSequence.hpp"
#include "screens/misc/PopUpButton.hpp"
#include "screens/training/MemberTrainingDisplay.hpp"

using zandrel::InstrumentReference;
using zandrel::Localization;
using zandrel::MemberTrainingDisplay;
using zandrel::PlayerData;
using zandrel::TrainingScreen;
using zandrel::TransitionScreen;

namespace {

// Rows of TrainingScreen::MEMBERS. They serve both to find a member on the stage and to read its
// nameId, so they must follow that table if its order changes.
constexpr size_t ORRIK = 0, KESH = 1, TEV = 5;

// One row of expectations for a level: what the name, its colour, its backing and the next level's
// price must be.
struct LevelCase {
    int level;
    const char* nameId;
    uint32_t colour;
    int64_t price;  // of the next level; 0 for none
    bool onPaper;   // the name's backing is light: a dark colour would not read on ink
};

// The prices rise by 600 a level from 200, that is 600 * level - 400: level 1 gives 200, level 4
// gives 2000, level 9 gives 5000. The formula would go on at level 10, but there is no level to
// sell there, hence the 0.
const std::vector<LevelCase> LEVELS = {
    {1, "vtStr054", 0xFFFFFF, 200, false},  {2, "vtStr337", 0xFF9900, 800, false},
    {3, "vtStr033", 0x00FF99, 1400, false}, {4, "vtStr023", 0x9900FF, 2000, true},
    {5, "vtStr181", 0xFF00FF, 2600, false}, {6, "vtStr208", 0xFF0000, 3200, false},
    {7, "vtStr384", 0xFFFF00, 3800, false}, {8, "vtStr308", 0x00FF00, 4400, false},
    {9, "vtStr489", 0x00FFFF, 5000, false}, {10, "vtStr274", 0x0000FF, 0, true},
};

TEST(TrainingLevels, NamesColoursPricesAndOffersAtEveryLevel) {
    using Offer = TrainingScreen::Offer;
    for (const auto& c : LEVELS) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        EXPECT_EQ(PlayerData::getLevelName(c.level), c.nameId);
        EXPECT_EQ(TrainingScreen::getColor(c.level), c.colour);
        // The backing is chosen from the colour alone. Only the two dark colours, 0x9900FF at
        // level 4 and 0x0000FF at level 10, take the light paper; the other eight stand on ink.
        EXPECT_EQ(TrainingScreen::backingFor(c.colour),
                  c.onPaper ? TrainingScreen::LOOK.levelNamePaper : TrainingScreen::LOOK.levelNameInk);
        // A million exceeds every price in the table, so the answer here comes from the level and
        // not from a lack of cash. The price checks below are skipped because nothing follows
        // level 10.
        if (c.level == 10) {
            EXPECT_EQ(TrainingScreen::offerFor(c.level, 1'000'000), Offer::HighestLevel);
            continue;
        }
        EXPECT_EQ(TrainingScreen::price(c.level), c.price);
        EXPECT_EQ(TrainingScreen::offerFor(c.level, c.price), Offer::Training);           // exactly enough
        // Together with the line above this pins the comparison as "at least the price": at level
        // 1, 200 buys the training and 199 does not.
        EXPECT_EQ(TrainingScreen::offerFor(c.level, c.price - 1), Offer::NotEnoughCash);  // one short
    }
    // Outside 1 to 10: no name, black, and nothing to sell (level 0 would cost -400).
    for (int level : {0, -3, 11}) {
        SCOPED_TRACE("level " + std::to_string(level));
        EXPECT_EQ(PlayerData::getLevelName(level), "");
        EXPECT_EQ(TrainingScreen::getColor(level), 0x000000u);
        // With this much cash a level judged by its price alone would be on sale, so the range has
        // to decide before the cash does.
        EXPECT_EQ(TrainingScreen::offerFor(level, 1'000'000), Offer::HighestLevel);
    }
}

class TrainingScreenTest : public TrainingFixture {
protected:
    // Finds a member by name among those built so far. It gives null before the member's frame has
    // come and after remove() has emptied the list, so callers that dereference it must have run
    // buildTraining() first.
    std::shared_ptr<zandrel::AnimatedBitmapSequence> member(size_t row) const {
        for (const auto& m : training->members())
            if (m->name == TrainingScreen::MEMBERS[row].name) return m;
        return nullptr;
    }
    // Presses a pop-up button and runs only two frames after the release, so that a test sees the
    // state right after the answer and not after the pop-up has closed. The assertion leaves this
    // helper alone on a null button; the calling test goes on.
    void answer(const zandrel::PopUpButtonPtr& button) {
        ASSERT_TRUE(button);
        tapObject(*button, 2);
    }
};

TEST_F(TrainingScreenTest, BuildsOneMemberAFrameInTableOrderThenShowsThemStillForTwoSeconds) {
    training = std::make_shared<TrainingScreen>();
    bool ready = false;
    training->init([&] { ready = true; }, nullptr);
    // The loop advances the build by hand instead of through buildTraining(), to look at it after
    // every frame. The whole build takes MEMBERS.size() + 2 frames: one a member, one for the
    // decor, and one before the callback.
    for (size_t i = 1; i <= TrainingScreen::MEMBERS.size(); ++i) {
        frames(1);
        ASSERT_EQ(training->members().size(), i);
        EXPECT_EQ(training->members().back()->name, TrainingScreen::MEMBERS[i - 1].name);
        EXPECT_FALSE(ready);
    }
    frames(1);  // the decor, the exit and the cash line
    EXPECT_FALSE(ready);
    EXPECT_TRUE(training->container()->childByName(TrainingScreen::NAME_CASH));
    frames(1);
    EXPECT_TRUE(ready);

    training->show(*screen);
    const int64_t shown = clock->nowMs();
    // Stops just short of the two seconds, when the members must still be on their first frame.
    run(1.9);
    for (const auto& m : training->members()) {
        EXPECT_EQ(m->frameTime(), 33);
        EXPECT_EQ(m->currentIndex(), 0) << m->name;
    }
    // The first tick carries everything since show: about two seconds of art, wrapped.
    run(0.15);
    for (const auto& m : training->members()) {
        SCOPED_TRACE(m->name);
        const int64_t ms = clock->nowMs() - shown;
        // The earliest moment at which the members can have moved: the two-second delay and one 16
        // ms frame. The two runs add up to about 2050 ms, which is past 2016.
        const int64_t first = 2000 + 16;
        ASSERT_GE(ms, first);
        // Two seconds were carried in one tick, then one frame of 16 ms each tick after.
        EXPECT_NEAR(m->currentIndex(), (ms / 33) % m->totalFrames(), 1);
    }
}

TEST_F(TrainingScreenTest, LevelNamesShowTheProfileLevelInItsColour) {
    PlayerData& p = PlayerData::instance();
    // A new profile starts at level 1, so five steps reach 6.
    for (int i = 1; i < 6; ++i) p.levelUpInstrument(InstrumentReference::DRUMS);  // Kesh at 6
    buildTraining();
    const auto kesh = training->container()->childByName("keshLevel");
    const auto orrik = training->container()->childByName("orrikLevel");
    ASSERT_TRUE(kesh && orrik);
    // The label is centred over the member on its tag, whose point stops just above the
    // highest point of the member's drawing over all its frames.
    const auto m = member(KESH);
    EXPECT_DOUBLE_EQ(kesh->x, m->x);
    const auto back = training->container()->childByName(std::string("kesh") + TrainingScreen::NAME_LEVEL_BACK_SUFFIX);
    ASSERT_TRUE(back);
    // Children are drawn in index order, so the backing needs the lower index to lie under the
    // text.
    EXPECT_LT(training->container()->childIndex(back.get()), training->container()->childIndex(kesh.get()));
    rt::Rect drawn;
    // A member's bounds change with its pose. The union over every frame gives the highest point
    // it ever reaches, which the tag must clear even though the member is still when the screen
    // opens.
    for (int k = 0; k < m->totalFrames(); ++k) {
        m->gotoAndStop(k);
        drawn = drawn.united(m->getBounds(nullptr));
    }
    EXPECT_NEAR(back->getBounds(nullptr).bottom(), drawn.y - TrainingScreen::LOOK.levelNameGap * zandrel::GlobalUtil::instance().bgScaleFactor, 1);
    // A red label (level 6) against a white one (level 1): the pixel colour of its text.
    auto colourOf = [](const rt::DisplayObject& label) {
        // The cast is unchecked, so this works only for labels that are TextDisplay objects.
        const auto& item = static_cast<const zandrel::TextDisplay&>(label).item();
        const auto& data = *item->bitmapData;
        uint64_t r = 0, g = 0, b = 0, n = 0;
        for (int y = 0; y < data.height(); ++y)
            for (int x = 0; x < data.width(); ++x) {
                const uint32_t px = data.getPixel32(x, y);
                // The top byte is alpha. Half-transparent edge pixels mix colours and would pull
                // the average away from the text's own colour.
                if ((px >> 24) < 250) continue;
                const uint32_t rr = (px >> 16) & 0xFF, gg = (px >> 8) & 0xFF, bb = px & 0xFF;
                if (rr + gg + bb < 200) continue;  // the black shadow
                r += rr, g += gg, b += bb, ++n;
            }
        // With no pixel left the result is empty, which is why the size is asserted before a
        // channel is read.
        return n ? std::vector<uint64_t>{r / n, g / n, b / n} : std::vector<uint64_t>{};
    };
    const auto red = colourOf(*kesh), white = colourOf(*orrik);
    ASSERT_EQ(red.size(), 3u);
    ASSERT_EQ(white.size(), 3u);
    EXPECT_GT(red[0], 200u);
    // Green separates the two labels: near 0 for red, near 255 for white. The limits leave room
    // for smoothing inside the letters.
    EXPECT_LT(red[1], 60u);
    EXPECT_GT(white[1], 200u);
    EXPECT_GT(white[2], 200u);
}

TEST_F(TrainingScreenTest, OneShortOfThePriceTellsThePriceAndMovesNothing) {
    PlayerData& p = PlayerData::instance();
    p.setCash(199);
    buildTraining();
    // Runs past the two still seconds, so the tap meets a member that is already moving.
    run(2.2);
    tapObject(*member(ORRIK));
    ASSERT_TRUE(popUpOpen());
    EXPECT_EQ(popUpText(), Localization::getTranslation(zandrel::SharedText::NO_MONEY) + "\n" +
                               Localization::getTranslation(TrainingScreen::TEXT.costTrainingScreen) + " $ 200");
    EXPECT_FALSE(training->inputEnabled());
    answer(zandrel::PopUpHandler::instance().okButton());
    // Input comes back once the pop-up has gone, not on the press of OK, so its closing needs
    // these frames.
    frames(40);
    EXPECT_TRUE(training->inputEnabled());
    EXPECT_EQ(p.cash(), 199);
    EXPECT_EQ(p.getInstrumentLevel(InstrumentReference::BASS_GUITAR), 1);
}

TEST_F(TrainingScreenTest, AtTheHighestLevelNothingIsCharged) {
    PlayerData& p = PlayerData::instance();
    // Nine steps from level 1 reach 10, the last level.
    for (int i = 1; i < 10; ++i) p.levelUpInstrument(InstrumentReference::ACOUSTIC_GUITAR);
    p.setCash(1'000'000);
    buildTraining();
    tapObject(*member(TEV));
    ASSERT_TRUE(popUpOpen());
    EXPECT_EQ(popUpText(), Localization::getTranslation(TrainingScreen::MEMBERS[TEV].nameId) + " " +
                               Localization::getTranslation(TrainingScreen::TEXT.maxlvl));
    answer(zandrel::PopUpHandler::instance().okButton());
    EXPECT_EQ(p.cash(), 1'000'000);
    EXPECT_EQ(p.getInstrumentLevel(InstrumentReference::ACOUSTIC_GUITAR), 10);
}

TEST_F(TrainingScreenTest, AStoredProfileWithALevelOutOfRangeIsRefusedWhole) {
    PlayerData& p = PlayerData::instance();
    p.setCash(5000);
    // The export is Base64 around JSON text. It is decoded so that one list can be replaced while
    // the rest of the record stays valid; only the levels can then be the reason for a refusal.
    const std::string good = rt::Base64::decode(p.exportToString(false));
    // One level below the range and one above it, at different places in the list, so that a check
    // of the first entry or of one bound would not be enough.
    for (const char* bad : {"[0,1,1,1,1,1]", "[1,1,1,1,11,1]"}) {
        std::string text = good;
        const auto at = text.find("\"instrumentLevels\":");
        ASSERT_NE(at, std::string::npos);
        const auto end = text.find(']', at);
        // Replaces from the key up to and including the closing bracket, hence end + 1 - at.
        text.replace(at, end + 1 - at, std::string("\"instrumentLevels\":") + bad);
        EXPECT_FALSE(p.importFromString(rt::Base64::encode(text), false)) << bad;
        EXPECT_EQ(p.cash(), 5000);
        for (int type = 0; type < 6; ++type) EXPECT_EQ(p.getInstrumentLevel(type), 1);
    }
}

TEST_F(TrainingScreenTest, ExactlyEnoughCashAskesPaysOnceAndLeavesForTheCutscene) {
    PlayerData& p = PlayerData::instance();
    p.setCash(200);
    buildTraining();
    tapObject(*member(KESH));
    ASSERT_TRUE(popUpOpen());
    EXPECT_EQ(popUpText(), zandrel::lprintf(TrainingScreen::TEXT.train,
                                            {{"cost", "$200"}, {"member", Localization::getTranslation("vtStr060")}}));
    EXPECT_EQ(p.cash(), 200);  // nothing until Yes
    answer(zandrel::PopUpHandler::instance().yesButton());
    EXPECT_EQ(p.cash(), 0);
    EXPECT_EQ(p.getInstrumentLevel(InstrumentReference::DRUMS), 2);
    EXPECT_FALSE(training->inputEnabled());
    // The switcher carries the cutscene with its request.
    auto cutscene = std::dynamic_pointer_cast<MemberTrainingDisplay>(TransitionScreen::instance().currentScreen());
    ASSERT_TRUE(cutscene);
    // Waits for the change to end, but for 200 frames at most, so a switcher that never came to
    // rest would not hang the run.
    for (int i = 0; i < 200 && TransitionScreen::instance().state() != TransitionScreen::State::Idle; ++i) frames(1);
    ASSERT_TRUE(cutscene->clip());
    EXPECT_EQ(cutscene->clip()->artFile().find("TrainingKeshCutscene") != std::string::npos, true);
    // With the pointer dropped, TearDown skips its own remove() on a screen that has been removed
    // already.
    training.reset();  // removed by the switcher
}

// A training the store cannot write: nothing paid, nothing learnt, in memory
// and in the store; the player is told and stays on the screen, free to try again.
TEST_F(TrainingScreenTest, ATrainingTheStoreRefusesIsToldAndMovesNothing) {
    PlayerData& p = PlayerData::instance();
    p.setCash(200);
    buildTraining();
    tapObject(*member(KESH));
    // Writes are refused only after the question is open, so the refusal meets the payment made on
    // Yes and nothing before it. They are allowed again before the frames run on.
    ASSERT_TRUE(rt::KeyValueStore::instance().refuseWrites(true));
    answer(zandrel::PopUpHandler::instance().yesButton());
    ASSERT_TRUE(rt::KeyValueStore::instance().refuseWrites(false));
    frames(40);
    EXPECT_EQ(popUpText(), Localization::getTranslation(zandrel::SharedText::UNSAVED));
    EXPECT_EQ(p.cash(), 200);
    EXPECT_EQ(p.getInstrumentLevel(InstrumentReference::DRUMS), 1);
    EXPECT_EQ(TransitionScreen::instance().currentScreen(), nullptr) << "no cutscene";
    // Loads the guest again from the store, so the checks below see what was written and not what
    // memory still held.
    p.initGuest();  // what a restart reads
    EXPECT_EQ(p.cash(), 200);
    EXPECT_EQ(p.getInstrumentLevel(InstrumentReference::DRUMS), 1);
    answer(zandrel::PopUpHandler::instance().okButton());
    frames(40);
    EXPECT_TRUE(training->inputEnabled());
    tapObject(*member(KESH));
    answer(zandrel::PopUpHandler::instance().yesButton());
    EXPECT_EQ(p.getInstrumentLevel(InstrumentReference::DRUMS), 2) << "the second try, stored";
    EXPECT_EQ(p.cash(), 0);
    training.reset();  // removed by the switcher
}

TEST_F(TrainingScreenTest, NoAnswersTheQuestionWithNothingMoved) {
    PlayerData& p = PlayerData::instance();
    p.setCash(900);
    // At 800 for the next level, 900 is enough, so the tap opens the question and not the message
    // about missing money.
    p.levelUpInstrument(InstrumentReference::BASS_GUITAR);  // 2: 800
    buildTraining();
    tapObject(*member(ORRIK));
    ASSERT_TRUE(popUpOpen());
    answer(zandrel::PopUpHandler::instance().noButton());
    frames(40);
    EXPECT_TRUE(training->inputEnabled());
    EXPECT_EQ(p.cash(), 900);
    EXPECT_EQ(p.getInstrumentLevel(InstrumentReference::BASS_GUITAR), 2);
    EXPECT_EQ(TransitionScreen::instance().currentScreen(), nullptr);
}

TEST_F(TrainingScreenTest, EachMemberHoldsTheEquippedModel) {
    // Kesh's first frame with the starting kit, then with the tenth model.
    auto firstFrame = [this] {
        buildTraining();
        const auto m = member(KESH);
        const rt::Rect b = m->getBounds(nullptr);
        std::vector<uint32_t> px;
        auto frame = app->grabFrame();
        for (int y = static_cast<int>(b.y); y < static_cast<int>(b.y + b.height); y += 2)
            for (int x = static_cast<int>(b.x); x < static_cast<int>(b.x + b.width); x += 2)
                px.push_back(frame->getPixel32(x, y));
        training->remove();
        training.reset();
        return px;
    };
    const auto starting = firstFrame();
    PlayerData& p = PlayerData::instance();
    const auto& catalogue = InstrumentReference::instance();
    int best = -1;
    // Ids without an entry give null and are passed over. There is no break, so the last match
    // below 60 is used.
    for (int id = 0; id < 60; ++id)
        if (const auto* d = catalogue.getInstrumentDataByID(id); d && d->instrumentID == InstrumentReference::DRUMS &&
                                                                  d->frameNumber == 10)
            best = id;
    ASSERT_GE(best, 0);
    p.obtainInstrument(best);
    p.changeEquippedInstrument(InstrumentReference::DRUMS, best);
    // Makes sure the change of equipment took effect before the pictures are compared.
    ASSERT_EQ(p.getEquippedInstrument(InstrumentReference::DRUMS), best);
    const auto golden = firstFrame();
    EXPECT_NE(starting, golden);
}

TEST_F(TrainingScreenTest, TheExitLeavesOnceForTheMap) {
    buildTraining();
    frames(8);
    const auto exit = training->container()->childByName(TrainingScreen::NAME_EXIT);
    ASSERT_TRUE(exit);
    // One frame after the release is enough for the request, and leaves the second tap below to
    // fall while the change of screens is still under way.
    tapObject(*exit, 1);
    const auto map = std::dynamic_pointer_cast<zandrel::MapScreen>(TransitionScreen::instance().currentScreen());
    ASSERT_TRUE(map);
    EXPECT_FALSE(training->inputEnabled());
    tapObject(*exit, 1);  // a second request would follow the first
    for (int i = 0; i < 300 && TransitionScreen::instance().state() != TransitionScreen::State::Idle; ++i) frames(1);
    // Ten more frames give a second request, had one been queued, the time to replace the map.
    frames(10);
    EXPECT_EQ(TransitionScreen::instance().currentScreen(), map);
    training.reset();  // removed by the switcher
}

TEST_F(TrainingScreenTest, LeavingWithinTwoSecondsCancelsTheTick) {
    buildTraining();
    run(1.0);
    // A copy of the list: it keeps the members alive after remove() has emptied the screen's own,
    // so their frames can still be read.
    auto members = training->members();
    training->remove();
    ASSERT_TRUE(training->members().empty());
    // One second before leaving and two after it pass the moment at which the members would have
    // started.
    run(2.0);  // a tick would reach the removed members
    for (const auto& m : members) EXPECT_EQ(m->currentIndex(), 0);
    training.reset();
}

TEST_F(TrainingScreenTest, FirstVisitOpensTheTutorialOverStillMembers) {
    // The fixture's SetUp has marked this tutorial as seen; resetting the guest profile makes the
    // visit a first one again.
    PlayerData::instance().initGuest();
    PlayerData::instance().resetData();
    buildTraining();
    frames(40);
    EXPECT_TRUE(training->tutorial()->isOpen());
    EXPECT_FALSE(training->inputEnabled());
    run(2.2);
    // The members move 2 s after show, tutorial or not.
    int moved = 0;
    // Counts the members that are off frame 0. One alone may have wrapped back to it at this
    // instant, so a single moved member is enough.
    for (const auto& m : training->members()) moved += m->currentIndex() != 0;
    EXPECT_GT(moved, 0);
}

}  // namespace
