#pragma once

// A screen's toast place, checked: a three-line achievement toast of the
// test's own comes in and rests, clear of every piece that takes taps and
// inside the screen.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Harness.hpp"
#include "runtime/display/DisplayObject.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/Notification.hpp"

namespace zandrel::e2e {

// A piece the toast must leave clear, and its name for the failure.
using ClearPiece = std::pair<std::string, const rt::DisplayObject*>;

// The achievement is earned once a run and an earlier test's toast may have
// died with its application: the toast is the test's own. The toast stays
// on show for the screenshot that follows.
inline void expectToastClearOf(Harness& h, const std::vector<ClearPiece>& pieces) {
    Notification::remove();
    Notification::addNotification({"vtStr021", "\n", "vtStr079", "\n", "vtStr362"});
    ASSERT_TRUE(h.runUntil([] {
        const auto& back = Notification::noticeBack();
        return back && back->parent() && !rt::Tween::isTweening(back.get());
    }));
    const rt::Rect toast = Notification::noticeBack()->getBounds(nullptr);
    for (const auto& [name, piece] : pieces) {
        ASSERT_TRUE(piece) << name;
        EXPECT_TRUE(toast.intersected(piece->getBounds(nullptr)).isEmpty()) << name;
    }
    EXPECT_GE(toast.x, 0);
    EXPECT_LE(toast.right(), h.app().stage().stageWidth());
    EXPECT_LE(toast.bottom(), h.app().stage().stageHeight());
}

}  // namespace zandrel::e2e
