/*
 * Steps the screen switcher through whole switches with frames of chosen length, checking its
 * state, the input flags, the mask and the order of calls on recording screens. The screens write
 * to one shared log, so calls on different screens compare as a single list. A switch passes
 * through Closing, then WaitingOneFrame, or Building while the new screen is not ready, then
 * Opening and Idle. The usual steps are two frames of 500 to close, two default frames to show the
 * screen and begin opening, and one of 1000 to end.
 */
#include <gtest/gtest.h>

#include "ShellFixture.hpp"
#include "achievements/AchievementReference.hpp"
#include "player/PlayerData.hpp"

using zandrel::TransitionScreen;
using State = TransitionScreen::State;

class TransitionScreenTest : public ShellFixture {
protected:
    std::vector<std::string> log;
    std::shared_ptr<RecordingScreen> screen(const std::string& name) { return std::make_shared<RecordingScreen>(name, log); }
    TransitionScreen& switcher() { return TransitionScreen::instance(); }
    // Both flags must be on, so a check for false passes as soon as either of them is off.
    bool inputOn() const { return parent->pointerEnabled && parent->pointerChildren; }
};

TEST_F(TransitionScreenTest, SwitchRunsInOrderBehindTheCircle) {
    auto a = screen("a");
    switcher().loadNextScreen(a, 7);
    EXPECT_EQ(switcher().state(), State::Closing);
    EXPECT_FALSE(inputOn());
    ASSERT_NE(parent->mask(), nullptr) << "the circle masks the screens while it closes";
    // Closing takes two of these frames; after the first the circle is only half done, so no
    // screen may have been called yet.
    frame(500);
    EXPECT_TRUE(log.empty());
    frame(500);  // closed: the first switch removes nothing; init with the data
    EXPECT_EQ(log, (std::vector<std::string>{"a.init(7)"}));
    EXPECT_EQ(switcher().state(), State::WaitingOneFrame);
    frame();
    EXPECT_EQ(log.back(), "a.show");
    EXPECT_FALSE(inputOn());
    frame();
    EXPECT_EQ(switcher().state(), State::Opening);
    EXPECT_TRUE(inputOn()) << "input comes back as the opening begins";
    frame(1000);
    EXPECT_EQ(switcher().state(), State::Idle);
    EXPECT_EQ(parent->mask(), nullptr);

    auto b = screen("b");
    log.clear();
    switcher().loadNextScreen(b);
    // The log was cleared before the request, so the list holds this switch alone: a is removed
    // before b is set up.
    frames(2, 500);
    EXPECT_EQ(log, (std::vector<std::string>{"a.remove", "b.init(null)"})) << "the old screen goes only after the closing";
}

TEST_F(TransitionScreenTest, ScreenReadyFramesLaterIsShownOnTheFollowingFrame) {
    auto a = screen("a");
    // With this off, init returns without reporting, and the test reports through ready() when it
    // chooses.
    a->readyAtOnce = false;
    switcher().loadNextScreen(a);
    frames(2, 500);
    frames(5);
    EXPECT_EQ(switcher().state(), State::Building);
    a->ready();
    a->ready();  // a second report changes nothing
    // Only init is logged: the report does not show the screen by itself, the next frame does.
    EXPECT_EQ(log.size(), 1u);
    frame();
    EXPECT_EQ(log.back(), "a.show");
    frame();
    EXPECT_EQ(switcher().state(), State::Opening);
}

TEST_F(TransitionScreenTest, PauseWhileClosingReachesTheRequestedScreen) {
    auto a = screen("a"), b = screen("b");
    switcher().loadNextScreen(a);
    frames(2, 500);
    frames(2);
    frame(1000);
    log.clear();
    switcher().loadNextScreen(b);
    frame(300);
    // Here b has been requested but not set up, while a is still on show; the calls go to b and a
    // gets none.
    switcher().pause();
    switcher().resume();
    EXPECT_EQ(log, (std::vector<std::string>{"b.pause", "b.resume"}));
}

TEST_F(TransitionScreenTest, ASecondRequestDuringASwitchWaitsForItToFinish) {
    auto a = screen("a"), b = screen("b"), c = screen("c");
    switcher().loadNextScreen(a);
    frame(500);
    switcher().loadNextScreen(b);
    switcher().loadNextScreen(c);  // only the latest waiting request is kept
    // The circle was half closed: the first of these frames closes it and calls a.init, the second
    // shows a.
    frames(2, 500);
    frames(2);
    EXPECT_EQ(switcher().state(), State::Opening);
    frame(1000);
    EXPECT_EQ(switcher().state(), State::Closing) << "the waiting request starts when the first switch ends";
    // These frames close the second switch; a goes and c is set up, while b, replaced as it
    // waited, never reaches the log.
    frames(2, 500);
    EXPECT_EQ(log, (std::vector<std::string>{"a.init(null)", "a.show", "a.remove", "c.init(null)"}));
}

TEST_F(TransitionScreenTest, AScreenThatKeepsItsReadyCallbackIsFreedOnceItIsReplaced) {
    std::weak_ptr<RecordingScreen> first;
    {
        // The inner scope drops the test's own pointer, so only the switcher and what the callback
        // holds can keep the screen alive.
        auto a = screen("a");
        first = a;
        switcher().loadNextScreen(a);
    }
    frames(2, 500);
    frames(2);
    frame(1000);
    // This makes the final check mean something: a stored callback that owned its own screen would
    // form a cycle, and the weak pointer would never expire.
    ASSERT_TRUE(first.lock()->ready) << "the screen holds its callback";
    switcher().loadNextScreen(screen("b"));
    frames(2, 500);
    frames(2);
    frame(1000);
    EXPECT_EQ(log, (std::vector<std::string>{"a.init(null)", "a.show", "a.remove", "b.init(null)", "b.show"}));
    EXPECT_TRUE(first.expired()) << "no one holds the replaced screen";
}

TEST_F(TransitionScreenTest, ReInitRebuildsTheLoadingTextBetweenSwitches) {
    switcher().loadNextScreen(screen("a"));
    frames(2, 500);
    frames(2);
    frame(1000);
    switcher().reInit();
    switcher().loadNextScreen(screen("b"));
    frames(2, 500);
    EXPECT_EQ(log.back(), "b.init(null)");
}

TEST_F(TransitionScreenTest, EverySwitchEndsWithAnAchievementCheckOnceAProfileIsLoaded) {
    auto& profile = zandrel::PlayerData::instance();
    profile.initGuest();
    profile.resetData();
    profile.levelUpInstrument(0);  // earns "a level above 1" at the next check
    ASSERT_FALSE(profile.isAchievementObtained(zandrel::AchievementReference::OTPF));
    switcher().loadNextScreen(screen("a"));
    frames(2, 500);
    frames(2);
    EXPECT_FALSE(profile.isAchievementObtained(zandrel::AchievementReference::OTPF)) << "only once the circle is open";
    frame(1000);
    EXPECT_TRUE(profile.isAchievementObtained(zandrel::AchievementReference::OTPF));
}
