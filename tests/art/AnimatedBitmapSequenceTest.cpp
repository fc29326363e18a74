/*
 * Checks how a looping frame animation turns elapsed milliseconds into a frame index and a
 * picture. The sequences are built from small generated frames whose width and origin tell which
 * one is shown, then driven by explicit update() calls, so no real time is involved. The table
 * covers the step arithmetic; the single tests cover rates, placement, stopping, removal and bad
 * input. The last one needs a running stage, as it takes its rate from there.
 */
#include <gtest/gtest.h>

#include "../runtime/AppFixture.hpp"
#include "ArtTestSupport.hpp"
#include "runtime/display/Bitmap.hpp"
#include "screens/misc/AnimatedBitmapSequence.hpp"

using zandrel::AnimatedBitmapSequence;
using zandrel::BitmapSequenceItem;
using zandrel::BitmapSequenceItemPtr;

namespace {

// n frames; frame i is (i + 1) pixels wide with its origin at (i, 2 i).
std::shared_ptr<AnimatedBitmapSequence::Frames> frames(int n) {
    auto list = std::make_shared<AnimatedBitmapSequence::Frames>();
    for (int i = 0; i < n; ++i) {
        auto item = std::make_shared<BitmapSequenceItem>();
        // Width and colour both follow the index: frame 2 is 3 pixels wide, opaque, with 2 in its
        // blue channel.
        item->bitmapData = std::make_shared<rt::BitmapData>(i + 1, 1, 0xFF000000u | static_cast<uint32_t>(i));
        item->xOrigin = i;
        item->yOrigin = 2 * i;
        list->push_back(item);
    }
    return list;
}

// One row of the table: the updates are applied in order, then the frame index and the
// milliseconds left over are compared.
struct Steps {
    const char* what;
    int frames;
    int fps;
    std::vector<int> updates;
    int index;
    int elapsed;
};

class AnimationSteps : public ::testing::TestWithParam<Steps> {};

// The leftover is checked as well as the index, because losing it would make the animation drift
// slow without a wrong index in a short run.
TEST_P(AnimationSteps, AdvanceByWholeFrameTimesAndKeepTheRest) {
    const Steps& c = GetParam();
    AnimatedBitmapSequence seq(frames(c.frames));
    seq.setFramesPerSecond(c.fps);
    for (int ms : c.updates) seq.update(ms);
    EXPECT_EQ(seq.currentIndex(), c.index);
    EXPECT_EQ(seq.elapsed(), c.elapsed);
}

// At 30 frames a second a frame lasts 33 ms. An update of 100 makes three steps, back to frame 0
// of 3, and leaves 1. At 24 it lasts 41 ms, so 130 makes three steps and leaves 7. The long pause
// is 147 steps, three full rounds of 49, with 5 left.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimationSteps,
    ::testing::Values(Steps{"three steps in one update wrap to frame 0", 3, 30, {100}, 0, 1},
                      Steps{"two short updates make one step", 3, 30, {20, 20}, 1, 7},
                      Steps{"less than a frame time stays", 3, 30, {32}, 0, 32},
                      Steps{"exactly a frame time", 3, 30, {33}, 1, 0},
                      Steps{"a slow frame skips frames", 10, 24, {130}, 3, 7},
                      Steps{"sixty a second", 5, 60, {16, 16, 16}, 3, 0},
                      Steps{"a long pause wraps many times", 49, 30, {33 * 49 * 3 + 5}, 0, 5}),
    [](const auto& p) { return caseName(p.param.what); });

TEST(AnimatedBitmapSequence, FrameTimeIsTheWholePartOfASecondOverTheRate) {
    AnimatedBitmapSequence seq(frames(2));
    // Integer division: 1000 / 24 gives 41. At 5000 it would give 0, so the frame time is kept at
    // 1 or more.
    const std::pair<int, int> cases[] = {{30, 33}, {24, 41}, {60, 16}, {1000, 1}, {5000, 1}};
    for (auto [fps, ms] : cases) {
        seq.setFramesPerSecond(fps);
        EXPECT_EQ(seq.frameTime(), ms) << fps;
    }
    // A rate of 0 or less would divide by zero: it is ignored.
    seq.setFramesPerSecond(30);
    seq.setFramesPerSecond(0);
    seq.setFramesPerSecond(-5);
    EXPECT_EQ(seq.frameTime(), 33);
    // The refused rates left the timing working, so one frame time still makes one step.
    seq.update(33);
    EXPECT_EQ(seq.currentIndex(), 1);
}

TEST(AnimatedBitmapSequence, ShowsEachFrameWithItsOriginOnTheContainersOrigin) {
    AnimatedBitmapSequence seq(frames(3));
    seq.setFramesPerSecond(30);
    // There is one child for the whole sequence. Its picture is swapped at each step, so the
    // pointer taken here stays good for the later checks.
    ASSERT_EQ(seq.numChildren(), 1);
    auto bitmap = std::dynamic_pointer_cast<rt::Bitmap>(seq.childAt(0));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->bitmapData()->width(), 1);
    // Two frame times lead to frame 2, whose origin is (2, 4). The bitmap moves to (-2, -4), which
    // puts that point on the container's origin.
    seq.update(66);
    EXPECT_EQ(seq.currentIndex(), 2);
    EXPECT_EQ(bitmap->bitmapData()->width(), 3);
    EXPECT_EQ(bitmap->x, -2);
    EXPECT_EQ(bitmap->y, -4);
}

TEST(AnimatedBitmapSequence, LoopsFromTheLastFrameToTheFirst) {
    AnimatedBitmapSequence seq(frames(49));
    seq.setFramesPerSecond(30);
    seq.gotoAndStop(48);
    // Going to a frame also stops the sequence, so it must be started again before an update
    // counts.
    seq.play();
    seq.update(33);
    EXPECT_EQ(seq.currentIndex(), 0);
}

TEST(AnimatedBitmapSequence, GotoAndStopHoldsAFrameUntilPlay) {
    AnimatedBitmapSequence seq(frames(3));
    seq.setFramesPerSecond(30);
    // Leaves 20 ms over, which the jump to a frame must clear.
    seq.update(20);
    seq.gotoAndStop(0);
    EXPECT_FALSE(seq.isPlaying());
    EXPECT_EQ(seq.elapsed(), 0);
    // These 250 ms pass while stopped and would be seven steps if they were counted.
    for (int i = 0; i < 5; ++i) seq.update(50);
    EXPECT_EQ(seq.currentIndex(), 0);
    seq.play();
    seq.update(20);
    EXPECT_EQ(seq.currentIndex(), 0);  // the held time was dropped
    // 20 and 13 make exactly one frame time since play().
    seq.update(13);
    EXPECT_EQ(seq.currentIndex(), 1);
    seq.gotoAndStop(2);
    EXPECT_EQ(seq.currentIndex(), 2);
    seq.gotoAndStop(7);  // no such frame: nothing changes
    EXPECT_EQ(seq.currentIndex(), 2);
}

TEST(AnimatedBitmapSequence, RemoveDetachesAndEmptiesTheCreatorsList) {
    auto list = frames(3);
    // A second owner of frame 1, held before the removal, to show that only the list is emptied
    // and not the frames in it.
    BitmapSequenceItemPtr kept = list->at(1);
    auto parent = std::make_shared<rt::Container>();
    auto seq = std::make_shared<AnimatedBitmapSequence>(list);
    parent->addChild(seq);
    // The sequence shares the list with its creator and does not copy it, so the creator's own
    // pointer sees it emptied.
    seq->remove();
    EXPECT_EQ(seq->parent(), nullptr);
    EXPECT_EQ(seq->numChildren(), 0);
    EXPECT_TRUE(list->empty());
    // The pictures themselves live on with their other owners.
    ASSERT_TRUE(kept->bitmapData);
    EXPECT_EQ(kept->bitmapData->width(), 2);
    // Used after remove by mistake, it does nothing.
    seq->play();
    seq->update(500);
    seq->gotoAndStop(1);
    EXPECT_EQ(seq->currentIndex(), 0);
}

TEST(AnimatedBitmapSequence, NeedsAtLeastOneFrame) {
    // An empty list and a null one are refused in the same way, at construction, so a sequence
    // starts with a frame 0 to show.
    EXPECT_THROW(AnimatedBitmapSequence(std::make_shared<AnimatedBitmapSequence::Frames>()), std::invalid_argument);
    EXPECT_THROW(AnimatedBitmapSequence(nullptr), std::invalid_argument);
}

class AnimationOnTheStage : public AppFixture {};

// Without a call to setFramesPerSecond() the rate is the stage's at construction: 24 gives 41 ms
// and 60 gives 16. A new sequence plays at once from frame 0.
TEST_F(AnimationOnTheStage, TakesItsFrameTimeFromTheStageRate) {
    stage().frameRate = 24;
    AnimatedBitmapSequence slow(frames(2));
    EXPECT_EQ(slow.frameTime(), 41);
    stage().frameRate = 60;
    AnimatedBitmapSequence fast(frames(2));
    EXPECT_EQ(fast.frameTime(), 16);
    EXPECT_TRUE(fast.isPlaying());
    EXPECT_EQ(fast.currentIndex(), 0);
}

}  // namespace
