/*
 * Checks the display tree without an application: child order and parents, bounds seen from
 * different spaces, conversion between local and global points, and shapes that are a single
 * circle. Bounds are gathered from the visible children, carried through position and scale, and
 * cut by a scroll rectangle on the way up. The last test covers BitmapData's pixels on their own.
 */
#include <gtest/gtest.h>

#include "FilledRect.hpp"

#include "runtime/display/Bitmap.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/display/Shape.hpp"

using namespace rt;

namespace {
std::shared_ptr<Shape> box(double x, double y, double w, double h) { return filledRect(x, y, w, h); }
}  // namespace

TEST(DisplayTree, ChildOrderAndReparenting) {
    auto a = std::make_shared<Container>(), b = std::make_shared<Container>();
    auto c1 = box(0, 0, 1, 1), c2 = box(0, 0, 1, 1), c3 = box(0, 0, 1, 1);
    a->addChild(c1);
    a->addChild(c2);
    a->addChild(c3);
    // The order becomes c2, c3, c1; adding c2 again below makes it c3, c1, c2 without a fourth
    // entry.
    a->moveToTop(c1.get());
    EXPECT_EQ(a->childIndex(c1.get()), 2);
    EXPECT_EQ(a->childIndex(c2.get()), 0);
    a->addChild(c2);  // already a child: moves on top
    EXPECT_EQ(a->childIndex(c2.get()), 2);
    EXPECT_EQ(a->numChildren(), 3);
    b->addChild(c3);  // reparent
    EXPECT_EQ(a->numChildren(), 2);
    EXPECT_EQ(c3->parent(), b.get());
    c3->removeFromParent();
    EXPECT_EQ(c3->parent(), nullptr);
}

TEST(DisplayTree, RefusesCycles) {
    auto a = std::make_shared<Container>(), b = std::make_shared<Container>();
    a->addChild(b);
    // a already holds b, so this would close a loop; an object is also refused as its own child.
    EXPECT_THROW(b->addChild(a), std::invalid_argument);
    EXPECT_THROW(a->addChild(a), std::invalid_argument);
}

TEST(DisplayTree, BoundsInAnySpace) {
    auto root = std::make_shared<Container>();
    auto group = std::make_shared<Container>();
    group->x = 100;
    group->y = 50;
    group->scaleX = 2;
    group->scaleY = 0.5;
    group->addChild(box(-10, -20, 20, 40));
    root->addChild(group);
    EXPECT_EQ(group->getBounds(group.get()), (Rect{-10, -20, 20, 40}));
    // Scale first, then position: x is 100 - 10 * 2 = 80 and y is 50 - 20 * 0.5 = 40, with a size
    // of 20 * 2 by 40 * 0.5.
    EXPECT_EQ(group->getBounds(root.get()), (Rect{80, 40, 40, 20}));
    EXPECT_DOUBLE_EQ(group->width(), 40);
    EXPECT_DOUBLE_EQ(group->height(), 20);
    // Invisible children and masks do not count.
    auto hidden = box(500, 500, 10, 10);
    hidden->visible = false;
    group->addChild(hidden);
    EXPECT_EQ(group->getBounds(group.get()), (Rect{-10, -20, 20, 40}));
    // A transparent fill still counts.
    auto clear = std::make_shared<Shape>();
    clear->beginFill(0, 0);
    clear->drawRect(-30, 0, 5, 5);
    group->addChild(clear);
    // The new box starts at -30 and the old one ends at 10, so the union is 40 wide.
    EXPECT_EQ(group->getBounds(group.get()), (Rect{-30, -20, 40, 40}));
}

TEST(DisplayTree, LocalGlobalConversionWithScrollRect) {
    auto root = std::make_shared<Container>();
    auto list = std::make_shared<Container>();
    list->x = 10;
    list->y = 20;
    // The rectangle's corner is drawn at the list's own position, so content y 100 shows at 20,
    // and the row at 120 lands on 20 + 120 - 100 = 40.
    list->setScrollRect(Rect{0, 100, 50, 50});
    auto row = box(0, 0, 50, 10);
    row->y = 120;
    list->addChild(row);
    root->addChild(list);
    EXPECT_EQ(row->localToGlobal({0, 0}), (Point{10, 40}));
    EXPECT_EQ(row->globalToLocal({10, 40}), (Point{0, 0}));
    // Bounds are cut to the scroll rectangle.
    EXPECT_EQ(list->getBounds(root.get()), (Rect{10, 40, 50, 10}));
    row->y = 140;
    EXPECT_EQ(list->getBounds(root.get()), (Rect{10, 60, 50, 10}));
    // The rectangle ends at 150, so the row is now wholly outside and nothing is left.
    row->y = 200;
    EXPECT_TRUE(list->getBounds(root.get()).isEmpty());
}

TEST(DisplayTree, CircleShapeIsRecognisedForMasking) {
    auto c = std::make_shared<Shape>();
    c->beginFill(0);
    c->drawCircle(5, 6, 7);
    ASSERT_TRUE(c->circle());
    EXPECT_EQ(c->circle()->r, 7);
    EXPECT_TRUE(c->hitContent({5, 6}));
    // The point is 6.5 off on each axis, about 9.2 from the centre, with a radius of 7.
    EXPECT_FALSE(c->hitContent({-1.5, -0.5}));  // inside the box, outside the circle
    // A second figure means the shape is no longer one plain circle.
    c->drawRect(0, 0, 1, 1);
    EXPECT_FALSE(c->circle());
}

TEST(BitmapDataTest, PixelsTrimAndCopy) {
    BitmapData b(10, 8);
    EXPECT_TRUE(b.opaqueBounds().isEmpty());
    b.setPixel32(2, 3, 0x80FF0000);
    b.setPixel32(6, 5, 0xFF00FF00);
    // Columns 2 to 6 and rows 3 to 5, both ends included; the half-transparent pixel counts.
    EXPECT_EQ(b.opaqueBounds(), (IntRect{2, 3, 5, 3}));
    uint32_t p = b.getPixel32(2, 3);
    EXPECT_EQ(p >> 24, 0x80u);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 255), 255, 1);
    auto part = b.copyRect({2, 3, 5, 3});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->width(), 5);
    // Pixel (4, 2) of the copy is (6, 5) of the source.
    EXPECT_EQ(part->getPixel32(4, 2), 0xFF00FF00u);
    EXPECT_EQ(b.copyRect({20, 20, 5, 5}), nullptr);
    EXPECT_THROW(BitmapData(0, 5), std::invalid_argument);
}
