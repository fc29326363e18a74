/*
 * Checks the tutorial panel from its button to its closing, then the texts laid on its pages, then
 * its use by a host screen. The button stands on the screen from the start, while the panel is
 * built on the first show, grows out of the button's place and shrinks back to it before the close
 * callback runs. Pages are rendered on their first visit and kept. Overlay, Notification,
 * ArtLibrary and PlayerData are shared by the whole program, so the fixtures bring them to a known
 * state around each test. Animations advance only through run(), whose lengths are set against
 * OPEN_SECONDS and TURN_SECONDS.
 */
#include "screens/Tutorial.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../modal/ModalFixture.hpp"
#include "player/PlayerData.hpp"
#include "player/ProfileCatalogue.hpp"
#include "player/ProfileRecord.hpp"
#include "runtime/app/Settings.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/BitmapData.hpp"
#include "runtime/store/KeyValueStore.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/Notification.hpp"
#include "screens/misc/Overlay.hpp"

using zandrel::ClickableObject;
using zandrel::Localization;
using zandrel::Notification;
using zandrel::Overlay;
using zandrel::PlayerData;
using zandrel::Tutorial;

namespace {

// Base of the tutorial tests: it owns the tutorials, plays the part of a host that only counts
// clicks and closes, and finds the pieces of the panel by name.
class TutorialTest : public ModalFixture {
protected:
    void TearDown() override {
        // The tutorials go first, while the stage they stand on still exists. Then the remaining
        // overlay levels are closed, and a second is run to let fades end.
        tutorials.clear();
        while (Overlay::openLevels() > 0) Overlay::hide();
        run(1);
        rt::ArtLibrary::setSearchFolder("");
        // The cache is shared between tests, so clips read from the fixture folder would otherwise
        // be served to a later test under the same name.
        rt::ArtLibrary::clearCache();
        ModalFixture::TearDown();
    }

    // A tutorial whose button a host has put in the bottom-right corner of the screen.
    Tutorial& hosted(const std::string& clip) {
        // The callback counts and does not open the panel, which leaves the moment of opening to
        // each test. The tutorials are held by pointer, so a reference returned earlier stays
        // valid when the vector grows.
        tutorials.push_back(std::make_unique<Tutorial>(clip, [this](ClickableObject&) { ++buttonClicks; }));
        Tutorial& t = *tutorials.back();
        auto& button = *t.tutorialButton();
        // The button's origin is its middle, so half its size is taken off besides the margin. On
        // a screen 800 wide at scale 1, a button 40 wide stands at 800 - 5 - 20 = 775.
        button.x = W() - 5 * sf() - button.width() / 2;
        button.y = H() - 5 * sf() - button.height() / 2;
        screen->addChild(t.tutorialButton());
        return t;
    }
    // Opens the panel and lets it grow in; counts the close callback's calls.
    void open(Tutorial& t) {
        t.showTutorial([this] { ++closes; });
        // The small surplus carries the animation past its end, so that the panel stands at its
        // final place and size.
        run(Tutorial::OPEN_SECONDS + 0.05);
    }

    // Gives null both for a piece that is not on the panel and for one that is not clickable. The
    // panel itself must exist, so the tutorial has to have been shown once.
    std::shared_ptr<ClickableObject> piece(Tutorial& t, const char* name) {
        return std::dynamic_pointer_cast<ClickableObject>(t.panel()->childByName(name));
    }
    bool onPanel(Tutorial& t, const char* name) { return t.panel()->childByName(name) != nullptr; }
    std::string counter(Tutorial& t) {
        return std::static_pointer_cast<rt::TextField>(t.panel()->childByName(Tutorial::NAME_COUNTER))->text();
    }
    void click(const rt::DisplayObject& o) {
        // Taps the object's own origin, which for the buttons and arrows is their middle. A piece
        // drawn away from its origin would be missed.
        rt::Point p = o.localToGlobal({0, 0});
        tap(p.x, p.y);
    }
    void turn(Tutorial& t, const char* arrow) {
        click(*piece(t, arrow));
        // A turn has two halves of TURN_SECONDS each: the old page leaves, then the new one
        // enters.
        run(2 * Tutorial::TURN_SECONDS + 0.05);
    }
    // The picture of the page shown now.
    std::shared_ptr<rt::BitmapData> shownPage(Tutorial& t) {
        // The page container stays the same from page to page; the bitmap in it carries the
        // picture. The casts are unchecked and rely on that structure.
        auto page = std::static_pointer_cast<rt::Container>(t.panel()->childByName(Tutorial::NAME_PAGE));
        return std::static_pointer_cast<rt::Bitmap>(page->childAt(0))->bitmapData();
    }

    std::vector<std::unique_ptr<Tutorial>> tutorials;
    int buttonClicks = 0;
    int closes = 0;
};

TEST_F(TutorialTest, MadeWithItsButtonOnlyAndTheButtonCallsTheHost) {
    Tutorial& t = hosted("TutorialScreenMap");
    // No panel and no rendered page yet: the cost of building them is put off until the first
    // show.
    EXPECT_EQ(t.panel(), nullptr);
    EXPECT_EQ(t.renderedPages(), 0);
    EXPECT_EQ(t.tutorialButton()->name, Tutorial::BUTTON.name);
    EXPECT_TRUE(t.tutorialButton()->isActive());
    click(*t.tutorialButton());
    EXPECT_EQ(buttonClicks, 1);
    EXPECT_EQ(t.panel(), nullptr) << "the host decides to open it";
}

TEST_F(TutorialTest, OpensFromTheButtonToTheScreenCentreAtPageOne) {
    Tutorial& t = hosted("TutorialScreenMap");
    double bx = t.tutorialButton()->x, by = t.tutorialButton()->y;
    t.showTutorial([this] { ++closes; });
    ASSERT_NE(t.panel(), nullptr);
    // The button leaves the screen while the panel is open and comes back when it has closed.
    EXPECT_EQ(t.tutorialButton()->parent(), nullptr);
    EXPECT_EQ(t.panel()->parent(), screen.get());
    EXPECT_EQ(screen->childIndex(t.panel().get()), screen->numChildren() - 1);
    EXPECT_EQ(screen->childIndex(Overlay::dimmer().get()), screen->numChildren() - 2) << "dimmed below the panel";
    // At the instant of showing, before a frame has run, the panel stands on the button at scale
    // 0. From there it moves to the centre as it grows.
    EXPECT_EQ(t.panel()->x, bx);
    EXPECT_EQ(t.panel()->y, by);
    EXPECT_EQ(t.panel()->scaleX, 0);
    EXPECT_EQ(t.renderedPages(), 1);
    run(Tutorial::OPEN_SECONDS + 0.05);
    EXPECT_DOUBLE_EQ(t.panel()->x, W() / 2);
    EXPECT_DOUBLE_EQ(t.panel()->y, H() / 2);
    EXPECT_DOUBLE_EQ(t.panel()->scaleX, 1);
    EXPECT_TRUE(t.isOpen());
    EXPECT_EQ(t.pageCount(), 10);
    EXPECT_EQ(t.currentPage(), 0);
    EXPECT_EQ(counter(t), "- 1 / 10 -");
    EXPECT_TRUE(piece(t, Tutorial::EXIT_BUTTON.name)->isActive());
    EXPECT_EQ(closes, 0);

    // The close button over the page's top-right corner, the arrows on its side edges.
    auto page = shownPage(t);
    auto exit = piece(t, Tutorial::EXIT_BUTTON.name);
    // Positions on the panel are measured from the page's middle. On a page 800 wide, a close
    // button 40 wide stands at 400 - 10 = 390, so a quarter of it lies outside the edge..
    EXPECT_NEAR(exit->x, page->width() / 2.0 - exit->width() / 4, 1);
    EXPECT_NEAR(exit->y, -page->height() / 2.0 + exit->height() / 4, 1);
    auto right = piece(t, Tutorial::RIGHT_ARROW.name);
    EXPECT_NEAR(right->x, page->width() / 2.0, 1);
    // The arrow's lower edge lies 0.45 of the page height below the middle, which is 95% of the
    // way down the page.
    EXPECT_NEAR(right->y, 0.45 * page->height() - right->height() / 2, 1);
    auto field = std::static_pointer_cast<rt::TextField>(t.panel()->childByName(Tutorial::NAME_COUNTER));
    // The lower edge of the counter keeps ten scaled units from the bottom of the page; the line
    // after it checks that the field is centred.
    EXPECT_NEAR(field->y + field->height(), page->height() / 2.0 - 10 * sf(), 1);
    EXPECT_NEAR(field->x + field->width() / 2, 0, 1);
}

// Every page clip, turned to its end and back: no left arrow on page 1, no
// right arrow on the last page, the counter from 1 of N to N of N, and each
// page rendered once, on its first visit.
TEST_F(TutorialTest, TurnsThroughEveryPageOfEveryClipAndBack) {
    struct Case {
        const char* clip;
        int pages;
    };
    // The page counts are written out here and not taken from the clips, so a page lost or added
    // in the art shows up as a failure.
    const Case cases[] = {
        {"TutorialScreenMap", 10},        {"TutorialScreenHQ", 2},         {"TutorialScreenBank", 2},
        {"TutorialScreenCandyStore", 2},  {"TutorialScreenMusicStore", 2}, {"TutorialScreenTraining", 2},
        {"TutorialScreenMixer", 1},       {"TutorialScreenSongSelectMixer", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        Tutorial& t = hosted(c.clip);
        open(t);
        ASSERT_EQ(t.pageCount(), c.pages);
        for (int p = 0; p < c.pages; ++p) {
            SCOPED_TRACE("page " + std::to_string(p + 1));
            EXPECT_EQ(t.currentPage(), p);
            // Rendered pages grow by one with each new page, which proves that neither the opening
            // nor a turn renders ahead.
            EXPECT_EQ(t.renderedPages(), p + 1);
            EXPECT_EQ(counter(t), "- " + std::to_string(p + 1) + " / " + std::to_string(c.pages) + " -");
            EXPECT_EQ(onPanel(t, Tutorial::LEFT_ARROW.name), p > 0);
            EXPECT_EQ(onPanel(t, Tutorial::RIGHT_ARROW.name), p < c.pages - 1);
            // On page 1 there is no left arrow and piece() gives null, so the arrow is asked for
            // only from page 2 on.
            if (p > 0) {
                EXPECT_TRUE(piece(t, Tutorial::LEFT_ARROW.name)->isActive());
            }
            if (p < c.pages - 1) turn(t, Tutorial::RIGHT_ARROW.name);
        }
        for (int p = c.pages - 1; p > 0; --p) turn(t, Tutorial::LEFT_ARROW.name);
        EXPECT_EQ(t.currentPage(), 0);
        EXPECT_EQ(counter(t), "- 1 / " + std::to_string(c.pages) + " -");
        EXPECT_EQ(t.renderedPages(), c.pages) << "turning back renders nothing";
        // The panel is still open here. It is taken away before the next clip is hosted, so that
        // two panels never share the screen and the overlay.
        t.remove();
    }
}

TEST_F(TutorialTest, BothArrowsRestDuringATurnAndThePageSlidesInFromItsSide) {
    Tutorial& t = hosted("TutorialScreenBank");
    open(t);
    auto page = t.panel()->childByName(Tutorial::NAME_PAGE);
    click(*piece(t, Tutorial::RIGHT_ARROW.name));
    EXPECT_FALSE(piece(t, Tutorial::RIGHT_ARROW.name)->isActive());
    // A quarter of the way through the whole turn, in the middle of the old page's exit.
    run(Tutorial::TURN_SECONDS / 2);
    EXPECT_LT(page->x, 0) << "the old page leaves to the left";
    EXPECT_LT(page->alpha, 1);
    click(*piece(t, Tutorial::RIGHT_ARROW.name));
    // Now just past the half-way point: the page number has changed and the same container has
    // been moved to the right side to slide in.
    run(Tutorial::TURN_SECONDS / 2 + 0.02);
    EXPECT_EQ(t.currentPage(), 1) << "a click during the turn is not a second turn";
    EXPECT_GT(page->x, 0) << "the new page enters from the right";
    // Completes the second half, after which the page must be exactly at rest and opaque.
    run(Tutorial::TURN_SECONDS);
    EXPECT_EQ(page->x, 0);
    EXPECT_EQ(page->alpha, 1);
    EXPECT_TRUE(piece(t, Tutorial::LEFT_ARROW.name)->isActive());
}

TEST_F(TutorialTest, ClosingShrinksToTheButtonThenCallsBackOnceAndReopensAtPageOne) {
    Tutorial& t = hosted("TutorialScreenMap");
    double bx = t.tutorialButton()->x;
    open(t);
    turn(t, Tutorial::RIGHT_ARROW.name);
    turn(t, Tutorial::RIGHT_ARROW.name);
    auto exit = piece(t, Tutorial::EXIT_BUTTON.name);
    click(*exit);
    // A second click while the panel is closing must not start another close or count another
    // callback.
    click(*exit);
    // Looks 0.05 s before the end of the shrinking, and the run below looks 0.05 s after it, so
    // the callback is pinned between the two.
    run(Tutorial::OPEN_SECONDS - 0.05);
    EXPECT_EQ(closes, 0) << "called after the panel has shrunk back";
    EXPECT_NE(t.panel()->parent(), nullptr);
    run(0.1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(t.panel()->parent(), nullptr);
    EXPECT_DOUBLE_EQ(t.panel()->x, bx);
    EXPECT_EQ(t.tutorialButton()->parent(), screen.get());
    EXPECT_EQ(screen->childIndex(t.tutorialButton().get()), screen->numChildren() - 1);
    // The dimmer fades out after the panel has gone, so it is checked a second later. The same
    // wait shows that the callback does not come again.
    run(1);
    EXPECT_EQ(Overlay::openLevels(), 0);
    EXPECT_EQ(Overlay::dimmer()->parent(), nullptr);
    EXPECT_EQ(closes, 1);

    click(*t.tutorialButton());
    EXPECT_EQ(buttonClicks, 1) << "the button is usable again";
    open(t);
    EXPECT_EQ(t.currentPage(), 0);
    EXPECT_EQ(counter(t), "- 1 / 10 -");
    // Two turns from page 1 had shown pages 1, 2 and 3. Reopening at page 1 finds its picture
    // already there, so the number stays 3.
    EXPECT_EQ(t.renderedPages(), 3) << "pages already seen are not rendered again";
    click(*piece(t, Tutorial::EXIT_BUTTON.name));
    run(Tutorial::OPEN_SECONDS + 0.05);
    EXPECT_EQ(closes, 2);
}

// The panel covers the screen's middle and its close button stands at the
// page's top right, where toasts rest: while it is open, toasts wait.
TEST_F(TutorialTest, ToastsWaitWhileThePanelIsOpen) {
    Tutorial& t = hosted("TutorialScreenMap");
    // The text object may not exist before the first toast, and it can exist without being shown;
    // having a parent is what puts it on the stage.
    auto onStage = [] { return Notification::noticeText() && Notification::noticeText()->parent(); };
    Notification::addNotification("shown first");
    ASSERT_TRUE(onStage());
    open(t);
    EXPECT_FALSE(onStage()) << "taken down under the panel";
    run(3);
    EXPECT_FALSE(onStage()) << "nothing shows over the open panel";
    click(*piece(t, Tutorial::EXIT_BUTTON.name));
    // The extra time past the closing lets the waiting toast come back.
    run(Tutorial::OPEN_SECONDS + 0.2);
    ASSERT_TRUE(onStage());
    EXPECT_EQ(Notification::noticeText()->text(), "shown first");
}

TEST_F(TutorialTest, AShowWhileOpenIsIgnoredAndACloseDuringATurnLetsTheTurnFinish) {
    Tutorial& t = hosted("TutorialScreenMap");
    open(t);
    int second = 0;
    // The panel is already open, so this callback is dropped and the one given first stays in
    // force, as the two counts below show.
    t.showTutorial([&] { ++second; });
    click(*piece(t, Tutorial::RIGHT_ARROW.name));
    // Short enough for the turn to be still running when the close button is pressed.
    run(0.05);
    click(*piece(t, Tutorial::EXIT_BUTTON.name));
    run(1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(t.currentPage(), 1) << "the turn went on on the hidden panel";
    // A missing callback is refused with an exception instead of being found out at closing time.
    // The tutorial can still be opened afterwards.
    EXPECT_THROW(t.showTutorial(nullptr), std::invalid_argument);

    open(t);
    click(*piece(t, Tutorial::EXIT_BUTTON.name));
    run(0.05);
    // The reverse order of the case above: here the close has begun first, and the arrow must no
    // longer answer.
    click(*piece(t, Tutorial::RIGHT_ARROW.name));
    run(1);
    EXPECT_EQ(t.currentPage(), 0) << "a closing panel turns no page";
    EXPECT_EQ(closes, 2);
}

TEST_F(TutorialTest, RemovedWhileOpenItLeavesNothingBehindAndNeverCallsBack) {
    Tutorial& t = hosted("TutorialScreenMap");
    open(t);
    click(*piece(t, Tutorial::RIGHT_ARROW.name));
    run(0.1);
    // Keeps a pointer of its own to the panel, so that its parent and children can be examined
    // after remove().
    auto panel = t.panel();
    // Called in the middle of a turn, with the panel open, so both a running animation and a
    // pending close callback have to be dropped.
    t.remove();
    EXPECT_EQ(panel->parent(), nullptr);
    EXPECT_EQ(t.tutorialButton()->parent(), nullptr);
    EXPECT_EQ(panel->numChildren(), 1) << "only the emptied page picture is left";
    run(1);
    EXPECT_EQ(Overlay::openLevels(), 0);
    EXPECT_EQ(Overlay::dimmer()->parent(), nullptr);
    EXPECT_EQ(closes, 0);
    // A repeated remove() must do nothing, and so must one on a tutorial whose panel was never
    // built, as below.
    t.remove();

    Tutorial& never = hosted("TutorialScreenBank");
    never.remove();
    EXPECT_EQ(never.tutorialButton()->parent(), nullptr);
}

TEST_F(TutorialTest, APageThatDrawsNothingKeepsItsPlace) {
    rt::ArtLibrary::setSearchFolder(ZANDREL_TUTORIAL_FIXTURES);
    Tutorial& t = hosted("TutorialScreenEmpty");
    open(t);
    double width = shownPage(t)->width();
    turn(t, Tutorial::RIGHT_ARROW.name);
    EXPECT_EQ(counter(t), "- 2 / 3 -");
    // An empty page is held as a picture one pixel wide, so it still has a number and can be
    // turned past like any other.
    EXPECT_EQ(shownPage(t)->width(), 1);
    turn(t, Tutorial::RIGHT_ARROW.name);
    EXPECT_EQ(counter(t), "- 3 / 3 -");
    EXPECT_EQ(shownPage(t)->width(), width);
}

// --- Texts laid onto blank pages: every dark pixel is text ---

struct Ink {
    bool found = false;
    int top = 0, bottom = 0;
};

// The rows of dark pixels inside a box of the page, in page units from its
// registration point.
Ink inkIn(const rt::BitmapData& page, double x0, double y0, double x1, double y1) {
    double cx = page.width() / 2.0, cy = page.height() / 2.0;
    Ink ink;
    // The box is cut to the picture, so one that reaches past the edge is allowed. On a page 800
    // wide, a left side of -275.55 starts at column int(400 - 275.55) = 124.
    for (int y = std::max(0, int(cy + y0)); y < std::min(page.height(), int(cy + y1)); ++y)
        for (int x = std::max(0, int(cx + x0)); x < std::min(page.width(), int(cx + x1)); ++x) {
            uint32_t p = page.getPixel32(x, y);
            // A pixel is dark when all three colour channels are below 100, which leaves out
            // coloured or light parts of the page.
            if (((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100) {
                if (!ink.found) ink.top = y - int(cy);
                ink.found = true;
                ink.bottom = y - int(cy);
                // One dark pixel settles the row. As rows are read downwards, the first hit gives
                // the top and the latest one the bottom.
                break;
            }
        }
    return ink;
}

class TutorialTextTest : public TutorialTest {
protected:
    void SetUp() override {
        TutorialTest::SetUp();
        // The blank pages come from the fixture folder, so it has to be set before a clip is asked
        // for. The base TearDown clears the cache again.
        rt::ArtLibrary::setSearchFolder(ZANDREL_TUTORIAL_FIXTURES);
    }
    // Renders one page of the map tutorial, counted from 1, in the given language. The language is
    // set before the tutorial opens because texts are laid when a page is rendered, and a new
    // tutorial is used so that no page from the language before is shown. The picture is shared
    // and outlives the removed panel.
    std::shared_ptr<rt::BitmapData> mapPage(const std::string& language, int pageNumber) {
        Localization::setLanguage(language);
        Tutorial& t = hosted("TutorialScreenMap");
        open(t);
        for (int p = 1; p < pageNumber; ++p) turn(t, Tutorial::RIGHT_ARROW.name);
        auto page = shownPage(t);
        t.remove();
        return page;
    }
};

// The map's first page in each language: both texts start at their own top
// edge and within their width, in the language of the moment.
TEST_F(TutorialTextTest, TextsAreLaidAtTheirPlacesInTheCurrentLanguage) {
    std::vector<std::shared_ptr<rt::BitmapData>> pages;
    for (const char* language : {Localization::EN, Localization::KH, Localization::TH, Localization::KR}) {
        SCOPED_TRACE(language);
        auto page = mapPage(language, 1);
        // At a width of about 800 one page unit is one pixel, which lets the boxes below be given
        // in page units directly.
        ASSERT_NEAR(page->width(), 800, 2);
        // The two boxes meet at y = 60, the first above it and the second below, so a dark row is
        // counted for one text only.
        Ink welcome = inkIn(*page, -275.55, -240, -275.55 + 572, 60);
        Ink upToYou = inkIn(*page, -142.05, 60, -142.05 + 466, 280);
        // The expected top is -196.25, with 12 units of room because the letters of different
        // scripts begin at different heights inside their line.
        EXPECT_NEAR(welcome.top, -184.75 - 11.5, 12);
        EXPECT_NEAR(upToYou.top, 94.6 - 11.5, 12);
        ASSERT_TRUE(welcome.found && upToYou.found);
        EXPECT_FALSE(inkIn(*page, -400, -280, -275.55 - 2, 280).found) << "nothing left of the texts";
        // Looks at the strip from 325.95 to the page's right edge, where text that did not wrap
        // would run on.
        EXPECT_FALSE(inkIn(*page, -142.05 + 466 + 2, 60, 400, 280).found) << "the second text wraps in its width";
        pages.push_back(page);
    }
    auto same = [](const rt::BitmapData& a, const rt::BitmapData& b) {
        // The sizes are compared first, so the pixel comparison never reads beyond the smaller
        // picture.
        return a.width() == b.width() && a.height() == b.height() &&
               std::equal(a.pixels(), a.pixels() + size_t(a.width()) * a.height(), b.pixels());
    };
    for (size_t i = 1; i < pages.size(); ++i) EXPECT_FALSE(same(*pages[i], *pages[0])) << "each language lays its own texts";
}

// Map page 9: "Last but not least" sits 20 units lower when it fits on one line.
TEST_F(TutorialTextTest, TheShortHeadingOfTheLastMapPageDropsWhenItFitsOneLine) {
    struct Case {
        const char* language;
        bool oneLine;
    };
    for (const Case& c : {Case{Localization::EN, false}, Case{Localization::KR, true}}) {
        SCOPED_TRACE(c.language);
        auto page = mapPage(c.language, 9);
        Ink heading = inkIn(*page, 80.5, -90, 80.5 + 150, 40);
        ASSERT_TRUE(heading.found);
        // The expected top is -46.45 for the wrapped heading and -26.45 for the single line. A
        // tolerance of 8 keeps the two 20 units apart from being confused.
        double top = -34.95 - 11.5 + (c.oneLine ? 20 : 0);
        EXPECT_NEAR(heading.top, top, 8);
        // One line of this heading is at most 40 units high, so the height tells independently
        // whether it wrapped.
        EXPECT_EQ(heading.bottom - heading.top > 40, !c.oneLine);
    }
}

// --- The host protocol with the first-visit record of the profile ---

class TutorialHostTest : public TutorialTest {
protected:
    void SetUp() override {
        TutorialTest::SetUp();
        // The test's own stores must be in place before the profile is loaded, so that its record
        // is read from and written to them.
        useOwnProfileStores();
        PlayerData::instance().init("kim");
    }
    void TearDown() override {
        // The host goes while the screen holding its button still exists.
        host.reset();
        TutorialTest::TearDown();
    }

    // A host screen as every host does it: input off while the panel is open.
    struct Host {
        // The callback refers to the tutorial while that member is still being constructed, but
        // touches it only on a click. As it holds this, a Host must stay where it was made.
        explicit Host(rt::Container& parent) : tutorial("TutorialScreenMap", [this](ClickableObject&) {
            inputOff();
            tutorial.showTutorial([this] { inputOn(); });
        }) {
            parent.addChild(tutorial.tutorialButton());
            // Asking also records the visit, so it is asked once per host: the next call for the
            // same profile answers false.
            if (PlayerData::instance().isTutorialFirstTime("map")) {
                inputOff();
                tutorial.showTutorial([this] { inputOn(); });
            }
        }
        ~Host() { tutorial.remove(); }
        void inputOff() {
            input = false;
            tutorial.tutorialButton()->deactivate();
        }
        void inputOn() {
            input = true;
            tutorial.tutorialButton()->activate();
        }
        Tutorial tutorial;
        // Set before the constructor's body runs, so the inputOff() of a first visit is not
        // overwritten.
        bool input = true;
    };
    void visit() {
        // Without this reset the new host would be built while the old one still had its button,
        // and perhaps its panel, on the screen.
        host.reset();
        host = std::make_unique<Host>(*screen);
    }
    // Whether the profile's store already holds the visit of the map.
    static bool savedVisit(const std::string& store) {
        // Reads the stored record and not PlayerData, so a visit noted only in memory does not
        // count. A store without a record, or a record without the map, gives false.
        auto bytes = rt::KeyValueStore::instance().get(store, PlayerData::INFO_STRING);
        return bytes && zandrel::ProfileRecord::fromLocalForm(*bytes, zandrel::ProfileCatalogue::defaults())
                            .tutorial.value("map", false);
    }
    static std::string currentStore() {
        PlayerData& p = PlayerData::instance();
        // The guest has one fixed store. Its name is not read, since only a named profile is
        // certain to have one.
        return p.isGuest() ? PlayerData::GUEST : PlayerData::storeName(*p.name());
    }

    std::unique_ptr<Host> host;
};

TEST_F(TutorialHostTest, OpensOnTheFirstVisitOfEachProfileOnly) {
    // A guest start loads the guest's profile and resets it.
    auto guestStart = [] {
        PlayerData::instance().initGuest();
        PlayerData::instance().resetData();
    };
    // A change of profile to make before a visit, and whether that visit must open the tutorial.
    struct Step {
        const char* what;
        std::function<void()> before;
        bool opens;
    };
    // The order matters, as each step finds the profile its predecessors left: the second visit
    // stays quiet because the first was recorded, and the restart because that record was saved. A
    // guest start resets the record, so the tutorial opens anew each time.
    const Step steps[] = {
        {"first visit", [] {}, true},
        {"second visit", [] {}, false},
        {"the application started again", [] { PlayerData::instance().init("kim"); }, false},
        {"another account", [] { PlayerData::instance().init("lee"); }, true},
        {"a guest start", guestStart, true},
        {"the guest again in the same play", [] {}, false},
        {"the next guest start", guestStart, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.before();
        visit();
        EXPECT_EQ(host->tutorial.isOpen(), s.opens);
        EXPECT_EQ(host->input, !s.opens);
        EXPECT_EQ(host->tutorial.tutorialButton()->isActive(), !s.opens);
        if (s.opens) {
            // Checked before the panel is closed, so leaving the game with the tutorial open still
            // counts as a visit.
            EXPECT_TRUE(savedVisit(currentStore())) << "the visit is saved when the panel opens";
            run(Tutorial::OPEN_SECONDS + 0.05);
            // Closing the panel runs the host's callback, which must give back both the input and
            // the button before the next step.
            click(*piece(host->tutorial, Tutorial::EXIT_BUTTON.name));
            run(Tutorial::OPEN_SECONDS + 0.05);
            EXPECT_TRUE(host->input);
            EXPECT_TRUE(host->tutorial.tutorialButton()->isActive());
        }
    }
    // The visits of the other account and the guest have not disturbed the first profile's record.
    EXPECT_TRUE(savedVisit(PlayerData::storeName("kim")));
}

TEST_F(TutorialHostTest, TheButtonOpensItAgainWithTheHostsInputOff) {
    // This first visit opens the panel by itself, so it has to be closed before the button can be
    // tried.
    visit();
    run(Tutorial::OPEN_SECONDS + 0.05);
    click(*piece(host->tutorial, Tutorial::EXIT_BUTTON.name));
    run(Tutorial::OPEN_SECONDS + 0.05);
    // Two rounds show that a closing leaves the button ready for the next opening, with the pages
    // back at the first.
    for (int i = 0; i < 2; ++i) {
        click(*host->tutorial.tutorialButton());
        EXPECT_FALSE(host->input);
        run(Tutorial::OPEN_SECONDS + 0.05);
        EXPECT_TRUE(host->tutorial.isOpen());
        EXPECT_EQ(host->tutorial.currentPage(), 0);
        click(*piece(host->tutorial, Tutorial::EXIT_BUTTON.name));
        run(Tutorial::OPEN_SECONDS + 0.05);
        EXPECT_TRUE(host->input);
    }
}

}  // namespace
