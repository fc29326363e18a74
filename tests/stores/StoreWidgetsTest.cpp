/*
 * Drives the store widgets, namely the scrolling tile window, the amount picker and the card
 * carousel, through simulated clicks and drags. Three fixtures build on StoreFixture, whose run()
 * and frames() move the clock forward. Each fixture owns one widget and hands it callbacks that
 * write to the fixture's own vectors and counters, so a test can compare the widget's state with
 * what it reported. Animations need that clock, so tests run it a little past a widget's duration
 * constant before they read a resting position. The last test puts names on tiles in each language
 * and measures their ink.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "StoreFixture.hpp"
#include "instruments/InstrumentReference.hpp"
#include "items/ItemReference.hpp"
#include "lprintf.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/art/Clip.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/hq/HQScreen.hpp"
#include "screens/misc/ClickableObject.hpp"
#include "screens/misc/PopUpButton.hpp"
#include "screens/mixer/ScrollBar.hpp"
#include "screens/stores/ItemCountPopUp.hpp"
#include "screens/stores/ItemDisplay.hpp"
#include "screens/stores/ItemMenu.hpp"
#include "screens/stores/MusicStoreScreen.hpp"
#include "screens/stores/StorePictures.hpp"
#include "screens/stores/StoreWindow.hpp"
#include "sounds/SoundReference.hpp"

using zandrel::ItemCountPopUp;
using zandrel::ItemMenu;
using zandrel::Localization;
using zandrel::StoreSelection;
using zandrel::StoreWindow;

namespace {

// Holds one StoreWindow. A tap on a tile appends the tile's tag to picked, in the order of the
// taps, and closes counts calls of the callback given to show().
class StoreWindowTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        window = std::make_shared<StoreWindow>("CandyStoreSelectionBack", "CandyStoreSelectionScroll",
                                               zandrel::StorePictures::ART_TILE, "CandyStoreSelectionNameHolder",
                                               "CandyStoreSelectionExit", [this](int tag) { picked.push_back(tag); });
    }
    // The window goes first, while the screen that may still hold it exists; the base fixture is
    // torn down after it.
    void TearDown() override {
        window->remove();
        StoreFixture::TearDown();
    }
    // Tags start again at 100 on each call, so two calls without clearWindow() between them give
    // two tiles the same tag. Tests that check tags therefore fill the window with one call.
    void add(int n, bool active = true) {
        for (int i = 0; i < n; ++i) window->addItem(nullptr, "vtStr232", active, 100 + i);
    }
    // Needs at least one tile: at(0) throws on an empty pool.
    double tileHeight() const { return window->tiles().at(0)->tileHeight(); }
    // Derives the tiles per row from the measured sizes, with a floor of one for a viewport
    // narrower than a tile. A viewport of 700 and tiles of 200 give 3.5, so 3. Like tileHeight(),
    // it needs a tile to measure.
    int columns() const {
        return std::max(1, static_cast<int>(std::floor(window->viewportWidth() / window->tiles().at(0)->tileWidth())));
    }
    // Returns once the opening animation is over, so that clicks and drags meet the window at its
    // final size and place.
    void open() {
        window->show(*screen, [this] { ++closes; });
        run(StoreWindow::OPEN_SECONDS + 0.1);
    }
    // Drags from a point of the window straight up by `steps` moves of `step` pixels, then lets go.
    void dragUp(double fromY, int steps, double step) {
        // The start is given in window coordinates but the pointer works in global ones. It is
        // converted once, before the press, so the path stays straight even if the content moves.
        const rt::Point from = window->localToGlobal({0, fromY});
        input().pointerDown(from.x, from.y);
        // Each move is measured from the start, not from the move before: 10 steps of 20 end 200
        // pixels up. The frame after each one lets the window react to every stage of the drag
        // rather than to a single jump.
        for (int i = 1; i <= steps; ++i) {
            input().pointerMove(from.x, from.y - step * i);
            frames(1);
        }
        // Released exactly where the last move ended, so letting go adds no distance.
        input().pointerUp(from.x, from.y - step * steps);
    }

    std::shared_ptr<StoreWindow> window;
    std::vector<int> picked;
    int closes = 0;
};

TEST_F(StoreWindowTest, TilesFillRowsAtAPitchOfOnePointOneTileHeights) {
    // This first tile is there only to be measured by columns(); the window is cleared before the
    // real fill.
    add(1);
    const int perRow = columns();
    ASSERT_GE(perRow, 2) << "the window has room for several tiles a row";
    window->clearWindow();
    // Two full rows and one tile more, so that a third row begins and both the row pitch and the
    // wrap to a new row are covered.
    add(2 * perRow + 1);
    const double h = tileHeight();
    for (int i = 0; i < 2 * perRow + 1; ++i) {
        SCOPED_TRACE(i);
        const auto& tile = window->tiles().at(static_cast<size_t>(i));
        // With 3 tiles a row, tile 4 is in row 1, column 1. Its centre is then expected at 1.6
        // tile heights down and at 1.5 thirds of the viewport's width, which is the middle.
        const int row = i / perRow, column = i % perRow;
        EXPECT_NEAR(tile->y, h * (0.5 + 1.1 * row), 1e-9);
        EXPECT_NEAR(tile->x, window->viewportWidth() / perRow * (0.5 + column), 1e-9);
    }
    // back() is the last tile shown only because the pool never held more than this fill; after a
    // larger fill it would be a pooled tile that is not on show.
    const auto& last = window->tiles().back();
    // Scrolled to the end, the last row shows whole: its name plate reaches the viewport's lower edge.
    const rt::Rect drawn = last->getBounds(last->parent());
    // The scroll range is the part of the drawn content that passes the viewport's lower edge, and
    // zero when nothing does. Content ending at 900 in a viewport of 600 scrolls by 300.
    EXPECT_NEAR(window->scrollMaximum(), std::max(0.0, drawn.y + drawn.height - window->viewportHeight()), 1e-9);
    EXPECT_GT(drawn.y + drawn.height, last->y + h / 2) << "the plate hangs below the tile's middle plus half its height";
}

TEST_F(StoreWindowTest, AWindowWhoseTilesFitDoesNotScroll) {
    add(1);
    // Together with the tile above, which columns() needs, this makes exactly one full row.
    add(columns() - 1);
    EXPECT_EQ(window->scrollMaximum(), 0);
    open();
    // A drag of 200 pixels, far more than a tremor, must still leave the offset and the thumb at
    // the top.
    dragUp(0, 10, 20);
    run(1);
    EXPECT_EQ(window->scrollOffset(), 0);
    EXPECT_EQ(window->scrollBar()->thumbY(), window->scrollBar()->top());
}

TEST_F(StoreWindowTest, DraggingUpScrollsWithinItsBoundsAndTheThumbFollows) {
    add(16);
    ASSERT_GT(window->scrollMaximum(), 0);
    open();
    // 40 moves of 30 pixels ask for 1200 in all, meant to be more than the 16 tiles can scroll, so
    // that the result is the limit and not the distance dragged.
    dragUp(100, 40, 30);
    run(3);
    EXPECT_DOUBLE_EQ(window->scrollOffset(), window->scrollMaximum()) << "clamped at the bottom";
    EXPECT_NEAR(window->scrollBar()->thumbY(), window->scrollBar()->bottom(), 1e-9);
    EXPECT_TRUE(picked.empty()) << "a drag is no tap";

    // Clearing takes the tiles off the viewport but keeps the objects for reuse. So tiles().size()
    // tells how many were ever needed at once, and a tile is on show only if it has a parent,
    // which is what the loop below counts.
    window->clearWindow();
    add(3);
    EXPECT_EQ(window->scrollOffset(), 0) << "a refill starts at the top";
    EXPECT_EQ(window->tiles().size(), 16u) << "the pool keeps its tiles";
    int shown = 0;
    for (const auto& t : window->tiles()) shown += t->parent() ? 1 : 0;
    EXPECT_EQ(shown, 3);
}

TEST_F(StoreWindowTest, OnlyActiveTilesReportTheirTag) {
    window->addItem(nullptr, "vtStr232", true, 7);
    window->addItem(nullptr, "vtStr232", false, 8);
    open();
    EXPECT_EQ(window->tiles()[1]->alpha, 0.5);
    // The inactive tile is clicked first; had it reported, 8 would stand before 7 in picked.
    click(*window->tiles()[1]);
    click(*window->tiles()[0]);
    EXPECT_EQ(picked, std::vector<int>{7});
}

TEST_F(StoreWindowTest, ATileScrolledOutOfTheViewportTakesNoTap) {
    add(16);
    open();
    // Just below the viewport's lower edge, on a tile of the row cut by it.
    const double below = window->viewportHeight() + 5;
    const StoreSelection* cut = nullptr;
    // Looks for a tile whose top lies above the line and whose bottom lies more than 10 pixels
    // under it. The tap 5 pixels under the line then falls inside the tile's own area, and only
    // the viewport's edge can be the reason that it is ignored.
    for (const auto& t : window->tiles())
        if (t->y - t->tileHeight() / 2 < below && t->y + t->tileHeight() / 2 > below + 10) cut = t.get();
    ASSERT_NE(cut, nullptr) << "a row is cut by the viewport's edge";
    const auto* viewport = window->tiles()[0]->parent();
    // Tile positions are relative to their parent, the viewport, so the point is converted from
    // there and not from the window.
    const rt::Point p = viewport->localToGlobal({cut->x, below + 5});
    tap(p.x, p.y);
    frames(1);
    EXPECT_TRUE(picked.empty());
}

// Each case presses the centre of the same tile and moves up in steps. The totals are 4 pixels for
// the tremor, 72 for the short drag and 14 for the one just past the slop; only the first may
// still count as a tap.
TEST_F(StoreWindowTest, APressThatTravelledScrollsAndOpensNoTileWhileATremblingTapOpensIt) {
    struct Case {
        const char* what;
        int steps;
        double step;  // pixels up a move
        bool opens;
    };
    const Case cases[] = {
        {"a tap with a tremor of a few pixels", 2, 2, true},
        {"a short drag that carries the tile along under the finger", 6, 12, false},
        {"a drag just past the slop", 4, 3.5, false},
    };
    add(16);
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        picked.clear();
        // A refill starts at the top again, so the offset left by one case does not shift the tile
        // pressed in the next.
        window->clearWindow();
        add(16);
        const auto& tile = window->tiles().at(static_cast<size_t>(columns()));  // second row, first column
        const double before = window->scrollOffset();
        // Taken before the press, since the tile moves with the drag while the finger's path is
        // reckoned from where the tile was.
        const rt::Rect b = tile->getBounds(nullptr);
        const rt::Point centre{b.x + b.width / 2, b.y + b.height / 2};
        input().pointerDown(centre.x, centre.y);
        for (int i = 1; i <= c.steps; ++i) {
            input().pointerMove(centre.x, centre.y - c.step * i);
            frames(1);
        }
        input().pointerUp(centre.x, centre.y - c.step * c.steps);
        frames(1);
        // The fill gives tile number n the tag 100 + n, so the first tile of the second row
        // reports 100 + columns().
        EXPECT_EQ(picked, c.opens ? std::vector<int>{100 + columns()} : std::vector<int>{});
        // Only the 72 pixel drag is held to a visible scroll; for the 14 pixel one it is enough
        // that no tile opened.
        if (!c.opens && c.step > 10) {
            EXPECT_GT(window->scrollOffset(), before) << "the window scrolled";
        }
        // Lets any movement left from the release end before the next case begins.
        run(1);
    }
}

TEST_F(StoreWindowTest, TileNamesAreTranslatedPieceByPieceAndFittedToThePlate) {
    // Of the three pieces only the first is an id with a translation; the space and the digit come
    // out as they are, which gives the translated word followed by " 3".
    window->addItem(nullptr, std::vector<std::string>{"vtStr232", " ", "3"});
    window->addItem(nullptr, "A name far too long to sit on a plate of this size at all", true, 1);
    const auto& shortName = window->tiles()[0]->nameText();
    EXPECT_EQ(shortName->text(), Localization::getTranslation("vtStr232") + " 3");
    EXPECT_EQ(shortName->scaleX, 1);
    const auto& tile = window->tiles()[1];
    EXPECT_LT(tile->nameText()->scaleX, 1);
    EXPECT_EQ(tile->nameText()->numLines(), 2) << "too long for one line at a readable size";
}

TEST_F(StoreWindowTest, TheCloseButtonShrinksTheWindowAwayAndCallsBackOnce) {
    add(2);
    open();
    click(*window->closeButton());
    // This second click lands while the window is already shrinking and must not start another
    // close or call back again.
    click(*window->closeButton());
    run(StoreWindow::OPEN_SECONDS + 0.1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(window->parent(), nullptr);
}

// --- The amount picker ---

class AmountPickerTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        picker = std::make_unique<ItemCountPopUp>();
    }
    void TearDown() override {
        picker->remove();
        StoreFixture::TearDown();
    }
    // Two different limits apply. When buying, allowable is the cash that count times unit may not
    // pass; when selling, maximum is the size of the stack, and the cases below pass 0 as
    // allowable without being held back by it.
    void open(int unit, int allowable, bool buying = true, int maximum = 0) {
        picker->show(*screen, unit, [this](int n) { oks.push_back(n); }, [this] { ++backs; }, allowable, buying,
                     maximum);
        run(ItemCountPopUp::GROW_SECONDS + 0.1);
    }
    void more(int times) {
        // Clicks without asking whether the button is active; callers that may reach the limit
        // check that themselves.
        for (int i = 0; i < times; ++i) click(*picker->moreButton());
    }

    std::unique_ptr<ItemCountPopUp> picker;
    std::vector<int> oks;
    int backs = 0;
};

TEST_F(AmountPickerTest, TheCountStopsAtWhatTheCashOrTheStackAllows) {
    struct Case {
        const char* what;
        int unit;
        int allowable;
        bool buying;
        int maximum;
        int presses;  // of more, pressed while it is active
        int count;
        bool moreOn;
        bool okOn;
    };
    // A row gives the inputs, the number of presses and the state expected afterwards. In the last
    // one a second unit would make 4000000000, more than a 32 bit int holds, so the limit has to
    // be tested without overflowing.
    const Case cases[] = {
        {"30 a unit with 100: three, as 4 x 30 passes 100", 30, 100, true, 0, 10, 3, false, true},
        {"25 a unit with exactly 100", 25, 100, true, 0, 10, 4, false, true},
        {"a unit dearer than the cash", 101, 100, true, 0, 10, 0, false, false},
        {"a unit costing all the cash", 100, 100, true, 0, 10, 1, false, true},
        {"no press yet", 10, 100, true, 0, 0, 0, true, false},
        {"selling the only one", 12, 0, false, 1, 10, 1, false, true},
        {"selling part of a stack", 12, 0, false, 5, 2, 2, true, true},
        {"a total past 32 bits is never reached", 2000000000, 2147483647, true, 0, 10, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.unit, c.allowable, c.buying, c.maximum);
        // Stops as soon as the button turns off. The 10 presses are just a cap above every limit
        // in the table, so the count reached is the picker's own limit.
        for (int i = 0; i < c.presses && picker->moreButton()->isActive(); ++i) more(1);
        EXPECT_EQ(picker->count(), c.count);
        EXPECT_EQ(picker->moreButton()->isActive(), c.moreOn);
        EXPECT_EQ(picker->okButton()->isActive(), c.okOn);
        // Less is active exactly when there is something to take away, whatever the state of the
        // other two buttons.
        EXPECT_EQ(picker->lessButton()->isActive(), c.count > 0);
        // The count is widened to 64 bits before the multiplication, so the expected text cannot
        // itself suffer from an overflow.
        EXPECT_EQ(picker->totalText()->text(),
                  Localization::getTranslation(ItemCountPopUp::LOC_TOTAL) + " $" +
                      std::to_string(static_cast<int64_t>(c.count) * c.unit));
        // Each case leaves through the back button and waits for the slide, so the same picker can
        // be shown again for the next row. This is why backs must equal the number of rows while
        // oks stays empty.
        click(*picker->backButton());
        run(ItemCountPopUp::SLIDE_SECONDS + 0.1);
    }
    EXPECT_TRUE(oks.empty());
    EXPECT_EQ(backs, static_cast<int>(std::size(cases)));
}

TEST_F(AmountPickerTest, LessAtOneGivesZeroAndTurnsOkOff) {
    open(10, 100);
    more(1);
    click(*picker->lessButton());
    EXPECT_EQ(picker->count(), 0);
    EXPECT_FALSE(picker->okButton()->isActive());
    EXPECT_FALSE(picker->lessButton()->isActive());
    EXPECT_TRUE(picker->moreButton()->isActive());
}

TEST_F(AmountPickerTest, OkSlidesLeftWithTheCountAndBackSlidesRight) {
    const double w = W();
    open(10, 100);
    more(2);
    click(*picker->okButton());
    EXPECT_EQ(oks, std::vector<int>{2}) << "at once, before the slide";
    // Clicked again while the panel slides out: the count must not be reported twice.
    click(*picker->okButton());
    run(ItemCountPopUp::SLIDE_SECONDS + 0.1);
    EXPECT_EQ(oks.size(), 1u);
    EXPECT_LT(picker->panel()->x, 0);
    EXPECT_EQ(picker->panel()->parent(), nullptr);
    // The same picker is shown a second time, which also covers its return from the left edge
    // before it leaves on the right.
    open(10, 100);
    click(*picker->backButton());
    run(ItemCountPopUp::SLIDE_SECONDS + 0.1);
    EXPECT_EQ(backs, 1);
    EXPECT_GT(picker->panel()->x, w);
    EXPECT_EQ(oks.size(), 1u);
}

// --- The card carousel ---

class CarouselTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        menu = std::make_unique<ItemMenu>("CandyStoreItemBack", "MusicStoreItemButton", "CandyStoreItemExitBack",
                                          [this](int id, int option) { reports.emplace_back(id, option); });
    }
    void TearDown() override {
        menu->remove();
        StoreFixture::TearDown();
    }
    // The id also serves as the last argument, the amount owned, so entry 2 shows as owned twice.
    // The tests that use this helper do not look at that line.
    void entries(std::initializer_list<int> ids) {
        for (int id : ids) menu->addItem(nullptr, "vtStr232", "vtStr089", 300, id, {ItemMenu::BUY}, id);
    }
    // Opens on the entry with this id, which need not be the first, and waits for the fade.
    void open(int id) {
        menu->show(*screen, id, [this] { ++closes; });
        run(ItemMenu::FADE_SECONDS + 0.1);
    }
    int shown() const { return menu->currentCard()->id(); }
    void turn(bool left) {
        // Left means that the cards move left, so the next entry comes in from the right; right
        // brings the one before. The wait lets the new card reach its resting place before a test
        // reads it.
        if (left)
            menu->switchLeft();
        else
            menu->switchRight();
        run(ItemMenu::TURN_SECONDS + 0.1);
    }

    std::unique_ptr<ItemMenu> menu;
    std::vector<std::pair<int, int>> reports;
    int closes = 0;
};

TEST_F(CarouselTest, TheArrowsWrapAroundTheEntries) {
    // From 3 the turns go to 1, back to 3 and on to 2, so both ends are crossed once and the last
    // step is an ordinary one.
    entries({1, 2, 3});
    open(3);
    turn(true);
    EXPECT_EQ(shown(), 1) << "after the last comes the first";
    EXPECT_NEAR(menu->currentCard()->x, 5, 1e-9) << "a card from the right rests 5 pixels right";
    turn(false);
    EXPECT_EQ(shown(), 3) << "before the first comes the last";
    EXPECT_NEAR(menu->currentCard()->x, 0, 1e-9);
    turn(false);
    EXPECT_EQ(shown(), 2);
}

TEST_F(CarouselTest, ASingleEntryTurnsToItself) {
    entries({7});
    open(7);
    turn(true);
    EXPECT_EQ(shown(), 7);
}

TEST_F(CarouselTest, ASwipePastFifteenPercentTurnsAndAShortOneGlidesBack) {
    entries({1, 2});
    open(1);
    const double y = H() / 2, x = W() / 2;
    input().pointerDown(x, y);
    // Eight moves of 1.25 percent make 10 percent of the width, short of the 15 that turn a card.
    for (int i = 1; i <= 8; ++i) {
        input().pointerMove(x - 0.0125 * W() * i, y);
        frames(1);
    }
    input().pointerUp(x - 0.1 * W(), y);
    run(ItemMenu::SNAP_SECONDS + 0.1);
    EXPECT_EQ(shown(), 1);
    EXPECT_NEAR(menu->currentCard()->x, 0, 1e-6);
    EXPECT_TRUE(menu->inputEnabled());

    input().pointerDown(x, y);
    // At 2 percent a move the limit is passed on the eighth, at 16 percent. The loop ends when the
    // card changes; 40 moves are only a cap so that a carousel that never turns fails instead of
    // hanging.
    for (int i = 1; i <= 40 && shown() == 1; ++i) {
        input().pointerMove(x - 0.02 * W() * i, y);
        frames(1);
    }
    run(ItemMenu::TURN_SECONDS + 0.1);
    EXPECT_EQ(shown(), 2) << "turned with the finger still down";
    input().pointerUp(x - W() / 2, y);
}

TEST_F(CarouselTest, AnOptionReportsTheEntryAndTheCardShowsOnlyItsOwnButtons) {
    // Three entries with different button sets: one option, two options and none. Opening on the
    // first and then turning shows whether a button of the card before stays behind.
    menu->addItem(nullptr, "vtStr232", "vtStr089", 1200, 4, {ItemMenu::REMOVE});
    menu->addItem(nullptr, "vtStr232", "vtStr089", 1200, 5, {ItemMenu::SELL, ItemMenu::EQUIP}, 2);
    menu->addItem(nullptr, "vtStr232", "vtStr089", 1200, 6, {});
    open(4);
    turn(true);
    const auto& card = *menu->currentCard();
    ASSERT_EQ(card.id(), 5);
    // A button object exists for each option on each card, so being offered is told by its parent
    // and not by a null pointer.
    EXPECT_EQ(card.optionButton(ItemMenu::REMOVE)->parent(), nullptr);
    const auto& sell = card.optionButton(ItemMenu::SELL);
    const auto& equip = card.optionButton(ItemMenu::EQUIP);
    ASSERT_NE(sell->parent(), nullptr);
    ASSERT_NE(equip->parent(), nullptr);
    EXPECT_GT(sell->x, equip->x) << "the first option is rightmost";
    EXPECT_EQ(card.ownedText()->text(), Localization::getTranslation("vtStr349") + " 2");
    EXPECT_EQ(card.costText()->text(), Localization::getTranslation("vtStr102") + " $ 1200");
    click(*equip);
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{5, ItemMenu::EQUIP}}));
    run(ItemMenu::SNAP_SECONDS + 0.1);  // the press on the button was also the start of a drag
    turn(true);
    ASSERT_EQ(menu->currentCard()->id(), 6);
    // Entry 6 was added with an empty option list, so none of the buttons indexed 0 to 3 may be on
    // its card.
    for (int option = 0; option < 4; ++option) EXPECT_EQ(menu->currentCard()->optionButton(option)->parent(), nullptr);
}

// The cost and owned lines keep their size and stand on a price tag, which
// holds their ink and stays on the card, in every language.
TEST_F(CarouselTest, TheCostAndOwnedLinesStandOnAPriceTagInsideTheCard) {
    const double sf = zandrel::GlobalUtil::instance().scaleFactor;
    for (const std::string& language : Localization::languages()) {
        SCOPED_TRACE(language);
        // The language is set before the menu is built, so its texts and their layout are made in
        // that language.
        Localization::setLanguage(language);
        ItemMenu cards("CandyStoreItemBack", "MusicStoreItemButton", "CandyStoreItemExitBack", nullptr);
        // A price of five digits and an owned amount of two make both lines long, which is the
        // harder case for the tag.
        cards.addItem(nullptr, "vtStr232", "vtStr089", 99999, 1, {ItemMenu::BUY}, 99);
        cards.show(*screen, 1, nullptr);
        run(ItemMenu::FADE_SECONDS + 0.1);
        const auto& card = *cards.currentCard();
        const auto tag = card.childByName(zandrel::ItemDisplay::NAME_TAG);
        ASSERT_TRUE(tag);
        const rt::Rect onTag = tag->getBounds(&card);
        // The card's origin is its centre, so a card 400 wide reaches from -200 to 200.
        const rt::Rect back{-card.cardWidth() / 2, -card.cardHeight() / 2, card.cardWidth(), card.cardHeight()};
        // A rectangle equals its intersection with another only if it lies wholly inside it; the
        // ink below is tested in the same way.
        EXPECT_EQ(onTag.intersected(back), onTag) << "the tag leaves the card";
        for (const auto& line : {card.costText(), card.ownedText()}) {
            // The drawn size is the font size times the scale. Checking the product shows that a
            // long line was not shrunk to fit.
            EXPECT_EQ(line->fontSize() * line->scaleX, 20 * sf);
            const rt::Rect ink = line->transformTo(&card).apply(line->textBounds());
            EXPECT_EQ(ink.intersected(onTag), ink) << line->text();
        }
        // The menu is a local object, so it is taken off the screen before it goes out of scope at
        // the end of the round.
        cards.remove();
    }
}

TEST_F(CarouselTest, ASwipeThatStartsOnAnOptionButtonGlidesBackWithoutPressingIt) {
    entries({1, 2});
    open(1);
    const auto& buy = menu->currentCard()->optionButton(ItemMenu::BUY);
    const rt::Rect b = buy->getBounds(nullptr);
    const double x = b.x + b.width / 2, y = b.y + b.height / 2;
    input().pointerDown(x, y);
    // Four moves of 8 pixels are enough to be a drag but too few to turn the card. The button
    // stays under the finger throughout, so the release happens on it and still must not count as
    // a press.
    for (int i = 1; i <= 4; ++i) {
        input().pointerMove(x - 8 * i, y);  // the card, and the button on it, follow the finger
        frames(1);
    }
    input().pointerUp(x - 32, y);
    run(ItemMenu::SNAP_SECONDS + 0.1);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(shown(), 1);
    click(*buy);
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{1, ItemMenu::BUY}})) << "a plain press still buys";
}

TEST_F(CarouselTest, AnOwnerThatTurnsTheInputOffOnAnOptionKeepsItOff) {
    // Replaces the menu from SetUp() with one whose callback switches the input off from inside
    // the report. The callback reaches the menu through the fixture, so it acts on this new one.
    menu = std::make_unique<ItemMenu>("CandyStoreItemBack", "MusicStoreItemButton", "CandyStoreItemExitBack",
                                      [this](int id, int option) {
                                          reports.emplace_back(id, option);
                                          menu->disableAll();  // as a store does before its picker opens
                                      });
    entries({1, 2});
    open(1);
    click(*menu->currentCard()->optionButton(ItemMenu::BUY));
    // Time for everything that follows the press, such as the end of the drag it began, to run
    // out; none of it may switch the input on again.
    run(1);
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_FALSE(menu->inputEnabled());
    // Called directly rather than by a click, so the refusal has to come from the menu itself and
    // not from a disabled arrow.
    menu->switchLeft();
    run(1);
    EXPECT_EQ(shown(), 1) << "no turn while the owner holds the input";
    menu->enableAll();
    click(*menu->currentCard()->optionButton(ItemMenu::BUY));
    EXPECT_EQ(reports.size(), 2u);
}

TEST_F(CarouselTest, TheMoneyLineShowsTheCashOfTheMomentItOpened) {
    entries({1});
    profile().setCash(1234);
    open(1);
    EXPECT_EQ(menu->moneyText()->text(), Localization::getTranslation(zandrel::SharedText::MONEY) + " $1234");
    // The cash changes while the menu is open. The line keeps the old amount, since it is set when
    // the menu is shown; only the next opening picks up 34.
    profile().setCash(34);
    EXPECT_EQ(menu->moneyText()->text(), Localization::getTranslation(zandrel::SharedText::MONEY) + " $1234");
    menu->hide();
    run(ItemMenu::FADE_SECONDS + 0.1);
    EXPECT_EQ(closes, 1);
    open(1);
    EXPECT_EQ(menu->moneyText()->text(), Localization::getTranslation(zandrel::SharedText::MONEY) + " $34");
}


// Every name a tile can show, in every language, on both shops' plates: its
// ink stays inside the paper label on the ribbon's middle (never on the
// ribbon's tails), at a size still easy to read.
TEST_F(StoreFixture, EveryNameStaysOnThePlatesLabelInEveryLanguageAtAReadableSize) {
    // Gathers ids rather than texts, as each language below needs its own translation of them.
    std::vector<std::string> names;
    for (const auto& i : zandrel::ItemReference::instance().getItemList()) names.push_back(i.name);
    for (const auto& i : zandrel::InstrumentReference::instance().getInstrumentList()) names.push_back(i.name);
    // Only sounds that belong to an instrument are included; a negative instrumentID leaves a
    // sound out.
    for (const auto& sound : zandrel::SoundReference::instance().getSoundList())
        if (sound.instrumentID >= 0) names.push_back(sound.name);
    for (const char* id : {zandrel::MusicStoreScreen::TEXT.purchased, zandrel::HQScreen::TEXT.equipped}) names.push_back(id);
    const double sf = zandrel::GlobalUtil::instance().scaleFactor;
    const auto tile = zandrel::StorePictures::drawing(zandrel::StorePictures::ART_TILE, sf);
    // The lower edge of the tile art measured from the tile's origin, where the plate begins. Art
    // 200 high with its origin at 90 gives 110.
    const double plateTop = tile->bitmapData->height() - tile->yOrigin;
    for (const std::string& language : Localization::languages()) {
        Localization::setLanguage(language);
        std::vector<std::string> shown;
        for (const auto& id : names) shown.push_back(Localization::getTranslation(id));
        // The unlock text is formatted with each level from 1 to 10, because the number changes
        // the width of the line.
        for (int level = 1; level <= 10; ++level)
            shown.push_back(zandrel::lprintf(zandrel::MusicStoreScreen::TEXT.unlock, {{"level", level}}));
        for (const char* plate : {"CandyStoreSelectionNameHolder", "MusicStoreSelectionNameHolder"}) {
            const auto art = rt::ArtLibrary::load(plate)->childPlacement(StoreWindow::NAME_LABEL);
            ASSERT_TRUE(art) << plate << " has no label";
            // The paper inside its outline, on the tile.
            const double edge = 2 * sf;
            // The label's bounds are in the plate's unscaled units, so they are scaled by sf,
            // moved down to the plate and drawn in by the outline on all sides. At a scale of 1 a
            // label 150 wide leaves 146 for the ink.
            const rt::Rect label{art->bounds.x * sf + edge, plateTop + art->bounds.y * sf + edge,
                                 art->bounds.width * sf - 2 * edge, art->bounds.height * sf - 2 * edge};
            StoreWindow window("CandyStoreSelectionBack", "CandyStoreSelectionScroll", zandrel::StorePictures::ART_TILE,
                               plate, "CandyStoreSelectionExit", nullptr);
            // The texts are translated already, so they go in as literals and not as ids. The
            // window is never shown: the tiles are laid out as they are added and can be measured
            // at once.
            for (const auto& text : shown) window.addItem(nullptr, zandrel::DisplayableText::literal(text));
            for (const auto& t : window.tiles()) {
                const auto& name = t->nameText();
                SCOPED_TRACE(language + " " + plate + ": " + name->text());
                // Brings the ink into the tile's coordinates, the same ones that label is in, with
                // the scaling of the name included.
                const rt::Rect ink = name->transformTo(t.get()).apply(name->textBounds());
                EXPECT_GE(ink.x, label.x - 1e-9);
                EXPECT_LE(ink.right(), label.right() + 1e-9);
                EXPECT_GE(ink.y, label.y - 1e-9);
                EXPECT_LE(ink.bottom(), label.bottom() + 1e-9);
                EXPECT_LE(name->numLines(), 2);
                // Text may be shrunk to fit, but not without limit: a font of 20 may go down to a
                // scale of 0.65 and no further when sf is 1.
                EXPECT_GE(name->fontSize() * name->scaleX, 13 * sf) << "too small to read";
            }
            window.remove();
        }
    }
}

}  // namespace
