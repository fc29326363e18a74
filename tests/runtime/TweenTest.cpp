/*
 * Drives tweens, delayed calls and timers by stepping the fixture's app by hand, so the values at
 * a given time can be calculated exactly. Steps and timer intervals are in milliseconds, while
 * tween durations and delays are in seconds. The tests cover how a tween takes its start value,
 * how a newer tween takes over single properties, and when completion callbacks run or are
 * dropped. The easing curves are checked on their own, without an app.
 */
#include <gtest/gtest.h>

#include "AppFixture.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/tween/Ease.hpp"
#include "runtime/tween/Timer.hpp"
#include "runtime/tween/Tween.hpp"

using namespace rt;

class TweenTest : public AppFixture {};

TEST(EaseTest, EndsAndMidpoints) {
    struct Case {
        Ease e;
        // The eased value at half time: QuadIn gives 0.5² = 0.25, QuadOut 1 - 0.5² = 0.75, and the
        // in-out curves pass through 0.5.
        double mid;
    } cases[] = {{Ease::Linear, 0.5},    {Ease::QuadIn, 0.25},     {Ease::QuadOut, 0.75},
                 {Ease::QuadInOut, 0.5}, {Ease::CubicIn, 0.125},   {Ease::CubicOut, 0.875},
                 {Ease::CubicInOut, 0.5}, {Ease::BackInOut, 0.5}};
    for (const auto& c : cases) {
        EXPECT_NEAR(ease(c.e, 0), 0, 1e-12) << static_cast<int>(c.e);
        EXPECT_NEAR(ease(c.e, 1), 1, 1e-12) << static_cast<int>(c.e);
        EXPECT_NEAR(ease(c.e, 0.5), c.mid, 1e-12) << static_cast<int>(c.e);
    }
    // Back easings overshoot: in goes below 0 first, out goes above 1 before settling.
    EXPECT_LT(ease(Ease::BackIn, 0.2), 0);
    EXPECT_GT(ease(Ease::BackOut, 0.8), 1);
}

TEST_F(TweenTest, DefaultEaseIsQuadraticOutAndCompletionRunsOnce) {
    auto o = std::make_shared<Container>();
    int completions = 0;
    Tween::to(o, 1.0, {{Prop::X, 100}}, {.onComplete = [&] { ++completions; }});
    app->step(500);
    // Quadratic out at half time is 1 - 0.5² = 0.75 of the way to 100.
    EXPECT_NEAR(o->x, 75, 1e-9);
    app->step(500);
    EXPECT_DOUBLE_EQ(o->x, 100);
    EXPECT_EQ(completions, 1);
    app->step(500);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(Tween::isTweening(o.get()));
}

TEST_F(TweenTest, NewTweenOfAPropertyReplacesTheRunningOneWhichNeverCompletes) {
    auto o = std::make_shared<Container>();
    bool firstDone = false, secondDone = false;
    Tween::to(o, 1.0, {{Prop::ScaleX, 0}}, {.ease = Ease::Linear, .onComplete = [&] { firstDone = true; }});
    app->step(400);
    // The scale starts at 1 and has covered 40% of the way to 0.
    EXPECT_NEAR(o->scaleX, 0.6, 1e-9);
    Tween::to(o, 1.0, {{Prop::ScaleX, 1}}, {.ease = Ease::Linear, .onComplete = [&] { secondDone = true; }});
    app->step(500);
    EXPECT_NEAR(o->scaleX, 0.8, 1e-9);  // from 0.6, half way to 1
    app->step(600);
    // 1500 ms have passed, more than the first tween's full second, so its callback would have run
    // had it survived.
    EXPECT_FALSE(firstDone);
    EXPECT_TRUE(secondDone);
    EXPECT_DOUBLE_EQ(o->scaleX, 1);
}

TEST_F(TweenTest, PartlyOverwrittenTweenKeepsItsOtherPropertiesAndCompletes) {
    auto o = std::make_shared<Container>();
    bool firstDone = false;
    Tween::to(o, 1.0, {{Prop::X, 100}, {Prop::Y, 100}}, {.ease = Ease::Linear, .onComplete = [&] { firstDone = true; }});
    app->step(500);
    // Takes over X alone, from the 50 reached so far, and is half way to 0 after the next step. Y
    // stays with the first tween, which ends at that same step.
    Tween::to(o, 1.0, {{Prop::X, 0}}, {.ease = Ease::Linear});
    app->step(500);
    EXPECT_DOUBLE_EQ(o->y, 100);
    EXPECT_NEAR(o->x, 25, 1e-9);
    EXPECT_TRUE(firstDone);
}

TEST_F(TweenTest, DelayedTweenTakesItsStartValueWhenItStarts) {
    auto o = std::make_shared<Container>();
    Tween::to(o, 1.0, {{Prop::Alpha, 0}}, {.delay = 1.0, .ease = Ease::Linear});
    app->step(500);
    EXPECT_DOUBLE_EQ(o->alpha, 1);
    o->alpha = 0.5;  // changed before the tween starts
    app->step(500);
    app->step(500);
    // The delay is over after two steps, and the third is half the tween: 0.5 falls to 0.25. A
    // start value taken at creation would give 0.5.
    EXPECT_NEAR(o->alpha, 0.25, 1e-9);
}

TEST_F(TweenTest, KillingAnOwnerStopsItsTweensAndDelayedCalls) {
    auto o = std::make_shared<Container>();
    // Only the address serves as the owner's identity; the value is never used.
    int owner = 0;
    bool called = false, completed = false;
    Tween::to(o, 1.0, {{Prop::X, 100}}, {.onComplete = [&] { completed = true; }});
    Tween::delayedCall(&owner, 0.5, [&] { called = true; });
    Tween::value(&owner, "v", [] { return 0.0; }, [&](double) { called = true; }, 1, 1.0);
    Tween::killAllOf(&owner);
    Tween::killTweensOf(o.get());
    stepFrames(10, 200);
    EXPECT_FALSE(called);
    EXPECT_FALSE(completed);
    EXPECT_DOUBLE_EQ(o->x, 0);
}

TEST_F(TweenTest, TweenOfAFreedObjectDiesQuietly) {
    bool completed = false;
    {
        // This is the only lasting reference. If the tween kept the object alive, it would run to
        // its end and complete.
        auto o = std::make_shared<Container>();
        Tween::to(o, 1.0, {{Prop::X, 100}}, {.onComplete = [&] { completed = true; }});
    }
    stepFrames(10, 200);
    EXPECT_FALSE(completed);
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweens) {
    auto o = std::make_shared<Container>();
    int stage = 0;
    Tween::to(o, 0.1, {{Prop::X, 10}}, {.onComplete = [&] {
                  stage = 1;
                  // Starts a tween of the same property while the finishing one is still in its
                  // callback; the new one must not be lost with the old.
                  Tween::to(o, 0.1, {{Prop::X, 20}}, {.onComplete = [&] { stage = 2; }});
              }});
    // The call kills its own owner's delayed calls while it is itself running.
    Tween::delayedCall(this, 0.05, [&] { Tween::killDelayedCallsOf(this); });
    stepFrames(3, 100);
    EXPECT_EQ(stage, 2);
    EXPECT_DOUBLE_EQ(o->x, 20);
}

TEST_F(TweenTest, TimerFiresEveryIntervalAtMostOnceAFrame) {
    int ticks = 0;
    Timer t(1000, [&] { ++ticks; });
    t.start();
    app->step(999);
    EXPECT_EQ(ticks, 0);
    app->step(1);
    EXPECT_EQ(ticks, 1);
    app->step(3500);  // a long frame: one tick, the missed ones are not made up
    EXPECT_EQ(ticks, 2);
    // The time is now 5000. Ticks keep to multiples of the interval, since counting from the late
    // tick at 4500 would put the next at 5500.
    app->step(500);
    EXPECT_EQ(ticks, 3);
    t.stop();
    app->step(5000);
    EXPECT_EQ(ticks, 3);
}
