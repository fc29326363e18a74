/*
 * Checks RankingDisplay, a row of icons lit up to a value, by reading pixels from grabbed frames
 * and by following its value through tweens. Setting the value directly, tweening it and removing
 * the display all compete for the same currentValue, so several tests look at who may still change
 * it afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "WidgetFixture.hpp"
#include "runtime/tween/Tween.hpp"
#include "runtime/tween/TweenEngine.hpp"
#include "screens/misc/RankingDisplay.hpp"

using zandrel::RankingDisplay;

namespace {

constexpr uint32_t LIT = 0xFFFF0000, UNLIT = 0xFF404040;

class RankingTest : public WidgetFixture {
protected:
    // Five 40-pixel icons 5 apart, centred on (480, 300): icon i spans
    // x = 370 + 45 i to 410 + 45 i.
    std::shared_ptr<RankingDisplay> make(double value = 0) {
        auto r = std::make_shared<RankingDisplay>(solid(40, 40, LIT), solid(40, 40, UNLIT), 5, 1, 5, value);
        r->x = 480;
        r->y = 300;
        stage().addChild(r);
        return r;
    }
    // How many pixels of icon i's row are lit.
    int litPixels(int i) {
        // The row is read at y = 300, the middle of the icons. Just the exact lit colour counts,
        // so a blended pixel at the edge of a partly lit icon is left out.
        auto frame = app->grabFrame();
        int n = 0;
        for (int x = 370 + 45 * i; x < 410 + 45 * i; ++x)
            if (frame->getPixel32(x, 300) == LIT) ++n;
        return n;
    }
};

TEST_F(RankingTest, FractionalValuesLightTheLeftPartOfOneIcon) {
    struct Case {
        double value;
        std::vector<int> lit;  // pixels per icon
        int partial;
    };
    // The fraction lights its share of 40 pixels: 2.35 fills two icons and 0.35 * 40 = 14 pixels
    // of the one at index 2. A whole value has no partial icon, hence -1. Values beyond the ends
    // light none or all, yet currentValue keeps them as given.
    const Case cases[] = {
        {2.35, {40, 40, 14, 0, 0}, 2},
        {3, {40, 40, 40, 0, 0}, -1},
        {0, {0, 0, 0, 0, 0}, -1},
        {-2, {0, 0, 0, 0, 0}, -1},
        {5, {40, 40, 40, 40, 40}, -1},
        {7.5, {40, 40, 40, 40, 40}, -1},
        {0.5, {20, 0, 0, 0, 0}, 0},
        {4.9, {40, 40, 40, 40, 36}, 4},
    };
    // One display goes through all the cases, so each value must also undo what the one before it
    // lit.
    auto r = make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        r->setValue(c.value);
        EXPECT_DOUBLE_EQ(r->currentValue, c.value);
        EXPECT_EQ(r->partialIndex(), c.partial);
        EXPECT_EQ(r->clipShape()->visible, c.partial >= 0);
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(litPixels(i), c.lit[static_cast<size_t>(i)], 1) << "icon " << i;
    }
}

TEST_F(RankingTest, TweenEasesToTheValueAndANewOneReplacesIt) {
    auto r = make(3);
    r->setValueWithTween(3);  // shown already: nothing
    EXPECT_FALSE(rt::Tween::isTweening(r.get()));

    r->setValue(0, true);
    r->setValueWithTween(4, 2);
    app->step(1000);
    EXPECT_NEAR(r->currentValue, 2, 1e-9);  // cubic in and out is half-way at half-time
    app->step(500);
    // At three quarters of the time the part still to go is 0.5 * 0.5^3 = 0.0625, which makes
    // 3.75.
    EXPECT_NEAR(r->currentValue, 4 * (1 - 0.5 * 0.125), 1e-9);
    app->step(500);
    EXPECT_DOUBLE_EQ(r->currentValue, 4);
    EXPECT_EQ(litPixels(3), 40);

    r->setValueWithTween(1, 1);
    app->step(500);
    r->setValueWithTween(5, 1);  // replaces the one under way, from where it stands
    // Half-way from 4 to 1 is 2.5, so a start below 4 shows that the new tween neither jumped nor
    // began from the old value.
    double from = r->currentValue;
    app->step(1000);
    EXPECT_DOUBLE_EQ(r->currentValue, 5);
    EXPECT_LT(from, 4);
}

TEST_F(RankingTest, SetValueWithStopHaltsTheTween) {
    auto r = make();
    r->setValueWithTween(5, 1);
    app->step(300);
    r->setValue(2, true);
    // If the tween were still alive, these frames would carry the value on towards 5.
    stepFrames(100);
    EXPECT_DOUBLE_EQ(r->currentValue, 2);
}

TEST_F(RankingTest, RemovedDuringATweenIsNeverTouchedAgain) {
    auto r = make();
    r->setValueWithTween(5, 1);
    app->step(300);
    r->remove();
    // The test's own pointer keeps the removed display alive, so its value can still be read and
    // compared.
    double frozen = r->currentValue;
    stepFrames(100);
    EXPECT_DOUBLE_EQ(r->currentValue, frozen);
    EXPECT_EQ(r->parent(), nullptr);
    EXPECT_EQ(app->tweens().activeCount(), 0u);
}

}  // namespace
