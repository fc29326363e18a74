/*
 * Drives a carousel of two reusable cards with synthetic pointer input and checks how far a drag
 * must go before it turns to a neighbouring entry. The carousel is built with a card class that
 * records the entry it is handed, so a test can read what is shown. A test calls refresh with a
 * list, feeds pointer events, plays frames or seconds, then compares position, index and listening
 * state. The carousel starts inactive, so refresh has to come before a drag can work.
 */
#include <gtest/gtest.h>

#include <any>
#include <vector>

#include "ModalFixture.hpp"
#include "runtime/display/Shape.hpp"
#include "screens/misc/swipemenu/SwipeItem.hpp"
#include "screens/misc/swipemenu/SwipeMenuHandler.hpp"

using zandrel::SwipeItem;
using zandrel::SwipeMenuHandler;

namespace {

// A card 400 x 300 centred on its origin that remembers the entry it shows.
class CardItem : public SwipeItem {
public:
    explicit CardItem(const std::any& initData) : SwipeItem(initData) {
        // The carousel hands its init data on to the cards it makes, so the pointer in it leads
        // back to the fixture's counter. With init data of another type the cast gives null and
        // nothing is counted.
        if (auto* made = std::any_cast<int*>(&initData)) ++**made;
        auto s = std::make_shared<rt::Shape>();
        s->beginFill(0x4D96FF);
        s->drawRect(-200, -150, 400, 300);
        addChild(s);
    }
    void update(const std::any& entry) override {
        // any_cast matches the exact type, so the entry must hold a const int*; an int* or a plain
        // int would leave -1, which no list in these tests contains.
        const int* const* value = std::any_cast<const int*>(&entry);
        shown = value ? **value : -1;
    }
    int shown = -1;
};

int shownBy(const std::shared_ptr<SwipeItem>& item) { return static_cast<const CardItem&>(*item).shown; }

class SwipeMenuTest : public ModalFixture {
protected:
    void SetUp() override {
        ModalFixture::SetUp();
        carousel = std::make_shared<SwipeMenuHandler>(SwipeMenuHandler::itemClass<CardItem>(), std::any(&made));
        carousel->x = W() / 2;
        carousel->y = 320;
        screen->addChild(carousel);
    }
    void TearDown() override {
        carousel->remove();
        carousel.reset();
        ModalFixture::TearDown();
    }
    double cardX() const { return carousel->currentItem()->x; }
    // A press at the centre, a move by dx held for `hold` frames; no release.
    void pressAndMove(double dx, int hold) {
        input().pointerDown(W() / 2, 320);
        // One pointer event sets the target; the card then follows frame by frame with growing
        // steps, so hold decides how far it gets, not dx alone.
        input().pointerMove(W() / 2 + dx, 320);
        frames(hold);
    }
    void release(double dx = 0) { input().pointerUp(W() / 2 + dx, 320); }
    // A drag far enough to turn, then the turn played out.
    void swipe(double dx) {
        // Twenty frames are more than the twelve needed to pass 144, so the turn is already
        // running when the release comes, and 0.6 seconds outlast it.
        pressAndMove(dx, 20);
        release(dx);
        run(0.6);
    }

    int made = 0;
    std::vector<int> entries{10, 20, 30};
    std::shared_ptr<SwipeMenuHandler> carousel;
};

}  // namespace

TEST_F(SwipeMenuTest, RefreshShowsTheFirstEntryOrNothing) {
    EXPECT_EQ(made, 2) << "two items for the carousel's whole life";
    EXPECT_FALSE(carousel->isListening()) << "inactive until refreshed";
    carousel->refresh(entries);
    EXPECT_EQ(shownBy(carousel->currentItem()), 10);
    EXPECT_EQ(carousel->currentItem()->parent(), carousel.get());
    EXPECT_EQ(cardX(), 0);
    EXPECT_TRUE(carousel->isListening());

    std::vector<int> none;
    carousel->refresh(none);
    EXPECT_EQ(carousel->currentItem()->parent(), nullptr);
    EXPECT_FALSE(carousel->isListening());
    carousel->enableAll();
    EXPECT_FALSE(carousel->isListening()) << "nothing to drag";
    pressAndMove(-400, 20);
    release(-400);
    EXPECT_EQ(carousel->currentIndex(), 0);

    carousel->refresh(entries);
    EXPECT_EQ(shownBy(carousel->currentItem()), 10);
    EXPECT_TRUE(carousel->isListening());
}

TEST_F(SwipeMenuTest, ASlowDragWithinFifteenPercentGlidesBack) {
    carousel->refresh(entries);
    // 15 % of 960 is 144: a drag that rests at 140 does not turn.
    input().pointerDown(100, 600);  // anywhere on the screen, also off the card
    input().pointerMove(100 - 140, 600);
    // Forty frames are ample for the card to catch up: the steps 2, 4, ... reach 132 after eleven,
    // and the next one is cut short to land on 140 exactly.
    frames(40);
    EXPECT_DOUBLE_EQ(cardX(), -140);
    EXPECT_EQ(carousel->currentIndex(), 0);
    input().pointerUp(100 - 140, 600);
    EXPECT_TRUE(carousel->isBusy());
    input().pointerDown(480, 320);  // ignored during the glide
    EXPECT_FALSE(carousel->isDragging());
    input().pointerUp(480, 320);
    run(0.2);
    EXPECT_EQ(cardX(), 0);
    EXPECT_TRUE(carousel->isListening());
    EXPECT_EQ(carousel->currentIndex(), 0);
}

TEST_F(SwipeMenuTest, PastTheThresholdItTurnsWithoutARelease) {
    carousel->refresh(entries);
    auto first = carousel->currentItem();
    pressAndMove(-400, 11);  // steps 2, 4, ..., 22: 132 so far
    EXPECT_DOUBLE_EQ(cardX(), -132);
    EXPECT_FALSE(carousel->isBusy());
    frames(1);  // 156: past 144
    EXPECT_TRUE(carousel->isBusy());
    EXPECT_EQ(carousel->currentIndex(), 1);
    // Held here so that the check after the turn can tell that this same object became the current
    // item.
    auto incoming = carousel->nextItem();
    EXPECT_EQ(shownBy(incoming), 20);
    EXPECT_NEAR(incoming->rotationY, 90, 1e-9) << "comes in edge-on from the right";
    EXPECT_NEAR(incoming->x, W() / 2, 1e-6);
    input().pointerMove(W() / 2 + 300, 320);  // further moves are ignored
    run(0.1);
    EXPECT_GT(incoming->rotationY, 0);
    EXPECT_LT(incoming->rotationY, 90);
    EXPECT_LT(first->rotationY, 0);
    release(300);
    run(0.41);
    EXPECT_EQ(carousel->currentItem(), incoming) << "the two items swap roles";
    EXPECT_EQ(first->parent(), nullptr);
    // The outgoing card is parked off to the left, at -(480 + 400) = -880.
    EXPECT_DOUBLE_EQ(first->x, -(W() / 2 + 400));
    EXPECT_EQ(first->rotationY, -90);
    EXPECT_EQ(incoming->rotationY, 0);
    EXPECT_EQ(cardX(), SwipeMenuHandler::NEXT_REST_X) << "rests 5 right of the centre";
    EXPECT_TRUE(carousel->isListening());
}

TEST_F(SwipeMenuTest, TurnsWrapAtBothEnds) {
    carousel->refresh(entries);
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        swipe(-400);
        seen.push_back(shownBy(carousel->currentItem()));
    }
    // From entry 10 the index runs 1, 2, 0, so the third turn wraps to the start; the swipe back
    // then goes from 0 to 2.
    EXPECT_EQ(seen, (std::vector<int>{20, 30, 10}));
    swipe(400);
    EXPECT_EQ(carousel->currentIndex(), 2);
    EXPECT_EQ(shownBy(carousel->currentItem()), 30);
    EXPECT_EQ(cardX(), 0) << "a card that came from the left rests at 0";
    EXPECT_EQ(carousel->nextItem()->parent(), nullptr);

    std::vector<int> one{7};
    carousel->refresh(one);
    swipe(-400);
    EXPECT_EQ(carousel->currentIndex(), 0);
    EXPECT_EQ(shownBy(carousel->currentItem()), 7) << "a list of one turns to the same entry";
}

TEST_F(SwipeMenuTest, ItsOwnGlideOrTurnNeverTurnsInputBackOnForADisabledOwner) {
    carousel->refresh(entries);
    // The owner opens a pop-up while the card glides back.
    pressAndMove(-60, 30);
    release(-60);
    // The release has started the glide home by now. Switching off here must let the glide finish
    // at 0 but keep its end from turning listening on.
    carousel->disableAll();
    run(0.3);
    EXPECT_EQ(cardX(), 0);
    EXPECT_FALSE(carousel->isListening());
    pressAndMove(-400, 20);
    release(-400);
    EXPECT_EQ(carousel->currentIndex(), 0);

    // And while it turns.
    carousel->enableAll();
    pressAndMove(-400, 12);
    ASSERT_TRUE(carousel->isBusy());
    carousel->disableAll();
    release(-400);
    run(0.6);
    EXPECT_EQ(carousel->currentIndex(), 1);
    EXPECT_FALSE(carousel->isListening());
    // On again when the owner says so.
    carousel->enableAll();
    EXPECT_TRUE(carousel->isListening());
}

TEST_F(SwipeMenuTest, TurnedOffMidDragTheCardGoesHome) {
    carousel->refresh(entries);
    // Eight frames give 2 + 4 + ... + 16 = 72, half of the 144 a turn needs, so the drag is still
    // open.
    pressAndMove(-400, 8);
    ASSERT_TRUE(carousel->isDragging());
    carousel->disableAll();
    EXPECT_FALSE(carousel->isDragging());
    input().pointerMove(W() / 2 - 600, 320);
    run(0.3);
    EXPECT_EQ(cardX(), 0);
    EXPECT_EQ(carousel->currentIndex(), 0) << "it never turns while off";
    release(-600);
}

TEST_F(SwipeMenuTest, RemovedDuringATurnNothingCallsBack) {
    carousel->refresh(entries);
    pressAndMove(-400, 12);
    ASSERT_TRUE(carousel->isBusy());
    // Keeps the outgoing card alive after the carousel is freed, so its parent can still be
    // checked.
    auto outgoing = carousel->currentItem();
    carousel->remove();
    carousel.reset();  // freed while its turn would still run
    run(0.6);
    EXPECT_EQ(outgoing->parent(), nullptr);
    release(-400);
    frames(3);
    // TearDown calls remove on the carousel without a null check, so the test must leave a live
    // one behind.
    carousel = std::make_shared<SwipeMenuHandler>(SwipeMenuHandler::itemClass<CardItem>(), std::any(&made));
}
