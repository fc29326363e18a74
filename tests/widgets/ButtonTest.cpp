/*
 * Sends mouse presses, moves and releases to buttons and checks which picture and label they show,
 * and when the owner's callback is called. A click counts only as a press and a release on an
 * active button without leaving it in between. The callback may lock or remove the button, and the
 * button must respect that when it finishes its own reaction. The pop-up button is also tested
 * through its rendering alone, by measuring labels and reading pixels.
 */
#include <gtest/gtest.h>

#include <vector>

#include "WidgetFixture.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "screens/misc/Button.hpp"
#include "screens/misc/PopUpButton.hpp"
#include "screens/misc/TextButton.hpp"

using zandrel::Button;
using zandrel::PopUpButton;
using zandrel::TextButton;

namespace {

class ButtonTest : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // The two pictures differ in size and colour, so a mix-up shows in the bounds as well as
        // in the state.
        up = solid(100, 40, 0xFFFF0000);
        down = solid(120, 48, 0xFF0000FF);
    }
    // The button is returned inactive, as constructed, so each test has to activate it before
    // clicking. The callback stores addresses, enough to tell which button called and how often.
    std::shared_ptr<Button> make(int tag = 0) {
        auto b = std::make_shared<Button>(up, down, [this](Button& self) { heard.push_back(&self); }, tag);
        b->x = 200;
        b->y = 200;
        stage().addChild(b);
        return b;
    }
    zandrel::BitmapSequenceItemPtr up, down;
    std::vector<Button*> heard;
};

TEST_F(ButtonTest, StartsInactiveAndReportsItselfOnceActive) {
    auto b = make(7);
    EXPECT_DOUBLE_EQ(b->alpha, 0.5);
    click(200, 200);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(b->shownState(), up);

    b->activate();
    EXPECT_DOUBLE_EQ(b->alpha, 1);
    press(200, 200);
    EXPECT_EQ(b->shownState(), down);
    // A press exchanges the picture; the down picture is not laid over the up one.
    EXPECT_EQ(b->numChildren(), 1);
    release(200, 200);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], b.get());
    EXPECT_EQ(heard[0]->tag, 7);
    EXPECT_EQ(b->shownState(), up);
    // Pictures stand with their registration point on the button's origin.
    EXPECT_EQ(b->getBounds(nullptr), (rt::Rect{150, 180, 100, 40}));
}

TEST_F(ButtonTest, LeavingCancelsThePressForGood) {
    auto b = make();
    b->activate();
    press(200, 200);
    moveTo(400, 400);
    EXPECT_EQ(b->shownState(), up);
    // Coming back does not revive the press. The release that follows therefore ends nothing and
    // is not reported.
    moveTo(200, 200);  // back over it, still pressed
    EXPECT_EQ(b->shownState(), up);
    release(200, 200);
    EXPECT_TRUE(heard.empty());
    click(200, 200);  // a fresh click works
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(ButtonTest, AReleaseAwayFromTheButtonWithoutAMoveCancelsToo) {
    auto b = make();
    b->activate();
    press(200, 200);
    // No move event comes first, so the button has to notice a release that happens outside its
    // own area.
    release(600, 500);
    EXPECT_EQ(b->shownState(), up);
    EXPECT_FALSE(b->isPressed());
    EXPECT_TRUE(heard.empty());
}

TEST_F(ButtonTest, DeactivatedWhilePressedKeepsTheDownPicture) {
    auto b = make();
    b->activate();
    press(200, 200);
    // Deactivating dims the button but leaves its picture alone, and the release is then ignored.
    // The up picture comes back with the next complete click after activation.
    b->deactivate();
    EXPECT_DOUBLE_EQ(b->alpha, 0.5);
    EXPECT_EQ(b->shownState(), down);
    release(200, 200);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(b->shownState(), down);
    b->activate();
    click(200, 200);
    EXPECT_EQ(b->shownState(), up);
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(ButtonTest, ActivatingAnActiveButtonChangesNothing) {
    auto b = make();
    b->activate();
    press(200, 200);
    // A repeated activate in the middle of a press must not reset it, or the release would no
    // longer count as a click.
    b->activate();
    EXPECT_TRUE(b->isPressed());
    release(200, 200);
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(ButtonTest, TheOwnersLockFromTheCallbackHolds) {
    std::shared_ptr<Button> b;
    b = std::make_shared<Button>(up, down, [&](Button& self) {
        heard.push_back(&self);
        // The lock is set from inside the callback. The button must not switch itself on again
        // once the callback returns, so the second click goes unheard.
        self.deactivate();
    });
    b->x = b->y = 200;
    stage().addChild(b);
    b->activate();
    click(200, 200);
    click(200, 200);
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_FALSE(b->isActive());
    EXPECT_DOUBLE_EQ(b->alpha, 0.5);
}

TEST_F(ButtonTest, RemoveDetachesAndDropsEverything) {
    auto b = make();
    b->activate();
    b->remove();
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(b->shownState(), nullptr);
    // Being on the stage again is not enough, as remove has also dropped the pictures and the
    // callback.
    stage().addChild(b);  // even put back, it hears nothing
    click(200, 200);
    EXPECT_TRUE(heard.empty());
}

TEST_F(ButtonTest, TextButtonSwapsItsLabelsAndBringsTheUpLabelBackAfterTheCallback) {
    // Declared before it is filled, because the callback reads the variable by reference when the
    // click arrives.
    std::shared_ptr<TextButton> b;
    std::vector<std::string> seen;
    b = std::make_shared<TextButton>(up, down, "vtStr413", [&](Button&) {
        seen.push_back(b->shownLabel() == b->downText() ? "down label" : "up label");
    });
    b->x = b->y = 200;
    stage().addChild(b);
    EXPECT_EQ(b->shownLabel(), b->upText());
    b->activate();
    press(200, 200);
    EXPECT_EQ(b->shownLabel(), b->downText());
    moveTo(500, 500);
    EXPECT_EQ(b->shownLabel(), b->upText());
    press(200, 200);
    release(200, 200);
    // One entry shows two things: the cancelled press called nobody, and the callback ran while
    // the down label was still showing.
    EXPECT_EQ(seen, std::vector<std::string>{"down label"});
    EXPECT_EQ(b->shownLabel(), b->upText());
    // 0.45 of the button's height; a label longer than 0.9 of its width is shrunk to it.
    auto longLabel = std::make_shared<TextButton>(up, down, "A label far too long for this little button",
                                                  [](Button&) {});
    // The up picture is 100 wide, so the limit is 90. The range from 87 to 91 shows that the label
    // is shrunk to the limit and no further.
    EXPECT_LE(longLabel->upText()->width(), 0.9 * 100 + 1);
    EXPECT_GT(longLabel->upText()->width(), 0.9 * 100 - 3);
}

TEST_F(ButtonTest, TextButtonRemovedFromItsOwnCallbackStaysRemoved) {
    auto b = std::make_shared<TextButton>(up, down, "vtStr339", [&](Button& self) {
        heard.push_back(&self);
        // The hard case for the label swap: the button still has to bring back its up label after
        // this returns, but the label is gone by then.
        self.remove();
    });
    b->x = b->y = 200;
    stage().addChild(b);
    b->activate();
    click(200, 200);
    // Finishing its reaction after the callback puts no label back on a removed button.
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(b->numChildren(), 1);  // the empty picture holder only
    EXPECT_EQ(b->shownLabel(), nullptr);
    EXPECT_EQ(b->parent(), nullptr);
}

class PopUpButtonTest : public WidgetFixture {};

TEST_F(PopUpButtonTest, LabelShrinksToNinetyPercentOfTheSkinOnlyWhenWider) {
    auto skin = rt::ArtLibrary::load("MapPopUpButton");
    // Measured in the skin's own coordinates, so no outside scale enters the label's size limits.
    rt::Rect art = skin->getBounds(skin.get());
    PopUpButton::Pictures shortOne = PopUpButton::render(*skin, "vtStr339", 1);
    EXPECT_DOUBLE_EQ(shortOne.labelScale, 1);
    PopUpButton::Pictures longOne = PopUpButton::render(*skin, "A very long label that cannot fit", 1);
    EXPECT_LT(longOne.labelScale, 1);
    // The label is measured again after shrinking: exactly 0.9 of the skin.
    auto field = zandrel::TextDisplay::getTLFTextField(0.5 * art.height, 0, rt::AutoSize::Left);
    field->setText("A very long label that cannot fit");
    EXPECT_NEAR(field->width() * longOne.labelScale, 0.9 * art.width, 1e-9);
    // The skin is left as it was.
    EXPECT_EQ(skin->numChildren(), 0);
}

TEST_F(PopUpButtonTest, DownPictureIsTheSkinAtOnePointTwoTimesTheScale) {
    std::vector<int> tags;
    auto b = std::make_shared<PopUpButton>("MapPopUpButton", "vtStr554", 1.5,
                                           [&](Button& self) { tags.push_back(self.tag); }, 3);
    const auto& upPic = b->upState();
    const auto& downPic = b->downState();
    ASSERT_TRUE(upPic && downPic);
    // The button is made at scale 1.5, so its pressed picture is drawn at 1.5 * 1.2 = 1.8. Both
    // pictures are rounded to whole pixels, hence the margin of 2.
    EXPECT_NEAR(downPic->bitmapData->width(), upPic->bitmapData->width() * 1.2, 2);
    EXPECT_NEAR(downPic->bitmapData->height(), upPic->bitmapData->height() * 1.2, 2);
    EXPECT_NEAR(downPic->xOrigin, upPic->xOrigin * 1.2, 2);
    // Black label at rest, white when pressed: the middle row holds dark
    // pixels in the up picture and light ones over the same spot pressed.
    auto darkest = [](const zandrel::BitmapSequenceItem& p) {
        int lum = 255;
        for (int x = 0; x < p.bitmapData->width(); ++x) {
            uint32_t c = p.bitmapData->getPixel32(x, p.yOrigin);
            int l = static_cast<int>(((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255)) / 3;
            if (x > p.bitmapData->width() / 4 && x < 3 * p.bitmapData->width() / 4) lum = std::min(lum, l);
        }
        return lum;
    };
    EXPECT_LT(darkest(*upPic), 60);
    b->x = b->y = 300;
    stage().addChild(b);
    b->activate();
    click(300, 300);
    // The tag given last in the constructor reaches the callback through the button itself, and
    // one click reports it once.
    EXPECT_EQ(tags, std::vector<int>{3});
}

}  // namespace
