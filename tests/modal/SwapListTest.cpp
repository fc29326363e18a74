#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "ModalFixture.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/misc/swaplist/SwapListHandler.hpp"
#include "screens/misc/swaplist/SwapListItem.hpp"
#include "screens/misc/swaplist/SwapListMenu.hpp"

using zandrel::BitmapSequenceItem;
using zandrel::BitmapSequenceItemPtr;
using zandrel::SwapListHandler;
using zandrel::SwapListItem;
using zandrel::SwapListItemPtr;
using zandrel::SwapListMenu;
using zandrel::SwapListMenuPtr;

namespace {

// A picture of w x h pixels with its registration point at its centre.
BitmapSequenceItemPtr picture(int w, int h, uint32_t argb) {
    auto p = std::make_shared<BitmapSequenceItem>();
    p->bitmapData = std::make_shared<rt::BitmapData>(w, h, argb);
    p->xOrigin = w / 2;
    p->yOrigin = h / 2;
    return p;
}

constexpr double GAP = 8;
constexpr double ROW_H = 40;
constexpr double WINDOW_H = 400;

struct Report {
    std::string list;
    int reason;
    int id;  // -1: no row
    friend bool operator==(const Report&, const Report&) = default;
};

// Two lists side by side in a handler: "source" at x 250 and "album" at x 700,
// both with their window from y 120 to 520 on the stage.
class SwapListTest : public ModalFixture {
protected:
    void SetUp() override {
        ModalFixture::SetUp();
        handler = std::make_shared<SwapListHandler>();
        screen->addChild(handler);
        source = makeList("source", 250, 0);
        album = makeList("album", 700, 8);
        handler->addListMenu(source);
        handler->addListMenu(album);
    }
    void TearDown() override {
        handler->remove();
        ModalFixture::TearDown();
    }

    SwapListMenuPtr makeList(const std::string& name, double x, int limit) {
        auto list = std::make_shared<SwapListMenu>(
            picture(300, static_cast<int>(WINDOW_H), 0xFFDDEBFF), name, GAP, limit,
            [this, name](int reason, const SwapListItemPtr& e) { reports.push_back({name, reason, e ? e->id : -1}); });
        list->x = x;
        list->y = 320;
        return list;
    }
    std::vector<SwapListItemPtr> rows(int n, int firstId = 0) {
        std::vector<SwapListItemPtr> v;
        for (int i = 0; i < n; ++i)
            v.push_back(std::make_shared<SwapListItem>(picture(280, static_cast<int>(ROW_H), 0xFFFFFFFF),
                                                       "song " + std::to_string(firstId + i), firstId + i));
        return v;
    }
    std::vector<int> ids(const SwapListMenu& list) const {
        std::vector<int> v;
        for (const auto& e : list.getList()) v.push_back(e->id);
        return v;
    }
    // Where row i's centre lies on the stage while the list is at rest at offset 0.
    double rowStageY(int i) const { return 120 + GAP + ROW_H / 2 + i * (ROW_H + GAP); }
    // Presses at (x, y), moves in `steps` to (tx, ty) frame by frame, holds
    // there for `hold` frames and releases.
    void drag(double x, double y, double tx, double ty, int steps = 5, int hold = 0) {
        input().pointerDown(x, y);
        for (int i = 1; i <= steps; ++i) {
            input().pointerMove(x + (tx - x) * i / steps, y + (ty - y) * i / steps);
            frames(1);
        }
        frames(hold);
        input().pointerUp(tx, ty);
    }

    std::shared_ptr<SwapListHandler> handler;
    SwapListMenuPtr source, album;
    std::vector<Report> reports;
};

}  // namespace

TEST_F(SwapListTest, RowsStackFromTheTopAndAShortListIsNotScrollable) {
    source->init(rows(3));
    EXPECT_EQ(reports, (std::vector<Report>{{"source", SwapListMenu::REPOPULATE, -1}}));
    const auto& list = source->getList();
    ASSERT_EQ(list.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list[static_cast<size_t>(i)]->x, 0);
        EXPECT_EQ(list[static_cast<size_t>(i)]->y, GAP + ROW_H / 2 + i * (ROW_H + GAP));
    }
    EXPECT_EQ(source->contentHeight(), 3 * (ROW_H + GAP) + GAP);
    EXPECT_FALSE(source->isScrollable());

    reports.clear();
    input().pointerDown(250, 480);  // the background below the rows
    frames(2);
    input().pointerUp(250, 480);
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(handler->draggedItem());

    input().pointerDown(250, rowStageY(1));  // a row: picked up at once, before any move
    ASSERT_TRUE(handler->draggedItem());
    EXPECT_EQ(handler->draggedItem()->id, 1);
    EXPECT_EQ(reports, (std::vector<Report>{{"source", SwapListMenu::REMOVE, 1}}));
    EXPECT_FALSE(source->isEnabled()) << "no list reacts during a drag";
    input().pointerUp(250, rowStageY(1));
}

TEST_F(SwapListTest, InAScrollingListTheFirstMoveDecides) {
    struct Case {
        const char* name;
        double degreesOffVertical;
        bool scrolls;
    } cases[] = {{"20 degrees off vertical scrolls", 20, true},
                 {"35 degrees off vertical picks the row up", 35, false},
                 {"straight up scrolls", 0, true},
                 {"sideways picks the row up", 90, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        source->init(rows(12));
        ASSERT_TRUE(source->isScrollable());
        reports.clear();
        double a = c.degreesOffVertical * std::numbers::pi / 180;  // from straight up
        double x = 250, y = rowStageY(4);
        input().pointerDown(x, y);
        EXPECT_FALSE(handler->draggedItem()) << "waits for the first move";
        input().pointerMove(x + 12 * std::sin(a), y - 12 * std::cos(a));
        if (c.scrolls) {
            EXPECT_FALSE(handler->draggedItem());
            input().pointerMove(x + 120 * std::sin(a), y - 120 * std::cos(a));
            frames(30);
            EXPECT_GT(source->scrollOffset(), 0);
            EXPECT_TRUE(reports.empty());
        } else {
            ASSERT_TRUE(handler->draggedItem());
            EXPECT_EQ(handler->draggedItem()->id, 4);
        }
        input().pointerUp(x, y);
        frames(40);
    }
    // A press and release without a move does nothing.
    source->init(rows(12));
    reports.clear();
    input().pointerDown(250, rowStageY(2));
    input().pointerUp(250, rowStageY(2));
    frames(5);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(ids(*source).size(), 12u);
}

TEST_F(SwapListTest, ARowGoesIntoAnotherListBetweenTheRowsThereAndBack) {
    source->init(rows(3));
    album->init(rows(2, 10));
    reports.clear();
    // Drop song 1 between the album's two rows.
    double between = (rowStageY(0) + rowStageY(1)) / 2;
    drag(250, rowStageY(1), 700, between);
    EXPECT_EQ(ids(*source), (std::vector<int>{0, 2}));
    EXPECT_EQ(ids(*album), (std::vector<int>{10, 1, 11}));
    EXPECT_EQ(reports, (std::vector<Report>{{"source", SwapListMenu::REMOVE, 1}, {"album", SwapListMenu::ADD, 1}}));
    EXPECT_TRUE(source->isEnabled() && album->isEnabled());
    const auto& dropped = album->getList()[1];
    EXPECT_NEAR(dropped->y, between - 120, 1e-9) << "shown where it was let go";
    run(0.2);
    EXPECT_EQ(dropped->x, 0);
    EXPECT_EQ(dropped->y, GAP + ROW_H / 2 + (ROW_H + GAP)) << "then glides to its slot";
    run(0.1);

    // And back, to the top of the source list.
    reports.clear();
    drag(700, rowStageY(1), 250, 125);
    EXPECT_EQ(ids(*source), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(ids(*album), (std::vector<int>{10, 11}));
    EXPECT_EQ(reports, (std::vector<Report>{{"album", SwapListMenu::REMOVE, 1}, {"source", SwapListMenu::ADD, 1}}));
}

TEST_F(SwapListTest, RefusedAndMissedDropsGoBackToTheListOfOrigin) {
    source->init(rows(4));
    album->init(rows(8, 10));  // full: its limit is 8
    run(0.3);
    reports.clear();
    // A ninth song dropped on the full album returns to the source list, at
    // the slot that the drop height gives there: between rows 0 and 1.
    drag(250, rowStageY(3), 700, rowStageY(0) + 10);
    EXPECT_EQ(ids(*album).size(), 8u);
    EXPECT_EQ(ids(*source), (std::vector<int>{0, 3, 1, 2}));
    EXPECT_EQ(reports, (std::vector<Report>{{"source", SwapListMenu::REMOVE, 3}, {"source", SwapListMenu::ADD, 3}}));
    run(0.3);

    // Outside every list: back to where it came from.
    reports.clear();
    drag(250, rowStageY(0), 480, 600);
    EXPECT_EQ(ids(*source), (std::vector<int>{3, 1, 2, 0})) << "dropped below every row";
    EXPECT_EQ(reports, (std::vector<Report>{{"source", SwapListMenu::REMOVE, 0}, {"source", SwapListMenu::ADD, 0}}));
    // A row let go at its slot's height but off to the side glides back to the middle.
    run(0.3);
    drag(250, rowStageY(0), 330, rowStageY(0));
    run(0.3);
    for (const auto& e : source->getList()) EXPECT_EQ(e->x, 0);
}

TEST_F(SwapListTest, TheOffsetGlidesBackWhenRowsLeaveAScrolledList) {
    source->init(rows(10));  // 10 x 48 + 8 = 488 of content in a 400 window
    ASSERT_TRUE(source->isScrollable());
    drag(250, 500, 250, 200, 5, 40);  // scroll up, straight, and let the list catch up
    run(1);
    EXPECT_DOUBLE_EQ(source->scrollOffset(), 88) << "scrolled to the end";
    // Take a row out: the window would reach past the content.
    input().pointerDown(250, 300);
    input().pointerMove(400, 300);
    input().pointerUp(700, 300);
    EXPECT_EQ(ids(*source).size(), 9u);
    run(0.25);
    EXPECT_DOUBLE_EQ(source->scrollOffset(), 40);
    // Two more, while the follower still coasts after a fling: back to 0.
    input().pointerDown(250, 480);
    input().pointerMove(250, 300);
    frames(3);
    input().pointerUp(250, 300);
    for (int i = 0; i < 2; ++i) {
        input().pointerDown(250, 200);
        input().pointerMove(420, 200);
        input().pointerUp(700, 200);
    }
    run(0.5);
    EXPECT_EQ(source->scrollOffset(), 0);
    EXPECT_FALSE(source->isScrollable());
}

TEST_F(SwapListTest, InitReplacesTheRowsWithoutReportingThem) {
    source->init(rows(10));
    drag(250, 500, 250, 200);
    run(0.1);
    reports.clear();
    auto old = source->getList();
    source->init(rows(2, 50));
    EXPECT_EQ(reports, (std::vector<Report>{{"source", SwapListMenu::REPOPULATE, -1}}));
    EXPECT_EQ(old.front()->parent(), nullptr);
    run(1);
    EXPECT_EQ(source->scrollOffset(), 0) << "at the top, and the follower no longer moves it";
    source->init();
    EXPECT_TRUE(source->getList().empty());
}

TEST_F(SwapListTest, AHandlerTurnedOffDuringADragStaysOff) {
    source->init(rows(3));
    input().pointerDown(250, rowStageY(0));
    input().pointerMove(600, rowStageY(0));
    handler->disableAll();  // say a reply opens a pop-up meanwhile
    input().pointerUp(700, rowStageY(0));
    EXPECT_EQ(ids(*album), (std::vector<int>{0})) << "the drop itself finishes";
    EXPECT_FALSE(source->isEnabled());
    EXPECT_FALSE(album->isEnabled());
    reports.clear();
    input().pointerDown(250, rowStageY(0));
    input().pointerUp(250, rowStageY(0));
    EXPECT_TRUE(reports.empty());
    handler->enableAll();
    EXPECT_TRUE(source->isEnabled());
}

TEST_F(SwapListTest, AListWithoutAHandlerKeepsItsRows) {
    auto alone = makeList("alone", 480, 0);
    screen->addChild(alone);
    alone->init(rows(3, 20));
    reports.clear();
    input().pointerDown(480, rowStageY(0));
    input().pointerMove(600, rowStageY(0));
    input().pointerUp(600, rowStageY(0));
    EXPECT_EQ(ids(*alone), (std::vector<int>{20, 21, 22}));
    EXPECT_TRUE(reports.empty());
    alone->remove();
}

TEST_F(SwapListTest, LabelsAreTranslatedAndFitTheRow) {
    auto ok = std::make_shared<SwapListItem>(picture(280, 40, 0xFFFFFFFF), "vtStr339", 1);
    EXPECT_EQ(ok->label()->text(), "OK");
    EXPECT_DOUBLE_EQ(ok->label()->fontSize(), 20);
    EXPECT_EQ(ok->label()->scaleX, 1);
    auto longTitle = std::make_shared<SwapListItem>(
        picture(280, 40, 0xFFFFFFFF), "A very long song title that cannot fit in one row at all", 2);
    EXPECT_NEAR(longTitle->label()->width(), 0.95 * 280, 1e-6);
    rt::Rect b = longTitle->label()->getBounds(longTitle.get());
    EXPECT_NEAR(b.x + b.width / 2, 0, 1e-6);
    EXPECT_NEAR(b.y + b.height / 2, 0, 1e-6);
}

TEST_F(SwapListTest, FreedWhileRowsAndTheOffsetGlideNothingCallsBack) {
    source->init(rows(10));
    drag(250, 500, 250, 200, 5, 40);
    run(1);
    ASSERT_GT(source->scrollOffset(), 0);
    // A row out: the offset and the rows below start gliding.
    input().pointerDown(250, 300);
    input().pointerMove(400, 300);
    input().pointerUp(700, 300);
    // Another, above the gap, carried when everything goes.
    input().pointerDown(250, 200);
    input().pointerMove(420, 200);
    ASSERT_TRUE(handler->draggedItem());
    auto carried = handler->draggedItem();
    handler->remove();
    EXPECT_EQ(carried->parent(), nullptr);
    handler = std::make_shared<SwapListHandler>();  // for TearDown
    source.reset();
    album.reset();
    input().pointerMove(500, 320);
    input().pointerUp(500, 320);
    run(0.5);
}
