// The studio screen: its arrival, the carousel over the profile's albums,
// the album pop-up, and the cover's title fitting.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ProductionFixture.hpp"
#include "lprintf.hpp"
#include "quorvengine/Localization.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/misc/swipemenu/SwipeMenuHandler.hpp"
#include "screens/production/AlbumCover.hpp"
#include "screens/production/AlbumCoverSwipeItem.hpp"
#include "screens/production/AlbumCreation.hpp"
#include "screens/production/AlbumInfoDisplay.hpp"
#include "screens/production/ProductionScreen.hpp"

namespace zandrel {
namespace {

// Holds the studio in a shared pointer that stays null until a test arrives. Tests press their
// albums into the profile first and then arrive, so the carousel is built over records that are
// already there.
class ProductionScreenTest : public ProductionFixture {
protected:
    void TearDown() override {
        // The studio goes before the base class clears the overlays and the art folder. Tests that
        // build only a cover leave the pointer null, hence the check.
        if (studio) studio->remove();
        ProductionFixture::TearDown();
    }
    // The flag must be set by the time init returns, because it is a local captured by reference.
    // The 1.8 seconds then let the entrance play. A second arrival replaces the pointer, so the
    // caller removes the old studio first.
    void arrive() {
        studio = std::make_shared<ProductionScreen>();
        bool ready = false;
        studio->init([&] { ready = true; }, {});
        ASSERT_TRUE(ready) << "built before init returns";
        studio->show(*screen);
        run(1.8);
    }
    // A stored album of `songs` new songs, pressed for nothing.
    Json pressAlbum(const std::string& title, int songs = 8, int64_t cost = 0) {
        Json list = Json::array();
        for (int id : addSongs(songs)) list.push_back({{"name", "Song " + std::to_string(id)}, {"id", id}});
        // Cover 1 and border 2 differ from each other and from 0, so swapped indices or a fallback
        // to the first picture would show up in a test.
        Json album = {{"name", title}, {"id", profile().availableAlbumIndex()}, {"coverIndex", 1}, {"borderIndex", 2},
                      {"titleColor", 0xFFCC00}, {"shadowColor", 0}, {"day", profile().currentDay()},
                      {"cost", cost}, {"sales", 0}, {"songs", list}};
        // The payment is 0 whatever cost the record carries, so a test can store a cost of 1234567
        // without having the cash for it.
        EXPECT_TRUE(profile().buyAlbum(album, 0));
        return album;
    }
    // The cast to a reference throws std::bad_cast if the current item is of another type, so a
    // test stops there and never reads through a wrong one.
    AlbumCoverSwipeItem& shown() { return dynamic_cast<AlbumCoverSwipeItem&>(*studio->albums()->currentItem()); }
    void swipeLeft() {
        input().pointerDown(W() * 0.7, H() / 2);
        // Ten moves of 4% of the width lead from 0.7 W to the release point at 0.3 W. On a stage
        // 1000 wide that is 700, 660 and so on down to 300, with two frames after each move.
        for (int i = 1; i <= 10; ++i) {
            input().pointerMove(W() * 0.7 - W() * 0.04 * i, H() / 2);
            frames(2);
        }
        input().pointerUp(W() * 0.3, H() / 2);
        run(0.8);
    }
    // The lookup is dereferenced without a check, so ask only for names that are on the studio's
    // tree at that moment.
    rt::DisplayObject& named(const char* name) { return *studio->root()->descendantByName(name); }

    std::shared_ptr<ProductionScreen> studio;
};

TEST_F(ProductionScreenTest, ArrivalDimsTheStudioAndSlidesTheBarAndTheAlbumsIn) {
    // Built by hand because arrive() would run past the starting positions that are checked here.
    studio = std::make_shared<ProductionScreen>();
    studio->init([] {}, {});
    studio->show(*screen);
    frames(2);
    auto& dim = dynamic_cast<rt::Bitmap&>(named(ProductionScreen::NAME.dim));
    auto& bar = named(ProductionScreen::NAME.bar);
    EXPECT_DOUBLE_EQ(dim.alpha, 0);
    EXPECT_GE(bar.getBounds(nullptr).y, H() - 1) << "below the bottom edge";
    EXPECT_LT(studio->albums()->y, 0) << "above the top edge";
    // Two frames and 0.9 seconds still lie inside the opening wait; the further second below
    // carries the dimmer to full.
    run(0.9);
    EXPECT_DOUBLE_EQ(dim.alpha, 0) << "the first second waits";
    run(1);
    EXPECT_DOUBLE_EQ(dim.alpha, 1);
    EXPECT_EQ(dim.bitmapData(), Overlay::getBitmapData()) << "the shared dimmer's pixels";
    const rt::Rect b = bar.getBounds(nullptr);
    EXPECT_NEAR(b.y + b.height, H(), 0.5);
    // The carousel rests half a border side plus a gap of 10 above the bar, both scaled. With sf()
    // 1, a bar top at 600 and a side of 300, y would be 600 - 150 - 10 = 440.
    EXPECT_NEAR(studio->albums()->y, b.y - ProductionScreen::BORDER_SIDE / 2 * sf() - 10 * sf(), 0.5);
    EXPECT_DOUBLE_EQ(studio->albums()->x, W() / 2);
}

TEST_F(ProductionScreenTest, WithoutAlbumsTheCarouselIsEmptyAndDeafAlsoAfterTheWizard) {
    arrive();
    EXPECT_FALSE(studio->albums()->isListening());
    // There is a current item even without albums, but it hangs on no parent and so is not
    // displayed.
    EXPECT_FALSE(studio->albums()->currentItem()->parent());
    swipeLeft();
    EXPECT_EQ(studio->albums()->currentIndex(), 0);
    EXPECT_FALSE(studio->albumCreation()) << "the wizard is built when it first opens, not with the studio";

    click(named(ProductionScreen::ART.add));
    run(1.2);
    ASSERT_TRUE(studio->albumCreation());
    ASSERT_TRUE(studio->albumCreation()->isOpen());
    EXPECT_FALSE(studio->inputEnabled());
    click(*studio->albumCreation()->backButton());
    run(1.2);
    EXPECT_FALSE(studio->albumCreation()->isOpen());
    EXPECT_TRUE(studio->inputEnabled());
    EXPECT_FALSE(studio->albums()->isListening()) << "still no album";
}

TEST_F(ProductionScreenTest, TheCarouselStartsAtTheOldestAlbumAndWraps) {
    pressAlbum("Only One");
    arrive();
    ASSERT_TRUE(studio->albums()->isListening());
    EXPECT_EQ(shown().albumId(), 0);
    EXPECT_EQ(shown().albumCover->title()->text(), "Only One");
    EXPECT_EQ(shown().albumCover->title()->color(), 0xFFCC00u);
    // Compares the picture objects themselves, at the indices that pressAlbum stored.
    EXPECT_EQ(shown().albumCover->coverPicture(), studio->coverPictures()[1]);
    EXPECT_EQ(shown().albumCover->borderPicture(), studio->borderPictures()[2]);
    swipeLeft();
    EXPECT_EQ(shown().albumId(), 0) << "one album: the same comes in again";

    pressAlbum("Second");
    pressAlbum("Third");
    // Removed by hand, since arrive() only overwrites the pointer.
    studio->remove();
    arrive();
    swipeLeft();
    EXPECT_EQ(shown().albumId(), 1);
    // The first swipe showed album 1; these two go to 2 and then round to 0.
    swipeLeft();
    swipeLeft();
    EXPECT_EQ(shown().albumId(), 0) << "past the last, the first";

    // Through the wizard and back: the oldest album again, not the one shown.
    click(named(ProductionScreen::ART.add));
    run(1.2);
    // Pressed straight into the profile while the wizard is open, so the way back has a longer
    // album list to read.
    pressAlbum("Fourth");
    click(*studio->albumCreation()->backButton());
    run(1.2);
    EXPECT_EQ(shown().albumId(), 0);
}

// A stored index the pictures do not hold (a profile from another device, say) shows the first picture.
TEST_F(ProductionScreenTest, AnUnknownCoverIndexShowsTheFirstCover) {
    Json album = pressAlbum("Far Away");
    Json odd = album;
    odd["id"] = profile().availableAlbumIndex();
    odd["coverIndex"] = 99;
    // The copy would otherwise list the songs of the first album a second time.
    odd["songs"] = Json::array();
    ASSERT_TRUE(profile().saveAlbumData(odd));
    arrive();
    swipeLeft();
    EXPECT_EQ(shown().albumId(), odd["id"].get<int>());
    // The neighbouring album has cover 1, so the first picture cannot be a leftover from it.
    EXPECT_EQ(shown().albumCover->coverPicture(), studio->coverPictures().front());
}

TEST_F(ProductionScreenTest, ThePopUpTellsTheAlbumAsItWasPressed) {
    Localization::setLanguage(Localization::VN);
    Json album = pressAlbum("Chợ Đêm", 8, 1234567);
    // Renamed and deleted since: the album keeps the names it was pressed with.
    Json renamed = *profile().getSongDataById(album["songs"][2]["id"].get<int>());
    renamed["name"] = "Something Else";
    ASSERT_TRUE(profile().saveSongData(renamed));
    // Only the song records change. A pop-up that looked names up by id would show the new name in
    // the third row and find no song for the sixth.
    profile().deleteSongByID(album["songs"][5]["id"].get<int>());
    // The release day must still read 1 on day 4. Three days are also too few for a weekly
    // payment, so sales stay at $0.
    for (int i = 0; i < 3; ++i) profile().incrementDay();
    arrive();

    const rt::Point cover = middle(*shown().albumCover);
    tap(cover.x, cover.y);
    frames(1);
    // The reference stays usable after closing: the pop-up leaves its parent, but the studio still
    // holds it.
    const AlbumInfoDisplay& info = *studio->albumInfo();
    ASSERT_TRUE(info.isOpen());
    EXPECT_FALSE(studio->inputEnabled());
    EXPECT_FALSE(studio->albums()->isListening());
    EXPECT_EQ(info.titleField()->text(), "Chợ Đêm");
    EXPECT_EQ(info.values()[0]->text(), "$1234567") << "bare digits, also in Vietnamese";
    EXPECT_EQ(info.values()[1]->text(), lprintf(AlbumInfoDisplay::TEXT.day, {{"day", "1"}}));
    EXPECT_EQ(info.values()[2]->text(), "$0") << "nothing sold yet";
    ASSERT_EQ(info.songList()->getList().size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(info.songList()->getList()[i]->id, album["songs"][i]["id"].get<int>());
        EXPECT_EQ(info.songList()->getList()[i]->title, album["songs"][i]["name"].get<std::string>());
    }

    run(0.2);
    tap(10, 10);
    frames(1);
    EXPECT_TRUE(info.isOpen()) << "a click while it opens does not close it";
    // Together with the 0.2 seconds above this makes half a second, after which the pop-up takes a
    // click as the sign to close.
    run(0.3);
    tap(W() - 10, H() - 10);
    run(0.7);
    EXPECT_FALSE(info.isOpen()) << "the first click after, wherever it lands";
    EXPECT_FALSE(info.parent());
    EXPECT_TRUE(studio->inputEnabled());
    EXPECT_TRUE(studio->albums()->isListening());
}

TEST_F(ProductionScreenTest, ATitleWiderThanTheBorderShrinksToItWithItsShadow) {
    // No studio is needed: the borders are rendered on their own and the cover is never put on a
    // stage.
    const auto borders = ProductionScreen::renderBorders(sf());
    struct Case {
        std::string title;
        bool shrinks;
    };
    const Case cases[] = {{"Hits", false}, {"The Longest Album Title Ever Made", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        AlbumCover cover(sf());
        cover.updateBorder(borders[0]);
        cover.updateTitleText(c.title);
        const double room = AlbumCover::TITLE_FIT * ProductionScreen::BORDER_SIDE * sf();
        if (c.shrinks) {
            EXPECT_LT(cover.title()->scaleX, 1);
            // The measured width includes the scale, so a shrunk title comes out at the room
            // itself, give or take rounding to pixels.
            EXPECT_NEAR(cover.title()->width(), room, 1.5);
        } else {
            EXPECT_DOUBLE_EQ(cover.title()->scaleX, 1);
        }
        EXPECT_DOUBLE_EQ(cover.shadow()->scaleX, cover.title()->scaleX);
        EXPECT_NEAR(cover.title()->x + cover.title()->width() / 2, 0, 0.5) << "centred";
        EXPECT_NEAR(cover.title()->y + cover.title()->height() / 2, AlbumCover::TITLE_BELOW * sf(), 0.5);
        // The shadow takes the title's scale, but its offset stays the same for short and shrunk
        // titles.
        EXPECT_DOUBLE_EQ(cover.shadow()->x - cover.title()->x, AlbumCover::SHADOW_OFFSET * sf());
        EXPECT_DOUBLE_EQ(cover.shadow()->alpha, 0.5);
    }
}

}  // namespace
}  // namespace zandrel
