/*
 * Steps drag followers, a drag starter, a keyboard relay and a fast sine and cosine through
 * scripted input and compares what they deliver with values worked out by hand. The follower tests
 * share a pattern: the callback appends to the fixture's list, press and move set a start and a
 * target, and stepping frames lets the speed build up, settle or coast. The helpers hand back just
 * the part of the list that their own frames added, so one test can look at several phases of a
 * drag.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "../runtime/AppFixture.hpp"
#include "../runtime/FilledRect.hpp"
#include "quorvengine/utils/KeyboardUtil.hpp"
#include "quorvengine/utils/MathUtil.hpp"
#include "quorvengine/utils/PanningUtil.hpp"
#include "quorvengine/utils/ScrollDrag.hpp"
#include "quorvengine/utils/ScrollingUtil.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/display/Event.hpp"

using zandrel::KeyboardUtil;
using zandrel::MathUtil;
using zandrel::PanningUtil;
using zandrel::ScrollDrag;
using zandrel::ScrollingUtil;

namespace {

class FollowerTest : public AppFixture {
protected:
    // Runs frames until the follower stops (at most `limit`) and returns the steps.
    std::vector<double> framesUntilIdle(ScrollingUtil& s, int limit = 100) {
        size_t before = steps.size();
        // A held finger keeps the follower running even at rest, so without a release it is the
        // limit that ends this loop.
        for (int i = 0; i < limit && s.isRunning(); ++i) app->step(16);
        return {steps.begin() + static_cast<long>(before), steps.end()};
    }
    // Runs the frames whether or not the follower is running: an empty result means it stayed
    // silent, while zeros mean it was still updating at rest.
    std::vector<double> frames(int n) {
        size_t before = steps.size();
        stepFrames(n);
        return {steps.begin() + static_cast<long>(before), steps.end()};
    }
    std::vector<double> steps;
};

struct DragCase {
    const char* name;
    // The modifier turns the remaining distance into a target speed. In the slowing case 40 remain
    // after the first five steps, giving 0.5 * 40 = 20; then 20 remain, giving 10, towards which
    // the speed drops by 1 to 19.
    double modifier, acceleration, deceleration;
    double from, to;
    std::vector<double> expected;  // steps while the finger rests on `to`
};

TEST_F(FollowerTest, ScrollingDragSequences) {
    // With the defaults the speeds 2 to 18 cover 90 of the 100. The next speed, 20, would pass the
    // finger, so the last 10 are taken in one step and zeros follow.
    const DragCase cases[] = {
        {"defaults", 1, 2, 2, 0, 100, {2, 4, 6, 8, 10, 12, 14, 16, 18, 10, 0, 0}},
        {"card menus", 2, 5, 2, 0, 100, {5, 10, 15, 20, 25, 25, 0, 0}},
        {"backwards", 1, 2, 2, 100, 0, {-2, -4, -6, -8, -10, -12, -14, -16, -18, -10, 0}},
        {"short hop", 1, 2, 2, 0, 3, {2, 1, 0}},
        // Reaching the finger exactly on a step (2 + 4 + ... + 38 = 380) stops there too.
        {"landing exactly", 1, 2, 2, 0, 380, {2,  4,  6,  8,  10, 12, 14, 16, 18, 20, 22,
                                             24, 26, 28, 30, 32, 34, 36, 38, 0,  0}},
        // Above the target speed it slows by the deceleration (20, 19), not to it at once.
        {"slowing", 0.5, 4, 1, 0, 100, {4, 8, 12, 16, 20, 20, 19, 1, 0}},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        steps.clear();
        ScrollingUtil s([this](double d) { steps.push_back(d); }, c.modifier, c.acceleration, 50, c.deceleration);
        s.press(c.from);
        s.move(c.to);
        std::vector<double> got = frames(static_cast<int>(c.expected.size()));
        ASSERT_EQ(got.size(), c.expected.size());
        double total = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_DOUBLE_EQ(got[i], c.expected[i]) << "frame " << i;
            total += got[i];
        }
        EXPECT_DOUBLE_EQ(total, c.to - c.from);  // lands exactly on the finger
        EXPECT_TRUE(s.isRunning());              // a resting finger keeps it updating
    }
}

TEST_F(FollowerTest, ScrollingSpeedIsClampedAtTheLargest) {
    ScrollingUtil s([this](double d) { steps.push_back(d); });
    s.press(0);
    s.move(100000);
    // The largest speed is reached in frame 25 (2 * 25 = 50). The 40 frames cover 650 + 15 * 50 =
    // 1400, far short of the finger, so nothing but the clamp holds the speed back.
    std::vector<double> got = frames(40);
    for (size_t i = 0; i < got.size(); ++i) EXPECT_DOUBLE_EQ(got[i], std::min(50.0, 2.0 * (i + 1)));
    s.move(-100000);  // turning round: the speed falls by the acceleration and stops at -50
    got = frames(60);
    EXPECT_DOUBLE_EQ(got[0], 48);
    EXPECT_DOUBLE_EQ(got.back(), -50);
}

struct CoastCase {
    const char* name;
    double speedAtRelease;
    std::vector<double> expected;
};

TEST_F(FollowerTest, ScrollingCoastsAfterTheRelease) {
    const CoastCase cases[] = {
        {"positive", 7, {5, 3, 1, 0}},
        {"negative", -7, {-5, -3, -1, 0}},
        {"even", 6, {4, 2, 0}},
        {"at rest", 0, {0}},
    };
    for (const CoastCase& c : cases) {
        SCOPED_TRACE(c.name);
        steps.clear();
        ScrollingUtil s([this](double d) { steps.push_back(d); }, 1, 1, std::abs(c.speedAtRelease), 2);
        s.press(0);
        // The finger is put far away so that the follower neither arrives nor slows down before
        // the release.
        s.move(c.speedAtRelease * 1000);
        // Acceleration 1 and the largest speed |v|: |v| frames reach speed v.
        frames(static_cast<int>(std::abs(c.speedAtRelease)));
        ASSERT_DOUBLE_EQ(s.currentSpeed(), c.speedAtRelease);
        s.release();
        // The first coasting step is already slowed: 7 gives 5, 3, 1 and then 0, not -1, because
        // the speed stops at zero instead of crossing it. That last 0 is still reported before the
        // follower goes idle.
        EXPECT_EQ(framesUntilIdle(s), c.expected);
        EXPECT_FALSE(s.isRunning());
        EXPECT_TRUE(frames(5).empty());
    }
}

TEST_F(FollowerTest, ScrollingStopPanHoldsOverARelease) {
    ScrollingUtil s([this](double d) { steps.push_back(d); });
    s.press(0);
    s.move(500);
    frames(5);
    s.stopPan(true);
    s.release();
    s.move(900);
    EXPECT_TRUE(frames(5).empty());
    EXPECT_EQ(s.currentSpeed(), 0);

    // Without the reset the speed is kept, but a new press starts from 0 anyway.
    s.press(0);
    s.move(500);
    frames(5);
    s.stopPan();
    EXPECT_DOUBLE_EQ(s.currentSpeed(), 10);
    s.press(100);
    s.move(200);
    // A speed carried over from the stopped drag would make this step 12 instead of 2.
    EXPECT_EQ(frames(1), std::vector<double>{2});
}

TEST_F(FollowerTest, ScrollingCallbackMayCleanUpItsOwnFollower) {
    std::unique_ptr<ScrollingUtil> s;
    s = std::make_unique<ScrollingUtil>([&](double d) {
        steps.push_back(d);
        // Takes the callback away while it is being run, so the follower has to finish its update
        // without it. Three frames run below, yet one step is heard.
        s->cleanUp();
    });
    s->press(0);
    s->move(100);
    frames(3);
    EXPECT_EQ(steps, std::vector<double>{2});
    EXPECT_FALSE(s->isRunning());
}

TEST_F(FollowerTest, ScrollingStopsWhenDestroyed) {
    {
        ScrollingUtil s([this](double d) { steps.push_back(d); });
        s.press(0);
        s.move(100);
        frames(1);
    }
    // The follower went out of scope in the middle of a drag, with no release or clean-up. Its
    // destructor must detach it from the frames, or the next one would call into a destroyed
    // object.
    EXPECT_EQ(frames(3).size(), 0u);
}

class PanningTest : public AppFixture {
protected:
    struct Step {
        double x, y;
    };
    std::vector<Step> frames(int n) {
        size_t before = steps.size();
        stepFrames(n);
        return {steps.begin() + static_cast<long>(before), steps.end()};
    }
    std::vector<Step> steps;
};

TEST_F(PanningTest, DiagonalDragSnapsAndGlidesInTheLastDirection) {
    PanningUtil p([this](double x, double y) { steps.push_back({x, y}); });
    p.press(0, 0);
    p.move(30, 40);  // distance 50 along (0.6, 0.8)
    // Speeds 2 to 12 cover 42 of the 50 in six frames, the seventh takes the remaining 8 and the
    // eighth is at rest.
    std::vector<Step> got = frames(8);
    double sx = 0, sy = 0;
    for (const Step& s : got) {
        sx += s.x;
        sy += s.y;
    }
    EXPECT_NEAR(sx, 30, 1e-9);  // the snap lands on the finger exactly
    EXPECT_NEAR(sy, 40, 1e-9);
    // Compared with the fast cosine, not std::cos: the two can differ by about 0.001, far more
    // than this tolerance. That error is also why the sums above need the closing snap to come out
    // exact.
    EXPECT_NEAR(got[0].x, MathUtil::cos(std::atan2(40.0, 30.0)) * 2, 1e-12);

    // A new drag up and to the left, then the release: glide in that direction, slowing by 2.
    p.press(0, 0);
    p.move(-1000, -1000);
    frames(10);  // speed 20
    p.release();
    got = frames(12);
    ASSERT_EQ(got.size(), 10u);  // 18, 16, ... 2, 0
    double dir = p.direction();
    EXPECT_NEAR(dir, std::atan2(-1.0, -1.0), 1e-6);
    for (size_t i = 0; i < got.size(); ++i) {
        double speed = 18.0 - 2.0 * static_cast<double>(i);
        EXPECT_DOUBLE_EQ(got[i].x, MathUtil::cos(dir) * speed);
        EXPECT_DOUBLE_EQ(got[i].y, MathUtil::sin(dir) * speed);
    }
    EXPECT_FALSE(p.isRunning());
}

TEST_F(PanningTest, DragAlongTheXAxisIsTheSameBothWays) {
    // The fast sine of π is not 0: a leftward drag used to drift off its line
    // and snap onto the finger on its first frame.
    auto run = [this](double toX, double toY) {
        steps.clear();
        PanningUtil p([this](double x, double y) { steps.push_back({x, y}); });
        p.press(100, 0);
        p.move(toX, toY);
        std::vector<Step> got = frames(20);
        p.release();
        std::vector<Step> glide = frames(30);
        got.insert(got.end(), glide.begin(), glide.end());
        return got;
    };
    std::vector<Step> right = run(200, 0);
    // std::atan2 gives π for (0, -100) but -π for (-0.0, -100), so the sign of a zero can flip the
    // angle although the point is the same.
    std::vector<Step> left = run(0, -0.0);  // a negative zero from the owner's arithmetic, too
    ASSERT_EQ(right.size(), left.size());
    ASSERT_GT(right.size(), 20u);
    EXPECT_NEAR(right[0].x, 2, 1e-6);  // glides in, no jump
    for (size_t i = 0; i < right.size(); ++i) {
        EXPECT_NEAR(left[i].x, -right[i].x, 1e-9) << "frame " << i;
        // Leftwards a tiny drift in y is allowed, as the fast sine of π is merely near 0;
        // rightwards the sine of 0 is exactly 0.
        EXPECT_NEAR(left[i].y, 0, 1e-6) << "frame " << i;
        EXPECT_EQ(right[i].y, 0) << "frame " << i;
    }
}

TEST_F(PanningTest, StopPanKeepsTheSpeedAndCleanUpDropsTheCallback) {
    PanningUtil p([this](double x, double y) { steps.push_back({x, y}); });
    p.press(0, 0);
    p.move(0, 500);
    frames(4);
    // Four frames bring the speed to 8. It stays readable after the stop, but the release below
    // must not turn it into a glide.
    p.stopPan();
    EXPECT_DOUBLE_EQ(p.currentSpeed(), 8);
    p.release();
    EXPECT_TRUE(frames(3).empty());
    p.press(0, 0);
    p.move(0, 500);
    p.cleanUp();
    EXPECT_TRUE(frames(3).empty());
}

TEST(MathUtilTest, FastSineAndCosine) {
    constexpr double pi = std::numbers::pi;
    struct Case {
        double got, expected, tolerance;
    };
    // The expected values are those of the approximation, not of the true functions: sin(π/4) is
    // 0.70711 and sin(1) is 0.84147, yet 0.70781 and 0.84217 are asked for. Putting std::sin in
    // its place would fail here. The entries beyond 2π check that a whole extra turn changes
    // nothing.
    const Case cases[] = {
        {MathUtil::sin(pi / 6), 0.5, 1e-8},       {MathUtil::sin(pi / 2), 1, 1e-7},
        {MathUtil::sin(pi / 4), 0.70781, 1e-5},   {MathUtil::cos(0), 1, 1e-7},
        {MathUtil::cos(pi), -1, 1e-7},            {MathUtil::sin(1), 0.84217, 1e-5},
        {MathUtil::cos(1), 0.54048, 1e-5},        {MathUtil::sin(0), 0, 0},
        {MathUtil::sin(-pi / 2), -1, 1e-7},       {MathUtil::sin(2 * pi + 1), 0.84217, 1e-5},
        {MathUtil::cos(-2 * pi - 1), 0.54048, 1e-5},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.got, c.expected, c.tolerance);
    // The largest error over the range is about 0.0011.
    double worst = 0;
    for (double x = -3 * pi; x <= 3 * pi; x += 0.001) {
        worst = std::max(worst, std::abs(MathUtil::sin(x) - std::sin(x)));
        worst = std::max(worst, std::abs(MathUtil::cos(x) - std::cos(x)));
    }
    EXPECT_LT(worst, 0.0012);
}

class KeyboardTest : public AppFixture {
protected:
    void TearDown() override {
        // KeyboardUtil is a shared instance that outlives the test, while its callbacks point to
        // this fixture. Disabling it here, also after a test that leaves it enabled, keeps a later
        // key from reaching a destroyed object.
        KeyboardUtil::instance().disable();
        AppFixture::TearDown();
    }
    std::vector<std::string> heard;
};

TEST_F(KeyboardTest, RelaysPressesAndReleasesToTheRightCallback) {
    auto& k = KeyboardUtil::instance();
    // The key-up callback comes first.
    k.enable(stage(), [this](uint32_t code, uint32_t ch) { heard.push_back("up " + std::to_string(code) + "/" + std::to_string(ch)); },
             [this](uint32_t code, uint32_t ch) { heard.push_back("down " + std::to_string(code) + "/" + std::to_string(ch)); });
    // The entries read code/character: key Z has code 90 and 'z' is 122, key X has 88 and 'x' is
    // 120.
    input().keyDown(KeyboardUtil::KEY_Z, 'z');
    input().keyDown(KeyboardUtil::KEY_Z, 'z', false, false, false, true);  // held: the platform repeats
    input().keyUp(KeyboardUtil::KEY_Z, 'z');
    input().keyDown(KeyboardUtil::KEY_X, 'x');
    EXPECT_EQ(heard, (std::vector<std::string>{"down 90/122", "down 90/122", "up 90/122", "down 88/120"}))
        << "a key held down is a press at every key-down the platform repeats";

    heard.clear();
    k.disable();
    input().keyDown(KeyboardUtil::KEY_C, 'c');
    EXPECT_TRUE(heard.empty());
}

TEST_F(KeyboardTest, OnlyTheGivenCallbacksRunAndASecondEnableReplaces) {
    auto& k = KeyboardUtil::instance();
    k.enable(stage(), nullptr, [this](uint32_t code, uint32_t) { heard.push_back("a" + std::to_string(code)); });
    input().keyDown(KeyboardUtil::KEY_V, 'v');
    input().keyUp(KeyboardUtil::KEY_V, 'v');  // no key-up callback: nothing
    // No disable comes in between. If the first callback were kept, the C key would add "a67"
    // beside "b67".
    k.enable(stage(), nullptr, [this](uint32_t code, uint32_t) { heard.push_back("b" + std::to_string(code)); });
    input().keyDown(KeyboardUtil::KEY_C, 'c');
    EXPECT_EQ(heard, (std::vector<std::string>{"a86", "b67"}));
}

// A drag starts from a press on the layer, or from a press another piece
// passes on; one refused while it may not start leaves the layer listening.
TEST_F(FollowerTest, ScrollDragStartsWhereAllowedAndFromPassedOnPresses) {
    auto layer = std::make_shared<rt::Container>();
    layer->addChild(filledRect(0, 0, 400, 400));
    auto other = std::make_shared<rt::Container>();
    other->addChild(filledRect(500, 0, 100, 100));
    stage().addChild(layer);
    stage().addChild(other);
    ScrollingUtil follower([this](double d) { steps.push_back(d); });
    bool allowed = true;
    ScrollDrag drag(follower, [](const rt::Event& e) { return e.stageX; }, [&] { return allowed; });
    drag.listen(*layer, stage());
    // The two pieces do not overlap (0 to 400 and 500 to 600), so a press at x 520 misses the
    // layer and can start a drag just through follow().
    const rt::Connection passOn = other->addEventListener(rt::EventType::PointerDown, [&](rt::Event& e) { drag.follow(e); });
    // The distance the follower went for a drag of 60 from x, released and left to coast.
    auto dragFrom = [&](double x) {
        steps.clear();
        input().pointerDown(x, 50);
        input().pointerMove(x + 60, 50);
        // Five frames cover 2 + 4 + 6 + 8 + 10 = 30 of the 60, so the release finds the follower
        // still moving. Running it until idle afterwards keeps leftover coasting out of the next
        // drag's total.
        frames(5);
        input().pointerUp(x + 60, 50);
        framesUntilIdle(follower);
        double total = 0;
        for (double d : steps) total += d;
        return total;
    };
    EXPECT_GT(dragFrom(100), 0);
    allowed = false;
    EXPECT_EQ(dragFrom(100), 0);
    EXPECT_EQ(dragFrom(520), 0);
    allowed = true;
    EXPECT_GT(dragFrom(100), 0) << "the refused press left the layer listening";
    EXPECT_GT(dragFrom(520), 0);
    drag.stop();
    EXPECT_EQ(dragFrom(100), 0);
}

}  // namespace
