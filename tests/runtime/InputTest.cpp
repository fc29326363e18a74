/*
 * Checks which object a pointer, finger or key reaches in the display tree, and which events its
 * listeners then get, in which order. The tests build small trees of named containers under the
 * stage and feed input() directly. Hit tests compare the name of the object found; most event
 * tests compare a log whose entries read what@name, so an object must have its name before events
 * reach it. Where boxes overlap, the tests count on a later sibling lying on top of an earlier
 * one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFixture.hpp"
#include "FilledRect.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/display/Shape.hpp"

using namespace rt;

namespace {

std::shared_ptr<Shape> box(double x, double y, double w, double h) { return filledRect(x, y, w, h, 0x00FF00); }

// The box spans 0..100 by 0..50 in the container's own units, so a button at (200, 0) covers x 200
// to 300 on the stage. The box has no name, because a hit on it is reported as a hit on the
// container.
std::shared_ptr<Container> button(const std::string& name, double x, double y) {
    auto c = std::make_shared<Container>();
    c->name = name;
    c->x = x;
    c->y = y;
    c->addChild(box(0, 0, 100, 50));
    return c;
}

}  // namespace

class InputTest : public AppFixture {
protected:
    std::vector<std::string> log;
    std::vector<Connection> connections;
    // Logs currentTarget, the object whose listener is running, so one bubbling press leaves an
    // entry for each recorded level it passes. The fixture keeps the connection, since the caller
    // gets no handle to it.
    void record(const DisplayObjectPtr& o, EventType type, const std::string& what) {
        connections.push_back(
            o->addEventListener(type, [this, what](Event& e) { log.push_back(what + "@" + e.currentTarget->name); }));
    }
};

TEST_F(InputTest, HitTestingWithThePointerFlags) {
    auto panel = button("panel", 0, 0);
    auto inner = button("inner", 10, 10);
    panel->addChild(inner);
    auto label = std::make_shared<Container>();  // a label over the button that ignores the pointer
    label->name = "label";
    label->addChild(box(0, 0, 60, 60));
    // Both flags have to go off: with pointerChildren alone off, the label itself would take the
    // hit, as the panel does further down.
    label->pointerEnabled = false;
    label->pointerChildren = false;
    stage().addChild(panel);
    stage().addChild(label);

    // The result is used without a null check, so a point outside the boxes must still give an
    // object, which is the stage. The point (20, 20) lies in the panel, inner and the label; (5,
    // 5) lies only in the panel and the label.
    auto target = [&](double x, double y) { return input().hitTest(x, y)->name; };
    EXPECT_EQ(target(20, 20), "inner") << "the label lets the pointer through";
    EXPECT_EQ(target(5, 5), "panel");
    EXPECT_EQ(target(500, 500), "");  // the stage
    panel->pointerChildren = false;
    EXPECT_EQ(target(20, 20), "panel") << "children do not react: the container takes the hit";
    panel->pointerChildren = true;
    inner->pointerEnabled = false;
    EXPECT_EQ(target(20, 20), "panel") << "a disabled child passes the hit to what lies beneath";
    panel->pointerEnabled = false;
    EXPECT_EQ(target(20, 20), "");
    // inner stays disabled from here on, so of the two only the panel can still be the target.
    panel->pointerEnabled = true;
    // A disabled shape right on the stage (a toast's backing) does not make the stage the target.
    auto veil = box(0, 0, 200, 200);
    stage().addChild(veil);
    EXPECT_EQ(target(5, 5), "") << "an enabled shape makes its container, the stage, the target";
    veil->pointerEnabled = false;
    EXPECT_EQ(target(5, 5), "panel");
    veil->removeFromParent();
    // An invisible container drops out together with its children, and the label still lying there
    // lets the pointer through, so the stage is left.
    panel->visible = false;
    EXPECT_EQ(target(20, 20), "");
}

TEST_F(InputTest, ScrollRectAndMaskLimitHits) {
    auto list = std::make_shared<Container>();
    list->name = "list";
    list->setScrollRect(Rect{0, 0, 100, 100});
    auto row = button("row", 0, 90);  // only its top 10 units are inside
    list->addChild(row);
    stage().addChild(list);
    EXPECT_EQ(input().hitTest(50, 95)->name, "row");
    EXPECT_EQ(input().hitTest(50, 120)->name, "");

    auto masked = button("masked", 300, 300);
    // The mask is never added to the stage, so its own coordinates count as stage coordinates: it
    // leaves 300..320 both ways. The point (350, 310) is inside the button's box, which reaches x
    // 400, but outside the mask.
    auto m = box(300, 300, 20, 20);
    masked->setMask(m);
    stage().addChild(masked);
    EXPECT_EQ(input().hitTest(310, 310)->name, "masked");
    EXPECT_EQ(input().hitTest(350, 310)->name, "");
}

TEST_F(InputTest, EventsBubbleToTheStageAndCanBeStopped) {
    auto outer = button("outer", 0, 0);
    auto inner = button("inner", 0, 0);
    outer->addChild(inner);
    stage().addChild(outer);
    stage().name = "stage";
    record(inner, EventType::PointerDown, "down");
    record(outer, EventType::PointerDown, "down");
    record(stage().shared_from_this(), EventType::PointerDown, "down");
    input().pointerDown(10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"down@inner", "down@outer", "down@stage"}));
    log.clear();
    // Stopping at outer keeps the event from the stage but does not undo outer's own entry, so the
    // second log is one shorter than the first.
    auto stop = outer->addEventListener(EventType::PointerDown, [](Event& e) { e.stopPropagation(); });
    input().pointerUp(10, 10);
    input().pointerDown(10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"down@inner", "down@outer"}));
}

TEST_F(InputTest, ClickNeedsDownAndUpOnTheSameTarget) {
    auto a = button("a", 0, 0), b = button("b", 200, 0);
    stage().addChild(a);
    stage().addChild(b);
    record(a, EventType::Click, "click");
    record(b, EventType::Click, "click");
    input().pointerDown(10, 10);
    input().pointerUp(10, 10);
    // This press goes down on a and comes up on b, which starts at x 200. Neither may log a click,
    // so the one entry comes from the first press.
    input().pointerDown(10, 10);
    input().pointerMove(210, 10);
    input().pointerUp(210, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"click@a"}));
}

TEST_F(InputTest, APressADragClaimedClicksNothingAndTheClaimEndsWithIt) {
    auto a = button("a", 0, 0);
    stage().addChild(a);
    record(a, EventType::Click, "click");
    // Any move claims the press while this listener is connected. The release returns to the
    // starting point, so only the claim can be what holds the click back.
    auto claim = stage().addEventListener(EventType::PointerMove, [this](rt::Event&) { stage().claimPress(); });
    input().pointerDown(10, 10);
    input().pointerMove(12, 10);
    input().pointerUp(10, 10);
    EXPECT_TRUE(log.empty()) << "down and up on the same target, but the press was claimed";
    claim.disconnect();
    input().pointerDown(10, 10);
    input().pointerUp(10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"click@a"})) << "the next press is a tap again";
    // A claim made with no release to end it (the pointer left the window) is
    // not carried into the next press.
    stage().claimPress();
    input().pointerDown(10, 10);
    input().pointerUp(10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"click@a", "click@a"}));
}

TEST_F(InputTest, OverAndOutFollowTheObjectsThePointerEntersAndLeaves) {
    auto panel = button("panel", 0, 0);
    auto inner = button("inner", 0, 0);
    // At half width inner covers x 0..50 of the panel's 0..100, so x 80 is off inner but still on
    // the panel.
    inner->scaleX = 0.5;
    panel->addChild(inner);
    stage().addChild(panel);
    for (const auto& o : {panel, inner}) {
        record(o, EventType::PointerOver, "over");
        record(o, EventType::PointerOut, "out");
    }
    input().pointerMove(10, 10);   // onto inner (and so the panel)
    input().pointerMove(80, 10);   // off inner, still on the panel
    input().pointerMove(500, 10);  // off both
    // The outer object is entered first and left last. Moving from inner to the panel gives the
    // panel no second over, and a bubbling over from inner would have logged over@panel twice.
    EXPECT_EQ(log, (std::vector<std::string>{"over@panel", "over@inner", "out@inner", "out@panel"}));
}

TEST_F(InputTest, ListenersMayRemoveThemselvesAndFreeTheirTarget) {
    auto a = button("a", 0, 0);
    stage().addChild(a);
    int calls = 0;
    // Declared before the listener is added, because the lambda disconnects through it by
    // reference. Inside the call the listener, the tree's hold on the button and the test's own
    // pointer all go; the second press then finds no button, so the count stays at 1.
    Connection id;
    id = a->addEventListener(EventType::PointerDown, [&](Event&) {
        ++calls;
        id.disconnect();
        a->removeFromParent();
        a.reset();  // the dispatcher keeps the path alive
    });
    input().pointerDown(10, 10);
    input().pointerUp(10, 10);
    input().pointerDown(10, 10);
    EXPECT_EQ(calls, 1);
}

TEST_F(InputTest, TouchPointsOnlyInTouchPointModeAndThePrimaryFingerIsThePointer) {
    auto lane1 = button("lane1", 0, 0), lane2 = button("lane2", 200, 0);
    stage().addChild(lane1);
    stage().addChild(lane2);
    for (const auto& o : {lane1, lane2}) {
        record(o, EventType::TouchBegin, "begin");
        record(o, EventType::TouchEnd, "end");
        record(o, EventType::PointerDown, "down");
    }
    input().fingerDown(7, 10, 10);
    input().fingerUp(7, 10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"down@lane1"})) << "gesture mode: pointer events only";
    log.clear();
    // From here the first finger gives a pointer event and then a touch event, while the second
    // gives a touch event alone. Finger ids 1 and 2 keep the two apart until each is lifted.
    stage().inputMode = InputMode::TouchPoint;
    input().fingerDown(1, 10, 10);
    input().fingerDown(2, 210, 10);  // a second finger: touch only
    input().fingerUp(1, 10, 10);
    input().fingerUp(2, 210, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"down@lane1", "begin@lane1", "begin@lane2", "end@lane1", "end@lane2"}));
}

TEST_F(InputTest, PinchGivesZoomInGestureMode) {
    auto map = button("map", 0, 0);
    // Scaled by 10 the box covers 1000 by 500 units, so both fingers start and stay on the map.
    map->scaleX = map->scaleY = 10;
    stage().addChild(map);
    double factor = 0;
    auto zoom = map->addEventListener(EventType::Zoom, [&](Event& e) { factor = e.scaleX; });
    input().fingerDown(1, 100, 100);
    input().fingerDown(2, 200, 100);
    // The fingers go from 100 to 200 units apart, which gives the factor 200 / 100 = 2. The
    // wheel's 0.5 below arrives as it was passed.
    input().fingerMove(2, 300, 100);
    EXPECT_DOUBLE_EQ(factor, 2.0);
    input().zoom(10, 10, 0.5);  // the mouse wheel
    EXPECT_DOUBLE_EQ(factor, 0.5);
}

TEST_F(InputTest, KeysGoToTheFocusAndBubble) {
    auto field = button("field", 0, 0);
    stage().addChild(field);
    stage().name = "stage";
    record(field, EventType::KeyDown, "key");
    record(stage().shared_from_this(), EventType::KeyDown, "key");
    // With no focus set the key goes straight to the stage. Once the field has the focus, the same
    // key reaches the field first and then bubbles, which makes three entries in all.
    input().keyDown(90, 'z');
    stage().setFocus(field);
    input().keyDown(90, 'z');
    EXPECT_EQ(log, (std::vector<std::string>{"key@stage", "key@field", "key@stage"}));
}
