// The album wizard driven by taps and drags: the Next table of both pages,
// the eight songs, the price against the cash, Back keeping every choice,
// and Release storing the album once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ProductionFixture.hpp"
#include "quorvengine/Localization.hpp"
#include "runtime/store/KeyValueStore.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/misc/TabHandler.hpp"
#include "screens/Notification.hpp"
#include "screens/SharedText.hpp"
#include "screens/misc/ClickableObject.hpp"
#include "screens/production/AlbumCreation.hpp"
#include "screens/production/ProductionScreen.hpp"
#include "screens/production/tabs/AlbumCoverTab.hpp"
#include "screens/production/layers/ConfirmLayer.hpp"
#include "screens/production/layers/CoverLayer.hpp"
#include "screens/production/layers/SongsLayer.hpp"
#include "screens/production/tabs/AlbumTabPage.hpp"
#include "screens/production/tabs/BorderColorTab.hpp"
#include "screens/production/tabs/TitleEntryTab.hpp"

namespace zandrel {
namespace {

// Walks the album wizard through its cover, songs and confirmation pages by taps, typing and row
// drags on a headless stage. Songs and cash go into the profile first, then the wizard is opened,
// given a title, eight songs and finally released. After each step the tests compare the page, the
// notices, the price and the stored profile. One wizard object is normally opened and closed
// several times in a test, so state carried between openings shows up. Each tap is followed by a
// run of the clock, because pages and pop-ups move before they take input again.
class AlbumCreationTest : public ProductionFixture {
protected:
    // The base fixture comes first, since it sets up the stage and its scale. The pictures are
    // rendered once and handed to each wizard built, so tests can compare the preview's pictures
    // with these very objects.
    void SetUp() override {
        ProductionFixture::SetUp();
        covers = AlbumCoverTab::renderCovers(sf());
        borders = ProductionScreen::renderBorders(sf());
        wizard = std::make_shared<AlbumCreation>(covers, borders);
    }
    // Runs remove() on wizards that are closed or already removed as well, so remove() has to bear
    // being called twice.
    void TearDown() override {
        wizard->remove();
        ProductionFixture::TearDown();
    }

    // The wizard takes input only after its opening has run. A failed ASSERT here leaves this
    // helper, not the test that called it.
    void open() {
        wizard->show(*screen, [this] { ++closed; });
        run(1);
        ASSERT_TRUE(wizard->inputEnabled());
    }
    // The 1.2 seconds cover a page change, a closing or a notice growing, so the next tap finds
    // its target in place.
    void press(const PopUpButtonPtr& button) {
        click(*button);
        run(1.2);
    }
    CoverLayer& cover() { return *wizard->coverLayer(); }
    SongsLayer& songs() { return *wizard->songsLayer(); }
    // Casting to a reference throws if tab 2 is of another type, where a pointer would be null.
    TitleEntryTab& titleTab() { return dynamic_cast<TitleEntryTab&>(*cover().tabs()->tab(2)); }
    // The title tab to the front and the text typed into its field.
    void typeTitle(const std::string& text) {
        click(*cover().tabs()->hitArea(2));
        // The field needs the focus first, because typed text goes to whatever holds it.
        click(*titleTab().field());
        type(text);
        input().keyDown(13, 13, false, false);  // Enter leaves the field
        frames(2);
    }
    void type(const std::string& text) { input().textInput(text); }
    // Eight songs and ample cash, the wizard taken to its confirmation page under a title.
    void toConfirmation(const std::string& title) {
        // Songs and cash are in the profile before the wizard opens and reads them.
        addSongs(8);
        profile().setCash(100000);
        open();
        typeTitle(title);
        press(wizard->nextButton());
        choose(8);
        press(wizard->nextButton());
    }
    // The first `n` rows of the source list dragged, one by one, to the album's list.
    void choose(int n) {
        // Each drag takes the front row out of the source, so the front is the next song. Dropped
        // at the bottom it is appended, and the album keeps the source's order.
        for (int i = 0; i < n; ++i) dragTo(*songs().sourceList()->getList().front(), bottomOf(*songs().selectList()));
    }
    std::vector<int> ids(const SwapListMenu& list) const {
        std::vector<int> v;
        for (const auto& row : list.getList()) v.push_back(row->id);
        return v;
    }
    // The notice Next gave, "" for none; its OK is pressed.
    std::string noticeAfterNext() {
        // Remembered before the tap, to tell a refusal, which keeps the page, from a pass, which
        // turns it.
        const int page = wizard->currentPage();
        press(wizard->nextButton());
        // No pop-up means Next passed, and the wizard is then on the next page.
        if (!PopUpHandler::instance().isOpen()) return "";
        EXPECT_EQ(wizard->currentPage(), page) << "a refusal keeps the page";
        const std::string text = PopUpHandler::instance().displayText()->text();
        tapOk();
        EXPECT_TRUE(wizard->inputEnabled()) << "OK gives the wizard its input back";
        return text;
    }
    static std::string say(const char* id) { return Localization::getTranslation(id); }

    std::vector<BitmapSequenceItemPtr> covers, borders;
    // Replaced by a new object where a test changes the language.
    std::shared_ptr<AlbumCreation> wizard;
    // How often the wizard has reported its closing, over all openings in one test.
    int closed = 0;
};

// The limits are 1 to 30 characters, blanks included, and no refused word in any case of letters.
// Both an empty and an overlong title give the same notice.
TEST_F(AlbumCreationTest, NextOnTheCoverPageRefusesAMissingOrRefusedTitle) {
    struct Case {
        const char* what;
        std::string title;
        bool typed;          // typed into the field, or set by code (the field takes no more)
        const char* notice;  // nullptr: Next passes
    };
    const std::string thirty(30, 'a');
    // The limit counts characters: 90 bytes of Thai pass where 31 Latin letters do not.
    std::string thaiThirty;
    for (int i = 0; i < 30; ++i) thaiThirty += "\xE0\xB8\x81";  // ko kai: 30 characters, 90 bytes
    const Case cases[] = {
        {"no title", "", true, AlbumCreation::TEXT.titlecont},
        {"the field's caption as the title (a song's placeholder, but a title here)", say(SharedText::ENTER_TITLE), true,
         nullptr},
        {"a refused word inside a longer one, in capitals", "My FUCKING Album", true, AlbumCreation::TEXT.badwords},
        {"thirty-one characters", thirty + "b", false, AlbumCreation::TEXT.titlecont},
        {"blanks only", "   ", true, nullptr},
        {"thirty characters", thirty, true, nullptr},
        {"thirty Thai characters", thaiThirty, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Opens the wizard that the previous case closed, so that case's title must be gone.
        open();
        if (c.typed) {
            typeTitle(c.title);
            ASSERT_EQ(cover().titleText, c.title) << "typed into the field";
        } else {
            // Bypasses the field, which would cut or filter the text, and so puts Next's own check
            // to work.
            cover().titleText = c.title;
        }
        EXPECT_EQ(noticeAfterNext(), c.notice ? say(c.notice) : "");
        EXPECT_EQ(wizard->currentPage(), c.notice ? AlbumCreation::COVER : AlbumCreation::SONGS);
        // Back to the screen, for the next case to open afresh.
        while (wizard->isOpen()) press(wizard->backButton());
    }
    // Each opening was closed once, whether its title was refused or passed.
    EXPECT_EQ(closed, static_cast<int>(std::size(cases)));
}

TEST_F(AlbumCreationTest, TheFieldTakesThirtyCharactersAndInEnglishOnlyItsSet) {
    open();
    // The four characters outside the set are dropped and nothing takes their place, so the blanks
    // on both sides of & remain as two.
    typeTitle("Sun & Moon: 100% [live]!");
    EXPECT_EQ(cover().titleText, "Sun  Moon 100 [live]") << "A to z holds the brackets, not & : % !";
    // Typing adds to what the field holds, so it is emptied before the next title.
    titleTab().field()->setText("");
    typeTitle(std::string(40, 'x'));
    // Of forty letters the first thirty stay; the rest are ignored and the title is not refused.
    EXPECT_EQ(cover().titleText, std::string(30, 'x'));
    EXPECT_EQ(cover().preview()->title()->text(), std::string(30, 'x'));
}

// The songs page's table: the count first, then the price against the cash.
TEST_F(AlbumCreationTest, NextOnTheSongsPageWantsEightSongsTheCashCovers) {
    // Nine songs leave one in the source even when eight are chosen.
    addSongs(9);
    struct Case {
        const char* what;
        int chosen;
        int64_t cash;
        const char* notice;
    };
    // Seven songs come with ample cash, so the count alone refuses them. The other two stand on
    // either side of the cash limit: a price one above it is refused, an equal one passes.
    const Case cases[] = {
        {"seven songs", 7, 100000, AlbumCreation::TEXT.n8songs},
        {"eight songs a dollar over the cash", 8, 8 * SONG_PRICE - 1, SharedText::NO_MONEY},
        {"eight songs for exactly the cash", 8, 8 * SONG_PRICE, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        profile().setCash(c.cash);
        open();
        typeTitle("Garage Days");
        press(wizard->nextButton());
        ASSERT_EQ(wizard->currentPage(), AlbumCreation::SONGS);
        // Back in an earlier case stored nothing, so all nine songs are on offer again.
        ASSERT_EQ(songs().sourceList()->getList().size(), 9u);
        choose(c.chosen);
        ASSERT_EQ(songs().getSelectList().size(), static_cast<size_t>(c.chosen));
        EXPECT_EQ(songs().getCost(), c.chosen * SONG_PRICE);
        EXPECT_EQ(songs().costText()->text(), "$" + std::to_string(c.chosen * SONG_PRICE));
        // The price turns half transparent as soon as it exceeds the cash, before Next is pressed;
        // at exactly the cash it stays opaque.
        EXPECT_DOUBLE_EQ(songs().costText()->alpha, songs().getCost() > c.cash ? 0.5 : 1.0);
        EXPECT_EQ(noticeAfterNext(), c.notice ? say(c.notice) : "");
        while (wizard->isOpen()) press(wizard->backButton());
    }
}

TEST_F(AlbumCreationTest, TheAlbumsListHoldsEightAndThePriceFollowsTheRows) {
    addSongs(10);
    profile().setCash(100000);
    open();
    typeTitle("Ten Tracks");
    press(wizard->nextButton());
    choose(8);
    const auto full = ids(*songs().selectList());
    // With eight in the list this drag must change nothing: the row returns to the source, which
    // still has 10 - 8 = 2.
    dragTo(*songs().sourceList()->getList().front(), bottomOf(*songs().selectList()));
    EXPECT_EQ(ids(*songs().selectList()), full) << "a ninth song goes back";
    EXPECT_EQ(songs().sourceList()->getList().size(), 2u);
    EXPECT_EQ(songs().getCost(), 8 * SONG_PRICE);

    // Back and forth, and a drop outside both lists: the price stays.
    dragTo(*songs().selectList()->getList()[3], bottomOf(*songs().sourceList()));
    // Moving a song back takes its price off again.
    EXPECT_EQ(songs().getCost(), 7 * SONG_PRICE);
    // Taken in stage coordinates and before the drag, as the drop point has to be where the top
    // row stands now.
    const rt::Rect top = songs().selectList()->getList()[0]->getBounds(nullptr);
    // The song just returned was dropped at the source's bottom, so it is that list's last row. A
    // drop 4 pixels below the top row's upper edge puts it before that row.
    dragTo(*songs().sourceList()->getList().back(), {top.x + top.width / 2, top.y + 4});
    EXPECT_EQ(songs().getCost(), 8 * SONG_PRICE);
    EXPECT_EQ(songs().selectList()->getList()[0]->id, full[3]) << "dropped on the top row, it goes first";
    // A drop near the stage's upper edge hits neither list, so the row goes back where it came
    // from.
    dragTo(*songs().selectList()->getList()[1], {W() / 2, 20});
    EXPECT_EQ(songs().getCost(), 8 * SONG_PRICE);
    EXPECT_EQ(songs().getSelectList().size(), 8u);
}

// Every page is full of what takes taps (the cover's tabs and title field,
// the song rows): toasts wait while the wizard is open, also when the screen
// goes with it open, and come once it closes.
// Each of the cover page's three tabs keeps what it shows on the panel's paper
// (464 x 424 units, its top 176 above the panel's middle), in every language;
// only the captions on the headers stand above it, on the headers.
TEST_F(AlbumCreationTest, EveryTabKeepsItsContentOnThePanelsPaper) {
    const double s = sf();
    // In the tab's own coordinates, whose origin is the panel's middle: x from -232 to 232, y from
    // -176 to 248 units.
    const rt::Rect paper{-232 * s, -176 * s, 464 * s, 424 * s};
    for (const std::string& language : Localization::languages()) {
        Localization::setLanguage(language);
        // A new wizard is built for each language, so its texts are made in it. The pictures are
        // reused.
        wizard->remove();
        wizard = std::make_shared<AlbumCreation>(covers, borders);
        open();
        for (int t = 0; t < 3; ++t) {
            const auto& tab = cover().tabs()->tab(t);
            for (int i = 1; i < tab->numChildren(); ++i) {  // the panel's own picture first
                const rt::Rect b = tab->childAt(i)->getBounds(tab.get());
                // Pieces without an area, and those ending at or above -194 units, are passed
                // over. A caption ending at -200 is skipped; one ending at -180 is checked and
                // fails, being above the paper.
                if (b.isEmpty() || b.y + b.height <= -194 * s) continue;  // on the headers
                EXPECT_TRUE(b.x >= paper.x && b.y >= paper.y && b.x + b.width <= paper.x + paper.width &&
                            b.y + b.height <= paper.y + paper.height)
                    << language << ", tab " << t << ", piece " << i << ": " << b.x << " " << b.y << " " << b.width << " "
                    << b.height;
            }
        }
    }
    // The language is shared by the whole program, so it is set back for later tests.
    Localization::setLanguage(Localization::EN);
}

TEST_F(AlbumCreationTest, ToastsWaitWhileTheWizardIsOpen) {
    // A toast is on the stage when its text exists and has a parent; the text may be null before
    // the first one is shown.
    auto onStage = [] { return Notification::noticeText() && Notification::noticeText()->parent(); };
    open();
    Notification::addNotification("waits");
    // Long enough for a toast to appear if it were not held back.
    run(2);
    EXPECT_FALSE(onStage());
    press(wizard->backButton());  // Back on the cover page closes the wizard
    ASSERT_EQ(closed, 1);
    run(0.3);
    EXPECT_TRUE(onStage()) << "shown once the wizard is closed";

    // Clears the first toast, so the second half begins without one.
    Notification::remove();
    open();
    // Here the wizard goes without Back and without its closing steps, so remove() itself has to
    // release the hold on toasts.
    wizard->remove();
    EXPECT_FALSE(Notification::isHeld()) << "a wizard removed while open holds nothing";
}

// Runs one wizard there and back through all three pages, then opens it again. Back must lose
// nothing, and opening must reset the covers, colours, title and songs.
TEST_F(AlbumCreationTest, BackKeepsEveryChoiceAndANewOpeningStartsFromTheDefaults) {
    addSongs(8);
    profile().setCash(100000);
    open();
    // Tab 0 holds the covers, tab 1 the borders and tab 2 the title with its colours.
    click(*cover().tabs()->hitArea(0));
    click(*dynamic_cast<AlbumTabPage&>(*cover().tabs()->tab(0)).cells().at(2));
    click(*cover().tabs()->hitArea(1));
    click(*dynamic_cast<BorderColorTab&>(*cover().tabs()->tab(1)).cells().at(5));
    typeTitle("Night Bus");
    click(*titleTab().cells().at(4));                                  // text colour 4
    // The title tab keeps both palettes in one list of cells, the shadow colours after the text
    // colours, so shadow colour 9 is offset by the palette's size.
    click(*titleTab().cells().at(BorderColorTab::COLOR_LIST.size() + 9));  // shadow colour 9
    EXPECT_EQ(cover().coverIndex, 2);
    EXPECT_EQ(cover().borderIndex, 5);
    EXPECT_EQ(cover().textColor, BorderColorTab::COLOR_LIST[4]);
    EXPECT_EQ(cover().shadowColor, BorderColorTab::COLOR_LIST[9]);
    // The same picture object is expected, not an equal copy.
    EXPECT_EQ(cover().preview()->coverPicture(), covers[2]);
    EXPECT_EQ(cover().preview()->borderPicture(), borders[5]);
    EXPECT_EQ(cover().preview()->title()->color(), BorderColorTab::COLOR_LIST[4]);

    press(wizard->nextButton());
    choose(8);
    const auto chosen = ids(*songs().selectList());
    press(wizard->nextButton());
    ASSERT_EQ(wizard->currentPage(), AlbumCreation::CONFIRM);
    // On the last page Release takes the place of Next; going back swaps them again.
    EXPECT_FALSE(wizard->nextButton()->visible);
    EXPECT_TRUE(wizard->publishButton()->visible);
    EXPECT_EQ(ids(*wizard->confirmLayer()->selectList), chosen);
    // The confirmation page groups the digits by language, unlike the plain number on the songs
    // page.
    EXPECT_EQ(wizard->confirmLayer()->costDisplay->text(),
              say(SharedText::COST) + " $" + Localization::numberFormat(8 * SONG_PRICE));

    press(wizard->backButton());
    EXPECT_EQ(wizard->currentPage(), AlbumCreation::SONGS);
    EXPECT_TRUE(wizard->nextButton()->visible);
    EXPECT_FALSE(wizard->publishButton()->visible);
    EXPECT_EQ(ids(*songs().selectList()), chosen);
    press(wizard->backButton());
    EXPECT_EQ(cover().tabs()->currentTab(), 2) << "the open tab as it was";
    EXPECT_EQ(titleTab().field()->text(), "Night Bus");
    EXPECT_EQ(cover().coverIndex, 2);
    // Two presses with nothing chosen again: the title and the songs still pass both checks.
    press(wizard->nextButton());
    press(wizard->nextButton());
    EXPECT_EQ(ids(*wizard->confirmLayer()->selectList), chosen);
    EXPECT_EQ(songs().getCost(), 8 * SONG_PRICE);

    while (wizard->isOpen()) press(wizard->backButton());
    // Several Back presses lead to a single closing report.
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(profile().albumList().empty()) << "Back stores nothing";
    open();
    EXPECT_EQ(wizard->currentPage(), AlbumCreation::COVER);
    EXPECT_EQ(cover().tabs()->currentTab(), 0);
    EXPECT_EQ(titleTab().field()->text(), "");
    EXPECT_EQ(cover().coverIndex, 0);
    EXPECT_EQ(cover().borderIndex, 0);
    EXPECT_EQ(cover().titleText, "");
    EXPECT_EQ(cover().textColor, 0xFFFFFFu);
    EXPECT_EQ(cover().shadowColor, 0xA9A9A9u);
    EXPECT_TRUE(songs().getSelectList().empty());
    EXPECT_EQ(songs().getCost(), 0);
}

// Goes through No, then Yes, and checks the stored record field by field.
TEST_F(AlbumCreationTest, ReleaseStoresTheAlbumOnceAndItsSongsNeverComeBack) {
    const std::vector<int> first = addSongs(9);
    // Exactly the price, so the cash must end at 0.
    profile().setCash(8 * SONG_PRICE);
    // The day is 1 at the start, so four steps lead to the 5 expected in the record.
    for (int i = 0; i < 4; ++i) profile().incrementDay();
    open();
    typeTitle("Eight Exactly");
    press(wizard->nextButton());
    choose(8);
    press(wizard->nextButton());
    // Taken after all choices are made, so a difference after No could only come from Release.
    const std::string before = stored();

    click(*wizard->publishButton());
    run(0.8);
    ASSERT_TRUE(PopUpHandler::instance().isOpen());
    EXPECT_EQ(PopUpHandler::instance().displayText()->text(), say(AlbumCreation::TEXT.proceed));
    click(*PopUpHandler::instance().noButton());
    run(0.8);
    EXPECT_TRUE(wizard->inputEnabled());
    EXPECT_EQ(wizard->currentPage(), AlbumCreation::CONFIRM);
    EXPECT_EQ(stored(), before) << "No stores nothing";

    click(*wizard->publishButton());
    run(0.8);
    click(*PopUpHandler::instance().yesButton());
    // Longer than the waits for the pop-up alone, since the wizard closes as well.
    run(1.5);
    EXPECT_FALSE(wizard->isOpen());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(profile().cash(), 0) << "the price was exactly the cash";
    ASSERT_EQ(profile().albumList().size(), 1u);
    const Json& album = profile().albumList()[0];
    // The record lists id and name of each song in the order of choosing, which is the order in
    // which they were added.
    Json songsOnIt = Json::array();
    for (int i = 0; i < 8; ++i) songsOnIt.push_back({{"name", "Song " + std::to_string(first[i])}, {"id", first[i]}});
    // The colours are stored as decimal numbers: 16777215 is 0xFFFFFF and 11119017 is 0xA9A9A9,
    // the defaults, as no colour was picked.
    const Json expected = {{"name", "Eight Exactly"}, {"id", 0},       {"coverIndex", 0}, {"borderIndex", 0},
                           {"titleColor", 16777215},  {"shadowColor", 11119017},          {"day", 5},
                           {"cost", 8 * SONG_PRICE},  {"sales", 0},    {"songs", songsOnIt}};
    EXPECT_EQ(album, expected);
    EXPECT_EQ(profile().usedSongs(), std::vector<int>(first.begin(), first.begin() + 8));
    EXPECT_EQ(profile().availableAlbumIndex(), 1);
    // The store holds the same text as the profile's export, so the release was written and not
    // just kept in memory.
    EXPECT_EQ(stored(), profile().exportToString());

    // A song of the album deleted: it stays used and never shows again.
    profile().deleteSongByID(first[0]);
    // Of the first nine songs only the ninth is unused; with seven new ones the source shows 1 + 7
    // = 8.
    addSongs(7);
    open();
    EXPECT_EQ(songs().sourceList()->getList().size(), 8u);
    for (const auto& row : songs().sourceList()->getList())
        EXPECT_EQ(std::find(first.begin(), first.begin() + 8, row->id), first.begin() + 8) << row->id;
    EXPECT_EQ(wizard->albumRecord()["id"], 1) << "the next album's id";
}

// Release when the profile cannot store the album: said, nothing paid, the page stays.
TEST_F(AlbumCreationTest, AReleaseTheStoreRefusesIsSaidAndPaysNothing) {
    toConfirmation("Locked Out");
    // Another album took one of the songs meanwhile (a download, say).
    Json taken = wizard->albumRecord();
    // A copy of the wizard's record, cut to its first song, so one of the eight is in use when
    // Release comes.
    taken["songs"] = Json::array({taken["songs"][0]});
    ASSERT_TRUE(profile().saveAlbumData(taken));
    // Taken after the other album is saved, so the comparison below concerns Release alone.
    const std::string before = stored();
    click(*wizard->publishButton());
    run(0.8);
    click(*PopUpHandler::instance().yesButton());
    run(0.8);
    ASSERT_TRUE(PopUpHandler::instance().isOpen());
    EXPECT_EQ(PopUpHandler::instance().displayText()->text(), say(SharedText::ERROR_OCCURRED));
    tapOk();
    EXPECT_EQ(wizard->currentPage(), AlbumCreation::CONFIRM);
    EXPECT_TRUE(wizard->isOpen());
    EXPECT_EQ(stored(), before);
    // Saving the other album directly took no money, and the refused Release took none either.
    EXPECT_EQ(profile().cash(), 100000);
}

// Release when the store takes no write: said as unsaved, nothing paid, the page stays.
TEST_F(AlbumCreationTest, AReleaseTheStoreCannotWriteIsToldAsUnsaved) {
    toConfirmation("Full Disk");
    const std::string before = stored();
    click(*wizard->publishButton());
    run(0.8);
    // Writes are refused just around Yes, after the question has opened. The ASSERT makes sure the
    // switch took, as the test would otherwise prove nothing.
    ASSERT_TRUE(rt::KeyValueStore::instance().refuseWrites(true));
    click(*PopUpHandler::instance().yesButton());
    run(0.8);
    // Writes are allowed again before the checks, so that an early end of the test does not leave
    // the store refusing.
    ASSERT_TRUE(rt::KeyValueStore::instance().refuseWrites(false));
    ASSERT_TRUE(PopUpHandler::instance().isOpen());
    // A different text from the one for an album the profile turns down, as here the album itself
    // is in order.
    EXPECT_EQ(PopUpHandler::instance().displayText()->text(), say(SharedText::UNSAVED));
    tapOk();
    EXPECT_EQ(wizard->currentPage(), AlbumCreation::CONFIRM);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(profile().cash(), 100000);
    // The profile in memory must match the store: the album may not remain in its list after the
    // write has failed.
    EXPECT_TRUE(profile().albumList().empty());
}

}  // namespace
}  // namespace zandrel
