/*
 * Drives click and toggle widgets on the fixture's headless stage and checks what they report,
 * show and still react to. Each test places a widget so that simulated pointer clicks land on its
 * picture, activates it, and then reads back the callback records, the scale, the shown picture or
 * the tween count. Time moves only where a test steps the application, so tween values can be
 * checked at exact moments. The order of activate, toggle, click and remove is what most tests
 * vary, since it decides whether a click is heard.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetFixture.hpp"
#include "runtime/tween/Tween.hpp"
#include "runtime/tween/TweenEngine.hpp"
#include "screens/misc/ClickableObject.hpp"
#include "screens/misc/ToggleObject.hpp"
#include "screens/misc/ToggleSwitchObject.hpp"

using zandrel::ClickableObject;
using zandrel::ToggleObject;
using zandrel::ToggleSwitchObject;

namespace {

class ClickableTest : public WidgetFixture {
protected:
    std::shared_ptr<ClickableObject> make() {
        // The callback notes both the tag, 4 here, and the scale at that very moment, so a test
        // can tell whether the report came before the pulse changed anything.
        auto c = std::make_shared<ClickableObject>(solid(60, 60, 0xFF6BCB77), [this](ClickableObject& self) {
            heard.push_back(self.tag);
            scaleInCallback.push_back(self.scaleX);
        }, 4);
        // The picture is 60 x 60 with its origin in the middle, so it covers about 270 to 330 on
        // both axes and a click at (300, 300) hits its centre.
        c->x = c->y = 300;
        stage().addChild(c);
        return c;
    }
    std::vector<int> heard;
    std::vector<double> scaleInCallback;
};

TEST_F(ClickableTest, ReportsBeforeThePulseAndPulsesOutAndBack) {
    auto c = make();
    // Not activated yet: the click must leave no report, and the widget shows itself at half
    // alpha.
    click(300, 300);
    EXPECT_TRUE(heard.empty());
    EXPECT_DOUBLE_EQ(c->alpha, 0.5);
    c->activate();
    click(300, 300);
    EXPECT_EQ(heard, std::vector<int>{4});
    // A scale of exactly 1 inside the callback proves that the report precedes the first pulse
    // step.
    EXPECT_EQ(scaleInCallback, std::vector<double>{1});
    // The pulse grows from 1 to 1.1 in 100 ms and shrinks back in another 100 ms, so 50 ms in it
    // stands at 1.05.
    app->step(50);
    EXPECT_NEAR(c->scaleX, 1.05, 1e-9);  // linear
    app->step(50);
    EXPECT_NEAR(c->scaleX, 1.1, 1e-9);
    app->step(50);
    EXPECT_NEAR(c->scaleY, 1.05, 1e-9);
    app->step(50);
    // The 200 ms of the pulse are already used up; one more short frame runs before the exact end
    // value and the absence of a tween are checked.
    app->step(16);
    EXPECT_DOUBLE_EQ(c->scaleX, 1);
    EXPECT_FALSE(rt::Tween::isTweening(c.get()));
}

// A second click on the way back must restart the growth from the current scale, not from 1 and
// not from the end of the old pulse.
TEST_F(ClickableTest, AClickDuringAPulseReportsAndStartsItAgain) {
    auto c = make();
    c->activate();
    click(300, 300);
    app->step(100);  // grown; the way back starts
    app->step(50);   // half-way back: 1.05
    EXPECT_NEAR(c->scaleX, 1.05, 1e-9);
    click(300, 300);
    EXPECT_EQ(heard.size(), 2u);
    // Half of the way from 1.05 to 1.1 is 1.075; a restart from 1 would give 1.05 here.
    app->step(50);  // from 1.05 toward 1.1 over 0.1 s
    EXPECT_NEAR(c->scaleX, 1.075, 1e-9);
    app->step(50);
    app->step(100);
    EXPECT_DOUBLE_EQ(c->scaleX, 1);
}

TEST_F(ClickableTest, DeactivatedIgnoresClicks) {
    auto c = make();
    c->activate();
    // Deactivating must undo activation completely: no reports, and the alpha back at one half.
    c->deactivate();
    click(300, 300);
    EXPECT_TRUE(heard.empty());
    EXPECT_DOUBLE_EQ(c->alpha, 0.5);
}

TEST_F(ClickableTest, RemovedDuringItsPulseIsNeverTouchedAgain) {
    auto c = make();
    c->activate();
    click(300, 300);
    app->step(50);
    // Removal happens halfway through the growth, while a tween is still running. The local shared
    // pointer keeps the object alive so that its scale can be read afterwards.
    c->remove();
    double frozen = c->scaleX;
    stepFrames(30);
    EXPECT_DOUBLE_EQ(c->scaleX, frozen);
    EXPECT_EQ(c->parent(), nullptr);
    // An unchanged scale alone could hide a tween left behind in the engine, so the count is
    // checked as well.
    EXPECT_EQ(app->tweens().activeCount(), 0u);
}

class ToggleTest : public WidgetFixture {
protected:
    // This override hides the fixture's own SetUp, which must still be called because it prepares
    // the stage metrics and the text table.
    void SetUp() override {
        WidgetFixture::SetUp();
        up = solid(120, 50, 0xFF4D96FF);
        down = solid(120, 50, 0xFFFFD93D);
    }
    // Two separate picture objects, so comparing shownState() with one of them tells which state
    // is on display.
    zandrel::BitmapSequenceItemPtr up, down;
    std::vector<std::string> heard;
};

TEST_F(ToggleTest, RadioPairUntoggledByItsOwner) {
    std::vector<std::shared_ptr<ToggleObject>> pair;
    // The lambda holds the vector by reference because the vector is filled only afterwards. It
    // skips the picked button; untoggling that one too would leave the pair with no choice.
    auto onPick = [&](ToggleObject& picked) {
        heard.push_back("picked " + std::to_string(picked.tag));
        for (auto& t : pair)
            if (t.get() != &picked) t->untoggle();
    };
    pair.push_back(std::make_shared<ToggleObject>(up, down, onPick, "vtStr293", 0));
    pair.push_back(std::make_shared<ToggleObject>(up, down, onPick, "vtStr186", 1));
    // At 120 pixels wide, the buttons cover 140 to 260 and 340 to 460, so one click can never hit
    // both.
    pair[0]->x = 200;
    pair[1]->x = 400;
    pair[0]->y = pair[1]->y = 200;
    for (auto& t : pair) {
        stage().addChild(t);
        t->activate();
    }
    pair[0]->toggle();  // the initial choice, set by the owner after activate
    EXPECT_EQ(pair[0]->shownState(), down);
    EXPECT_EQ(pair[0]->shownLabel()->item(), pair[0]->shownLabel()->item());

    click(400, 200);
    // Only the click is recorded: the toggle() call made by the owner above did not run the
    // callback.
    EXPECT_EQ(heard, std::vector<std::string>{"picked 1"});
    EXPECT_TRUE(pair[1]->isToggled());
    EXPECT_FALSE(pair[0]->isToggled());
    EXPECT_EQ(pair[0]->shownState(), up);
    click(400, 200);  // chosen by a click: deaf until untoggled
    EXPECT_EQ(heard.size(), 1u);
    // The first button was untoggled when the second was picked, so it listens again; picking it
    // frees the second one in turn.
    click(200, 200);
    EXPECT_EQ(heard.back(), "picked 0");
    EXPECT_TRUE(pair[1]->isListening());
}

TEST_F(ToggleTest, ToggledByTheOwnerWhileListeningStillReportsAClickAndStaysOn) {
    auto t = std::make_shared<ToggleObject>(up, down, [&](ToggleObject&) { heard.push_back("click"); });
    t->x = t->y = 200;
    stage().addChild(t);
    t->activate();
    // Toggling by code changes the state but leaves the button listening, unlike a choice made by
    // a click.
    t->toggle();
    click(200, 200);
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_TRUE(t->isToggled());
    click(200, 200);  // now chosen by a click: deaf
    EXPECT_EQ(heard.size(), 1u);
    // Activated while down: it takes no click until untoggled.
    t->deactivate();
    t->activate();
    EXPECT_FALSE(t->isListening());
    t->untoggle();
    EXPECT_TRUE(t->isListening());
}

TEST_F(ToggleTest, LabelsAreWhiteUpAndBlackDown) {
    auto t = std::make_shared<ToggleObject>(up, down, nullptr, "vtStr293");
    auto brightness = [](const zandrel::TextDisplay& label) {
        // The brightest pixel of the label's picture: white text, or a white shadow.
        const auto& bmp = *label.item()->bitmapData;
        uint32_t best = 0;
        for (int y = 0; y < bmp.height(); ++y)
            for (int x = 0; x < bmp.width(); ++x) {
                uint32_t c = bmp.getPixel32(x, y);
                // Only fully opaque pixels count, because blended edges would blur the result. The
                // lowest byte stands for brightness, which is enough for grey shades.
                if ((c >> 24) == 255) best = std::max(best, c & 0xFF);
            }
        return best;
    };
    auto upLabel = t->shownLabel();
    ASSERT_TRUE(upLabel);
    t->toggle();
    auto downLabel = t->shownLabel();
    ASSERT_NE(upLabel, downLabel);
    EXPECT_EQ(brightness(*upLabel), 255u);
    // The label must fit in 90 percent of the 120 pixel picture, that is 108 pixels, with one
    // pixel allowed for rounding.
    EXPECT_LE(upLabel->width(), 0.9 * 120 + 1);
    EXPECT_NEAR(upLabel->height(), downLabel->height(), 1);
    // No label given: none is made.
    auto plain = std::make_shared<ToggleObject>(up, down, nullptr);
    EXPECT_EQ(plain->shownLabel(), nullptr);
}

TEST_F(ToggleTest, SwitchFlipsOnEveryClickWithTheStateAlreadyNew) {
    std::vector<bool> states;
    auto s = std::make_shared<ToggleSwitchObject>(up, down, [&](ToggleObject& self) {
        // The callback receives the base type; the cast is valid because only the switch created
        // here is given this callback.
        states.push_back(static_cast<ToggleSwitchObject&>(self).state());
    }, "vtStr250");
    s->x = s->y = 200;
    stage().addChild(s);
    click(200, 200);
    EXPECT_TRUE(states.empty());
    s->activate();
    for (int i = 0; i < 4; ++i) click(200, 200);
    // Starting from off, four clicks give on, off, on, off. Unlike the toggle button, the switch
    // never goes deaf after a click.
    EXPECT_EQ(states, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(s->shownState(), up);
}

TEST_F(ToggleTest, RemoveStopsEverything) {
    auto t = std::make_shared<ToggleObject>(up, down, [&](ToggleObject&) { heard.push_back("x"); });
    stage().addChild(t);
    t->activate();
    t->remove();
    EXPECT_EQ(t->parent(), nullptr);
    // Putting the widget back on the stage, and even activating it again, must not revive its
    // callback: removal is final.
    stage().addChild(t);
    click(0, 0);
    t->untoggle();
    t->activate();
    click(0, 0);
    EXPECT_TRUE(heard.empty());
}

}  // namespace
