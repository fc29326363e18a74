#include <memory>

#include "ShellFixture.hpp"
#include "quorvengine/LanguageSelector.hpp"
#include "runtime/input/InputRouter.hpp"
#include "runtime/tween/TweenEngine.hpp"
#include "screens/misc/TextDisplay.hpp"
#include "screens/start/StartScreen.hpp"

using zandrel::StartScreen;

namespace {

class ScreenTeardownTest : public ShellFixture {};

// A screen let go in the middle of its entrance, with its slides, its delayed
// acceptance of the tap, its tap listener and the selector's listeners all
// pending, leaves nothing that later frames could reach (the sanitizers watch
// the frames after).
TEST_F(ScreenTeardownTest, ScreenFreedDuringItsEntranceLeavesNothingRunning) {
    auto host = std::make_shared<rt::Container>();
    app->stage().addChild(host);
    const size_t before = app->tweens().activeCount();

    auto screen = std::make_shared<StartScreen>();
    bool ready = false;
    screen->init([&] { ready = true; }, nullptr);
    ASSERT_TRUE(ready);
    screen->show(*host);
    frames(120);  // two seconds: the logo has arrived, the band is sliding, the rest waits
    ASSERT_EQ(screen->state(), StartScreen::State::Entering);
    ASSERT_TRUE(rt::Tween::isTweening(screen->band().get()));
    std::weak_ptr<rt::DisplayObject> band = screen->band(), selector = screen->selector();

    screen->remove();
    screen.reset();
    EXPECT_TRUE(band.expired());
    EXPECT_TRUE(selector.expired());
    EXPECT_EQ(host->numChildren(), 0);
    frame();  // killed entries are dropped at the next advance
    EXPECT_EQ(app->tweens().activeCount(), before) << "a tween or delayed call outlived the screen";

    frames(300);  // past the end of the entrance
    app->input().pointerDown(20, 20);  // where the selector was
    app->input().pointerUp(20, 20);
    app->input().pointerDown(480, 320);
    app->input().pointerUp(480, 320);
    frames(10);
    EXPECT_EQ(zandrel::Localization::LANGUAGE(), zandrel::Localization::EN);
}

}  // namespace
