#include "screens/misc/Overlay.hpp"

#include <gtest/gtest.h>

#include "ModalFixture.hpp"
#include "runtime/display/BitmapData.hpp"
#include "runtime/display/Shape.hpp"

using zandrel::Overlay;

namespace {

// The filled rectangle runs from (300, 200) to (660, 440), so a press at (480, 320) hits its
// middle.
std::shared_ptr<rt::Container> window(const std::string& name) {
    auto w = std::make_shared<rt::Container>();
    w->name = name;
    auto s = std::make_shared<rt::Shape>();
    s->beginFill(0xF7F3E9);
    s->drawRect(300, 200, 360, 240);
    w->addChild(s);
    return w;
}

class OverlayTest : public ModalFixture {
protected:
    void TearDown() override {
        // Close whatever a test left open, so the next starts with no level.
        while (Overlay::openLevels() > 0) Overlay::hide();
        // Outlasts the 0.5 s fade-out while the app can still step it; the base teardown destroys
        // the app.
        run(1);
        ModalFixture::TearDown();
    }
    const rt::DisplayObject* dimmer() { return Overlay::dimmer().get(); }
    int indexIn(const rt::Container& c, const rt::DisplayObject* o) { return c.childIndex(o); }
};

}  // namespace

TEST_F(OverlayTest, FadesInOnTopOfTheParentAndOutThenDetaches) {
    auto bitmap = Overlay::getBitmapData();
    ASSERT_EQ(bitmap->width(), 960);
    ASSERT_EQ(bitmap->height(), 640);
    // Black at alpha 0xAA, which is 170 of 255 or two thirds opaque. The dimmer's own alpha runs
    // from 0 to 1 on top of this, so even fully shown it lets the windows below shine through.
    EXPECT_EQ(bitmap->getPixel32(0, 0), 0xAA000000u);
    EXPECT_EQ(bitmap->getPixel32(959, 639), 0xAA000000u);

    screen->addChild(window("below"));
    Overlay::show(*screen);
    EXPECT_EQ(dimmer()->parent(), screen.get());
    EXPECT_EQ(indexIn(*screen, dimmer()), screen->numChildren() - 1);
    EXPECT_EQ(dimmer()->alpha, 0);
    // Half of the 0.5 s fade, where the ease gives 1 - (1 - 0.5)^2 = 0.75.
    run(0.25);
    EXPECT_GT(dimmer()->alpha, 0.5) << "quadratic ease-out is past half way at half time";
    EXPECT_LT(dimmer()->alpha, 1);
    run(0.3);
    EXPECT_EQ(dimmer()->alpha, 1);

    Overlay::hide();
    run(0.45);
    EXPECT_GT(dimmer()->alpha, 0);
    EXPECT_EQ(dimmer()->parent(), screen.get());
    run(0.1);
    EXPECT_EQ(dimmer()->parent(), nullptr);
    EXPECT_EQ(Overlay::openLevels(), 0);
}

TEST_F(OverlayTest, CoversAndTakesThePointerFromWhatLiesBelow) {
    auto below = window("below");
    int pressed = 0;
    auto press = below->addEventListener(rt::EventType::PointerDown, [&](rt::Event&) { ++pressed; });
    screen->addChild(below);
    input().pointerDown(480, 320);
    input().pointerUp(480, 320);
    ASSERT_EQ(pressed, 1);
    Overlay::show(*screen);
    input().pointerDown(480, 320);
    input().pointerUp(480, 320);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(input().hitTest(480, 320).get(), dimmer());

    // Closed, it takes nothing while it fades away.
    Overlay::hide();
    run(0.1);
    ASSERT_EQ(dimmer()->parent(), screen.get()) << "still fading";
    input().pointerDown(480, 320);
    input().pointerUp(480, 320);
    EXPECT_EQ(pressed, 2);
    // Shown again during the fade, it covers again.
    Overlay::show(*screen);
    input().pointerDown(480, 320);
    input().pointerUp(480, 320);
    EXPECT_EQ(pressed, 2);
}

TEST_F(OverlayTest, ClosingAnUpperWindowKeepsTheDimmerUnderTheOneStillOpen) {
    auto panel = window("panel");
    Overlay::show(*screen);
    screen->addChild(panel);
    run(0.5);
    auto popUp = window("popUp");
    Overlay::show(*screen);
    screen->addChild(popUp);
    EXPECT_EQ(indexIn(*screen, dimmer()), indexIn(*screen, panel.get()) + 1) << "the new level dims the panel";
    run(0.2);

    Overlay::hide();  // the pop-up closes; the panel is still open
    // Longer than a fade-out, so a detach started by this hide would be seen in the next check.
    run(1);
    EXPECT_EQ(dimmer()->parent(), screen.get());
    EXPECT_EQ(dimmer()->alpha, 1);
    EXPECT_EQ(indexIn(*screen, dimmer()), indexIn(*screen, panel.get()) - 1) << "back under the panel";
    EXPECT_EQ(Overlay::openLevels(), 1);

    Overlay::hide();  // the panel closes
    run(0.6);
    EXPECT_EQ(dimmer()->parent(), nullptr);
}

TEST_F(OverlayTest, LevelsAcrossParentsAndWindowsShownAgain) {
    // A panel on the screen, then a pop-up on the stage above it.
    auto panel = window("panel");
    Overlay::show(*screen);
    screen->addChild(panel);
    auto popUp = window("popUp");
    Overlay::show(stage(), popUp);
    stage().addChild(popUp);
    EXPECT_EQ(dimmer()->parent(), &stage());
    // The pop-up is shown again for the next message without closing in between.
    Overlay::show(stage(), popUp);
    stage().addChild(popUp);
    // Showing the same window twice reuses its level, so the count stays at 2: the panel and the
    // pop-up.
    EXPECT_EQ(Overlay::openLevels(), 2);
    Overlay::hide(popUp.get());
    run(0.6);
    EXPECT_EQ(dimmer()->parent(), screen.get()) << "back on the panel's parent";
    EXPECT_EQ(indexIn(*screen, dimmer()), indexIn(*screen, panel.get()) - 1);

    // A window that shows itself again while open (a store window refilled)
    // is one level: one close takes the dimmer away.
    Overlay::hide();
    run(0.6);
    auto store = window("store");
    Overlay::show(*screen);
    screen->addChild(store);
    frames(1);
    Overlay::show(*screen);
    screen->addChild(store);
    frames(1);
    EXPECT_EQ(Overlay::openLevels(), 1);
    Overlay::hide();
    run(0.6);
    EXPECT_EQ(dimmer()->parent(), nullptr);
}

TEST_F(OverlayTest, AWindowThatLeftWithoutClosingHoldsNoLevel) {
    // A menu taken down with its screen never hides the dimmer.
    auto menu = window("menu");
    Overlay::show(*screen);
    screen->addChild(menu);
    frames(1);
    menu->removeFromParent();
    auto notice = window("notice");
    Overlay::show(*screen);
    screen->addChild(notice);
    // The second show drops the level of the menu, which has no parent any more. Were it still
    // counted, the single hide below would leave the dimmer up.
    EXPECT_EQ(Overlay::openLevels(), 1);
    Overlay::hide();
    run(0.6);
    EXPECT_EQ(dimmer()->parent(), nullptr);
}

TEST_F(OverlayTest, AShowDuringTheFadeOutKeepsTheDimmer) {
    Overlay::show(*screen);
    screen->addChild(window("a"));
    run(0.5);
    Overlay::hide();
    // 0.3 s into the 0.5 s fade-out, whose detach would fall due 0.2 s after the next show; the
    // 0.5 s run that follows goes past that point.
    run(0.3);
    double faded = dimmer()->alpha;
    EXPECT_LT(faded, 1);
    Overlay::show(*screen);
    EXPECT_EQ(dimmer()->alpha, 0) << "fades in again from transparent";
    run(0.5);
    EXPECT_EQ(dimmer()->parent(), screen.get()) << "the fade-out's detach never runs";
    EXPECT_EQ(dimmer()->alpha, 1);
    // A hide with nothing open still fades the dimmer out.
    Overlay::hide();
    // The first hide closes the only level and the second finds none, yet the fade still ends with
    // the dimmer detached.
    Overlay::hide();
    run(0.6);
    EXPECT_EQ(dimmer()->parent(), nullptr);
}
