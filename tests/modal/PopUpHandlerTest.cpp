/*
 * Checks the single pop-up that shows notifications with an OK, yes/no confirmations and plain
 * messages without buttons. A show puts the dimmer and then the pop-up on top of the parent and
 * grows it from scale 0 in 0.6 s. An answer starts a 0.4 s shrink that ends in detaching it, while
 * the dimmer fades out alongside. The instance and the dimmer outlive a test, so the fixture
 * resets both. Callbacks append to a list, which tells which ran, how often and in what order.
 */
#include "screens/misc/PopUpHandler.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModalFixture.hpp"
#include "quorvengine/LanguageSelector.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/misc/Overlay.hpp"

using zandrel::Overlay;
using zandrel::PopUpButtonPtr;
using zandrel::PopUpHandler;

namespace {

class PopUpHandlerTest : public ModalFixture {
protected:
    void TearDown() override {
        // The pop-up gives up its own level first, the loop then closes those a test opened
        // directly, and the run lets the fade end before the app is destroyed.
        PopUpHandler::instance().remove();
        while (Overlay::openLevels() > 0) Overlay::hide();
        run(1);
        ModalFixture::TearDown();
    }
    PopUpHandler& popUp() { return PopUpHandler::instance(); }
    // Taps the button's local origin without stepping a frame, so a test sees what the press did
    // before any animation moves on. Let the pop-up grow first: at scaleX 0 all its buttons map to
    // the same x.
    void press(const PopUpButtonPtr& b) {
        rt::Point p = b->localToGlobal({0, 0});
        tap(p.x, p.y);
    }
    // Both halves are needed: unused buttons have no parent, and a pressed one turns inactive
    // while the pop-up shrinks.
    bool shows(const PopUpButtonPtr& b) { return b->parent() == popUp().main().get() && b->isActive(); }
    bool attached() { return popUp().main()->parent() != nullptr; }
    std::vector<std::string> calls;
    // The returned callback keeps its own copy of the label but points at the fixture, so it must
    // not run once the test has ended.
    PopUpHandler::Callback record(const std::string& what) {
        return [this, what] { calls.push_back(what); };
    }
};

}  // namespace

TEST_F(PopUpHandlerTest, ANotificationGrowsInAndItsOkClosesItAndCallsOnce) {
    popUp().showNotification(*screen, "vtStr339", record("ok"));
    const auto& main = popUp().main();
    EXPECT_EQ(main->parent(), screen.get());
    EXPECT_EQ(screen->childIndex(main.get()), screen->numChildren() - 1);
    EXPECT_EQ(screen->childIndex(Overlay::dimmer().get()), screen->numChildren() - 2) << "the dimmer just below it";
    EXPECT_EQ(main->scaleX, 0);
    EXPECT_EQ(main->x, W() / 2);
    EXPECT_EQ(main->y, H() / 2);
    EXPECT_EQ(popUp().displayText()->text(), "OK");
    EXPECT_TRUE(shows(popUp().okButton()));
    EXPECT_EQ(popUp().yesButton()->parent(), nullptr);
    EXPECT_EQ(popUp().noButton()->parent(), nullptr);
    run(0.3);
    EXPECT_GT(main->scaleX, 0.9) << "back easing out is nearly there half way";
    run(0.3);
    EXPECT_EQ(main->scaleX, 1);
    EXPECT_EQ(main->scaleY, 1);

    press(popUp().okButton());
    EXPECT_EQ(calls, (std::vector<std::string>{"ok"}));
    EXPECT_TRUE(popUp().isClosing());
    EXPECT_FALSE(popUp().okButton()->isActive());
    press(popUp().okButton());
    EXPECT_EQ(calls.size(), 1u) << "once";
    // The shrink takes 0.4 s: still there at 0.39, gone at 0.41. The dimmer needs 0.5 s from the
    // same press, hence the further 0.2 to reach 0.61.
    run(0.39);
    EXPECT_TRUE(attached());
    run(0.02);
    EXPECT_FALSE(attached());
    run(0.2);
    EXPECT_EQ(Overlay::dimmer()->parent(), nullptr);
}

TEST_F(PopUpHandlerTest, ConfirmationCallsTheAnswerOnlyAndForgetsBoth) {
    struct Case {
        const char* name;
        bool yes;
        std::vector<std::string> expected;
    } cases[] = {{"yes", true, {"yes"}}, {"no", false, {"no"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        popUp().showConfirmation(*screen, {"vtStr383"}, record("yes"), record("no"));
        EXPECT_TRUE(shows(popUp().yesButton()));
        EXPECT_TRUE(shows(popUp().noButton()));
        EXPECT_EQ(popUp().okButton()->parent(), nullptr);
        run(0.6);
        press(c.yes ? popUp().yesButton() : popUp().noButton());
        EXPECT_EQ(calls, c.expected);
        run(0.5);
        EXPECT_FALSE(attached());
    }
    // Missing callbacks are skipped; nothing stale is called.
    calls.clear();
    popUp().showConfirmation(*screen, "vtStr383");
    run(0.6);
    press(popUp().noButton());
    // Shown straight after the No, while the pop-up is still shrinking, and again without a
    // callback, so one left over from the loop would be caught here too.
    popUp().showNotification(*screen, "vtStr339");
    run(0.6);
    press(popUp().okButton());
    run(0.5);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(attached());
}

TEST_F(PopUpHandlerTest, AnOkThatOpensAConfirmationKeepsThePopUp) {
    // Runs inside the press below, so the confirmation is already open when press() returns.
    popUp().showNotification(*screen, "vtStr339", [this] {
        calls.push_back("ok");
        popUp().showConfirmation(*screen, "vtStr383", record("yes"));
    });
    run(0.6);
    press(popUp().okButton());
    EXPECT_TRUE(popUp().isOpen());
    EXPECT_EQ(popUp().main()->scaleX, 0) << "grows again from nothing";
    EXPECT_TRUE(shows(popUp().yesButton()));
    EXPECT_EQ(popUp().okButton()->parent(), nullptr);
    EXPECT_EQ(Overlay::dimmer()->alpha, 0) << "the dimmer fades in again from transparent";
    // Goes past 0.4 s, when the first shrink would have detached the pop-up, and reaches the end
    // of the new growth.
    run(0.6);
    EXPECT_TRUE(attached()) << "the shrink that was cut short never detaches it";
    EXPECT_EQ(Overlay::dimmer()->parent(), screen.get());
    EXPECT_EQ(Overlay::dimmer()->alpha, 1);
    press(popUp().yesButton());
    EXPECT_EQ(calls, (std::vector<std::string>{"ok", "yes"}));
}

TEST_F(PopUpHandlerTest, AWaitingMessageReplacedByAnswersAndShowsWhileShrinking) {
    popUp().showMessageDisplay(*screen, "vtStr532");
    for (const auto& b : {popUp().okButton(), popUp().yesButton(), popUp().noButton()}) EXPECT_EQ(b->parent(), nullptr);
    run(0.6);
    // The reply arrives: a notification without a hide in between.
    popUp().showNotification(*screen, {"vtStr339", "!"});
    EXPECT_EQ(popUp().displayText()->text(), "OK!");
    EXPECT_TRUE(shows(popUp().okButton()));
    EXPECT_EQ(popUp().main()->scaleX, 0);
    run(0.6);

    // A show while shrinking keeps it on screen with the new text.
    popUp().hide();
    // Half way through the 0.4 s shrink; the 0.6 s after the next show covers the time when it
    // would have ended.
    run(0.2);
    popUp().showMessageDisplay(*screen, "vtStr141");
    run(0.6);
    EXPECT_TRUE(attached());
    EXPECT_EQ(popUp().main()->scaleX, 1);
    EXPECT_EQ(popUp().okButton()->parent(), nullptr);
    popUp().hide();
    run(0.5);
    EXPECT_FALSE(attached());
}

TEST_F(PopUpHandlerTest, ClosingOverAPanelKeepsThePanelsDimmer) {
    auto panel = std::make_shared<rt::Container>();
    Overlay::show(*screen);
    screen->addChild(panel);
    run(0.5);
    popUp().showNotification(*screen, "vtStr339");
    run(0.6);
    press(popUp().okButton());
    run(1);
    EXPECT_EQ(Overlay::dimmer()->parent(), screen.get());
    EXPECT_EQ(Overlay::dimmer()->alpha, 1);
    EXPECT_EQ(screen->childIndex(Overlay::dimmer().get()), screen->childIndex(panel.get()) - 1);
    // A hide of a pop-up that is not on show leaves the panel's dimming alone.
    popUp().hide();
    // If this hide closed a level, it would be the panel's, and the dimmer would be detached well
    // within the second.
    run(1);
    EXPECT_EQ(Overlay::dimmer()->parent(), screen.get());
    Overlay::hide();
    run(0.6);
    EXPECT_EQ(Overlay::dimmer()->parent(), nullptr);
}

TEST_F(PopUpHandlerTest, LayoutFromTheBackground) {
    popUp().showConfirmation(*screen, "vtStr383");
    run(0.6);
    // Positions are relative to main, whose origin sits at the centre of the screen. For a
    // background of 600 x 400 the text would be 510 wide from x -240 and centred on y -60, with
    // Yes at (-90, 120) and No at x 90.
    const double B = popUp().backgroundWidth(), Hh = popUp().backgroundHeight();
    ASSERT_GT(B, 500);
    const auto& text = *popUp().displayText();
    EXPECT_DOUBLE_EQ(text.fieldWidth(), 0.85 * B);
    EXPECT_DOUBLE_EQ(text.x, -0.4 * B);
    EXPECT_DOUBLE_EQ(text.y + text.height() / 2, -0.15 * Hh);
    EXPECT_DOUBLE_EQ(text.fontSize(), 30 * sf());
    EXPECT_DOUBLE_EQ(popUp().yesButton()->x, -0.15 * B);
    EXPECT_DOUBLE_EQ(popUp().noButton()->x, 0.15 * B);
    EXPECT_DOUBLE_EQ(popUp().yesButton()->y, 0.3 * Hh);
    EXPECT_DOUBLE_EQ(popUp().okButton()->x, 0);
    // The buttons do not overlap and lie on the panel.
    rt::Rect yes = popUp().yesButton()->getBounds(nullptr), no = popUp().noButton()->getBounds(nullptr);
    EXPECT_LT(yes.right(), no.x);
    rt::Rect panel = popUp().main()->getBounds(nullptr);
    EXPECT_LT(yes.bottom(), panel.bottom());
}

TEST_F(PopUpHandlerTest, AChangeOfLanguageRebuildsItInTheNewLanguage) {
    popUp().showNotification(*screen, "vtStr339");
    run(0.6);
    popUp().hide();
    run(0.5);
    // Holding the old container keeps its address in use, so a new one cannot compare equal to it
    // by chance.
    auto oldMain = popUp().main();
    auto selector = std::make_shared<zandrel::LanguageSelector>();
    stage().addChild(selector);
    while (zandrel::Localization::LANGUAGE() != zandrel::Localization::TH) tap(5, 5);
    selector->remove();
    popUp().showNotification(*screen, "vtStr339");
    EXPECT_NE(popUp().main(), oldMain) << "built anew";
    EXPECT_EQ(popUp().displayText()->text(), "ตกลง");
    EXPECT_EQ(popUp().displayText()->fontFamily(), zandrel::Localization::getFont(zandrel::Localization::TH));
}

TEST_F(PopUpHandlerTest, RemovedWhileOpenItTakesItsDimmingAndNothingCallsBack) {
    popUp().showNotification(*screen, "vtStr339", record("ok"));
    run(0.2);
    // A copy of the pointer, so the check below does not depend on what main() returns after
    // remove().
    auto main = popUp().main();
    popUp().remove();
    EXPECT_EQ(main->parent(), nullptr);
    run(1);
    EXPECT_EQ(Overlay::dimmer()->parent(), nullptr);
    EXPECT_TRUE(calls.empty());
}
