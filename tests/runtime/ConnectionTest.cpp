/*
 * Checks how long a subscription lasts. A Connection returned by a CallbackList, an event
 * dispatcher or the App's pump list ends its subscription when it is destroyed, disconnected or
 * assigned over, and becomes disconnected by itself when its source goes first. The last test
 * covers the other way of ending work, Tween::teardown, which stops the tweens and delayed calls
 * of a whole subtree.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AppFixture.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/event/CallbackList.hpp"
#include "runtime/tween/Tween.hpp"

using namespace rt;

namespace {

struct Counter {
    int calls = 0;
    CallbackList<> list;
    // The callback holds this, so a Counter must stay where it is while subscribed.
    Connection subscribe() {
        return list.add([this] { ++calls; });
    }
};

TEST(Connection, EndsItsSubscriptionWhenDestroyedOrDisconnected) {
    Counter c;
    {
        Connection scoped = c.subscribe();
        EXPECT_TRUE(scoped.connected());
        // The first argument is the key, not a value for the callback; a subscription added
        // without a key answers to 0.
        c.list.call(0);
    }
    c.list.call(0);
    EXPECT_EQ(c.calls, 1);
    EXPECT_TRUE(c.list.empty());

    Connection explicitEnd = c.subscribe();
    explicitEnd.disconnect();
    explicitEnd.disconnect();  // twice is harmless
    c.list.call(0);
    EXPECT_EQ(c.calls, 1);
    EXPECT_FALSE(explicitEnd.connected());

    Connection empty;
    EXPECT_FALSE(empty.connected());
    empty.disconnect();
}

TEST(Connection, MovingHandsTheSubscriptionOverAndAssignmentEndsTheOldOne) {
    Counter c;
    Connection a = c.subscribe();
    Connection b = std::move(a);
    EXPECT_FALSE(a.connected());  // NOLINT(bugprone-use-after-move): moved-from is empty
    EXPECT_TRUE(b.connected());
    c.list.call(0);
    EXPECT_EQ(c.calls, 1);

    Counter other;
    b = other.subscribe();  // the first subscription ends here
    c.list.call(0);
    other.list.call(0);
    EXPECT_EQ(c.calls, 1);
    EXPECT_EQ(other.calls, 1);
    EXPECT_TRUE(c.list.empty());

    std::vector<Connection> group;
    for (int i = 0; i < 3; ++i) group.push_back(c.subscribe());
    c.list.call(0);
    // One call from before plus one for each of the three in the group; clearing the vector
    // destroys the Connections and so empties the list.
    EXPECT_EQ(c.calls, 4);
    group.clear();
    EXPECT_TRUE(c.list.empty());
}

TEST(Connection, OutlivingItsSourceIsSafe) {
    Connection left;
    {
        auto dispatcher = std::make_shared<Container>();
        left = dispatcher->addEventListener(EventType::Click, [](Event&) {});
        EXPECT_TRUE(left.connected());
    }
    // The Container died at the end of the block while left was still subscribed. The Connection
    // has to notice that, and disconnecting it afterwards must do nothing.
    EXPECT_FALSE(left.connected());
    left.disconnect();
}

TEST(Connection, CallbacksMayDisconnectThemselvesOthersAndFreeTheList) {
    auto list = std::make_unique<CallbackList<int>>();
    std::vector<int> heard;
    // Declared ahead of the callbacks, which capture them by reference and use them once call()
    // runs.
    Connection first, second, third;
    first = list->add([&](int v) {
        heard.push_back(v);
        // The callback goes on using its captures after this, so the list must keep a running
        // callback alive even when its subscription has ended.
        first.disconnect();   // itself
        second.disconnect();  // one not yet called this round
        third = list->add([&](int w) { heard.push_back(100 + w); });  // waits for the next round
    });
    second = list->add([&](int v) { heard.push_back(-v); });
    // Round one hears only 1: second is cut off before its turn, and third must not run in the
    // round that added it. In round two third alone is left and adds 100 + 2.
    list->call(0, 1);
    EXPECT_EQ(heard, (std::vector<int>{1}));
    list->call(0, 2);
    EXPECT_EQ(heard, (std::vector<int>{1, 102}));

    Connection freeing = list->add([&](int) { list.reset(); });
    list->call(0, 3);  // the list goes away while it calls
    EXPECT_EQ(list, nullptr);
    EXPECT_FALSE(third.connected());
    EXPECT_FALSE(freeing.connected());
}

TEST(Connection, KeysSelectWhichCallbacksRun) {
    auto dispatcher = std::make_shared<Container>();
    int clicks = 0, downs = 0;
    Connection click = dispatcher->addEventListener(EventType::Click, [&](Event&) { ++clicks; });
    Connection down = dispatcher->addEventListener(EventType::PointerDown, [&](Event&) { ++downs; });
    Event e{EventType::Click};
    // Runs the object's own listeners for the event's type, so the PointerDown listener stays
    // silent.
    dispatcher->notifyListeners(e);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(downs, 0);
    EXPECT_TRUE(dispatcher->hasEventListener(EventType::PointerDown));
    down.disconnect();
    EXPECT_FALSE(dispatcher->hasEventListener(EventType::PointerDown));
}

class AppConnectionTest : public AppFixture {};

TEST_F(AppConnectionTest, PumpsRunOnceAFrameWhileConnectedAndSurviveTheirApp) {
    int runs = 0;
    Connection pump = app->addPump([&] { ++runs; });
    stepFrames(2);
    EXPECT_EQ(runs, 2);
    pump.disconnect();
    stepFrames(1);
    EXPECT_EQ(runs, 2);

    pump = app->addPump([&] { ++runs; });
    app.reset();  // the App goes first
    EXPECT_FALSE(pump.connected());
}

// Teardown: one call detaches a piece and silences everything below it.
TEST_F(AppConnectionTest, TeardownStopsTheTweensAndDelayedCallsOfTheWholeSubtree) {
    auto root = std::make_shared<Container>();
    auto middle = std::make_shared<Container>();
    auto leaf = std::make_shared<Shape>();
    auto outside = std::make_shared<Shape>();
    root->addChild(middle);
    middle->addChild(leaf);
    stage().addChild(root);
    stage().addChild(outside);
    int called = 0;
    Tween::to(leaf, 1.0, {{Prop::X, 100}});
    Tween::to(middle, 1.0, {{Prop::Alpha, 0}}, {.onComplete = [&] { ++called; }});
    Tween::delayedCall(root.get(), 0.5, [&] { ++called; });
    Tween::delayedCall(static_cast<DisplayObject*>(leaf.get()), 0.5, [&] { ++called; });
    Tween::to(outside, 1.0, {{Prop::X, 100}});
    // After 32 ms the tweens are under way, but the delayed calls, due at 500 ms, have not run.
    stepFrames(2);

    Tween::teardown(*root);
    // Read after the teardown, so any later movement of the leaf would show.
    double leafX = leaf->x;
    // 1600 ms, well past the end of the tweens and delays, so anything still running would have
    // finished and been counted.
    stepFrames(100);
    EXPECT_EQ(root->parent(), nullptr);
    EXPECT_EQ(middle->parent(), root.get());  // the subtree stays whole
    EXPECT_EQ(leaf->parent(), middle.get());
    EXPECT_EQ(leaf->x, leafX);
    EXPECT_EQ(called, 0);
    EXPECT_DOUBLE_EQ(outside->x, 100);  // what lies outside goes on
}

}  // namespace
