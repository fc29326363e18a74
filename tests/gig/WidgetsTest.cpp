/*
 * Puts a progress bar, the in-game menu and the instrument picker on a test stage and checks what
 * they show and answer. Clicks go in as pointer events at a picture's centre, and frames are
 * stepped by hand, so a test decides whether an animation has ended when it looks at the answers.
 * The callbacks write to local lists and counters, which show both missing and doubled answers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "GigStageFixture.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/app/Assets.hpp"
#include "screens/game/GameMenuPopUp.hpp"
#include "screens/game/InstrumentSelection.hpp"
#include "screens/game/ProgressBar.hpp"
#include "screens/misc/Overlay.hpp"

using zandrel::GameMenuPopUp;
using zandrel::InstrumentSelection;
using zandrel::ProgressBar;

namespace {

class GigWidgets : public GigStageFixture {
protected:
    void SetUp() override {
        GigStageFixture::SetUp();
        parent = std::make_shared<rt::Container>();
        stage().addChild(parent);
    }
    // The parent goes first and 40 frames pass while the stage still exists; the base teardown has
    // to come last because stepFrames() belongs to it.
    void TearDown() override {
        parent->removeFromParent();
        stepFrames(40);
        GigStageFixture::TearDown();
    }
    void click(const rt::DisplayObject& o) {
        const rt::Rect r = o.getBounds(nullptr);
        input().pointerDown(r.x + r.width / 2, r.y + r.height / 2);
        input().pointerUp(r.x + r.width / 2, r.y + r.height / 2);
    }
    std::shared_ptr<rt::Container> parent;
};

TEST_F(GigWidgets, TheBarShowsTheFractionOfItsFillAndIsNotClamped) {
    ProgressBar bar;
    const double fillLeft = bar.fill()->x, width = bar.fill()->width();
    struct Row {
        double fraction;
        double shownFrom, shownTo;  // the part of the fill under the mask, 0 to 1 of its width
    };
    // The mask is as wide as the fill and slides over it. At 1.25 its left edge stands a quarter
    // of the width inside the fill, so 0.25 to 1 shows; at -0.5 its right edge is left of the fill
    // and nothing shows.
    for (Row r : {Row{0, 0, 0}, Row{0.5, 0, 0.5}, Row{1, 0, 1}, Row{-0.5, 0, 0}, Row{1.25, 0.25, 1}}) {
        bar.update(r.fraction);
        const double maskLeft = bar.maskPicture()->x, maskRight = maskLeft + width;
        const double from = std::clamp((maskLeft - fillLeft) / width, 0.0, 1.0);
        const double to = std::clamp((maskRight - fillLeft) / width, 0.0, 1.0);
        EXPECT_NEAR(from, r.shownFrom, 1e-9) << r.fraction;
        EXPECT_NEAR(to, r.shownTo, 1e-9) << r.fraction;
    }
    bar.remove();
    EXPECT_FALSE(bar.maskPicture());
}

TEST_F(GigWidgets, OneShowingOfTheMenuGivesExactlyOneAnswerAfterItsShrink) {
    GameMenuPopUp menu;
    std::vector<int> answers;
    menu.show(*parent, [&](int tag) { answers.push_back(tag); }, false);
    EXPECT_FALSE(menu.button(GameMenuPopUp::RESTART)->isActive());
    stepFrames(40);
    click(*menu.button(GameMenuPopUp::EXIT));
    click(*menu.button(GameMenuPopUp::RESUME));  // the buttons are deaf once one was pressed
    EXPECT_TRUE(answers.empty()) << "the answer waits for the shrink";
    stepFrames(40);
    EXPECT_EQ(answers, std::vector<int>{GameMenuPopUp::EXIT});
    EXPECT_EQ(zandrel::Overlay::openLevels(), 0);
    // The same menu is shown again and the list keeps its first answer, so a callback left over
    // from the first showing would add an extra entry.
    menu.show(*parent, [&](int tag) { answers.push_back(tag); }, true);
    EXPECT_TRUE(menu.button(GameMenuPopUp::RESTART)->isActive());
    stepFrames(40);
    click(*menu.button(GameMenuPopUp::RESTART));
    stepFrames(40);
    EXPECT_EQ(answers, (std::vector<int>{GameMenuPopUp::EXIT, GameMenuPopUp::RESTART}));
}

TEST_F(GigWidgets, ASongWithoutLoopsLeavesOnlyExit) {
    int starts = 0, exits = 0;
    InstrumentSelection picker([&](int) { ++starts; }, [&] { ++exits; });
    picker.show(*parent, nlohmann::json::array());
    for (int type = 0; type < InstrumentSelection::TYPE_COUNT; ++type) {
        EXPECT_FALSE(picker.isPickable(type));
        EXPECT_DOUBLE_EQ(picker.picture(type)->alpha, InstrumentSelection::DIMMED);
        click(*picker.picture(type));
    }
    EXPECT_FALSE(picker.button(InstrumentSelection::PLAY)->isActive());
    // No frame is stepped before the counts are read: unlike the menu, the picker answers within
    // the click.
    click(*picker.button(InstrumentSelection::EXIT));
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(starts, 0);
}

}  // namespace
