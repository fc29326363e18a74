// The production studio driven from the map: a guest with eight stored songs
// opens it, walks the album wizard, releases an album, finds it in the
// carousel and its pop-up, and a week of game days later it has sold.
// Screenshots of every state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "Harness.hpp"
#include "Roads.hpp"
#include "ToastPlace.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/map/MapScreen.hpp"
#include "screens/misc/ClickableObject.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/misc/TabHandler.hpp"
#include "screens/misc/swipemenu/SwipeMenuHandler.hpp"
#include "screens/production/AlbumCoverSwipeItem.hpp"
#include "screens/production/AlbumCreation.hpp"
#include "screens/production/AlbumInfoDisplay.hpp"
#include "screens/production/ProductionScreen.hpp"
#include "screens/production/layers/CoverLayer.hpp"
#include "screens/production/layers/SongsLayer.hpp"
#include "screens/production/tabs/AlbumTabPage.hpp"
#include "screens/production/tabs/TitleEntryTab.hpp"

namespace zandrel::e2e {
namespace {


// Plays a guest's whole visit to the production studio in one function, run once per size and
// language. Eight generated songs fix the album's price at the start, and that one sum is then
// followed through the wizard's cost, the cash paid, the album's pop-up and the first week's
// earnings. The steps depend on each other: the songs must be stored before the wizard opens, the
// album released before the carousel can show it, and seven days passed before it earns. Fixed
// frame counts between taps let animations finish.
struct Visit {
    int width, height;
    std::string language;
    std::string title;     // typed into the title field
    std::string songName;  // the songs are this with a number
};

// The pop-up must already be open and its button in place, so callers run frames first. The frames
// afterwards let it close before the next tap, which it could otherwise catch.
void answer(Harness& h, const PopUpButtonPtr& button) {
    h.tap(middleOf(*button));
    h.frames(60);
}

// Holds the whole test body, so a failed ASSERT in it ends the visit at once.
void visitTheStudio(const Visit& v) {
    const std::string label = v.language.empty() ? "English" : v.language;
    Harness h({.width = v.width, .height = v.height, .language = v.language, .name = "production-" + label});
    ASSERT_TRUE(h.waitForSwitch());
    PlayerData& profile = PlayerData::instance();
    profile.initGuest();
    // Cleared before the cash is set, so that the visit starts from exactly 5000 and without
    // albums of an earlier one.
    profile.resetData();
    profile.setCash(5000);
    // Eight songs from the studio, of different lengths and loop counts.
    int64_t price = 0;
    for (int i = 0; i < 8; ++i) {
        PlayerData::Json loops = PlayerData::Json::array();
        // Song i gets i + 1 loops, with ids cycling through 0, 1 and 2 and a start every 4000. For
        // i = 4 the ids are 0, 1, 2, 0, 1, the last start is 16000 and the length is 20000 + 4 *
        // 3500 = 34000.
        for (int k = 0; k <= i; ++k) loops.push_back({{"id", k % 3}, {"st", k * 4000}});
        PlayerData::Json song = {{"name", v.songName + " " + std::to_string(i + 1)}, {"id", i}, {"published", false},
                                 {"length", 20000 + i * 3500}, {"array", loops}};
        ASSERT_TRUE(profile.saveSongData(song));
        // Summed with the layer's own price function, so the later checks test the adding up and
        // the payment, not the price of a single song.
        price += SongsLayer::songPrice(song);
    }
    h.frames(60 * 8);  // the new-song toasts leave

    auto studio = openPlace<ProductionScreen>(h, PRODUCTION);
    ASSERT_TRUE(studio);
    EXPECT_FALSE(studio->albums()->isListening()) << "no album: the carousel takes no drag";
    h.screenshot("empty");

    ASSERT_TRUE(h.tapNamed(ProductionScreen::ART.add));
    h.frames(70);
    AlbumCreation& wizard = *studio->albumCreation();
    ASSERT_TRUE(wizard.isOpen());
    ASSERT_TRUE(wizard.inputEnabled());
    CoverLayer& cover = *wizard.coverLayer();
    h.screenshot("wizard-covers");
    // The tabs are handed out as a general type. Casting to a reference throws if the page is of
    // another kind, and at() throws if the cell does not exist, so a changed layout fails the test
    // here instead of tapping elsewhere.
    h.tap(middleOf(*dynamic_cast<AlbumTabPage&>(*cover.tabs()->tab(0)).cells().at(5)));
    h.frames(10);
    h.tap(middleOf(*cover.tabs()->hitArea(1)));
    h.frames(5);
    h.tap(middleOf(*dynamic_cast<AlbumTabPage&>(*cover.tabs()->tab(1)).cells().at(6)));
    h.frames(10);
    h.screenshot("wizard-border");
    h.tap(middleOf(*cover.tabs()->hitArea(2)));
    h.frames(5);
    auto& titleTab = dynamic_cast<TitleEntryTab&>(*cover.tabs()->tab(2));
    h.tap(middleOf(*titleTab.field()));
    h.type(v.title);
    h.key(13, 13);
    h.frames(5);
    // Both choices come from one cell list of the title tab, told apart only by index.
    h.tap(middleOf(*titleTab.cells().at(4)));   // the title in sun yellow
    h.tap(middleOf(*titleTab.cells().at(16)));  // its shadow black
    h.frames(10);
    // Checks that the typed text has reached the cover layer, which the finished album's title is
    // compared with later on.
    ASSERT_EQ(cover.titleText, v.title);
    h.screenshot("wizard-title");

    h.tap(middleOf(*wizard.nextButton()));
    h.frames(80);
    ASSERT_EQ(wizard.currentPage(), AlbumCreation::SONGS);
    SongsLayer& songs = *wizard.songsLayer();
    ASSERT_EQ(songs.sourceList()->getList().size(), 8u);
    // A dropped song leaves the source list, so the front is a different song each time: four
    // drops take the list from eight to four, and the second round empties it.
    for (int i = 0; i < 4; ++i) dropInto(h, *songs.sourceList()->getList().front(), *songs.selectList());
    h.screenshot("wizard-songs-half");
    // With four songs chosen, Next must not move on but open the notice about eight songs. Once it
    // is answered the wizard is still on this page, and the same lists are filled further.
    h.tap(middleOf(*wizard.nextButton()));
    h.frames(50);
    ASSERT_TRUE(PopUpHandler::instance().isOpen());
    EXPECT_EQ(PopUpHandler::instance().displayText()->text(), Localization::getTranslation(AlbumCreation::TEXT.n8songs));
    h.screenshot("wizard-seven-or-fewer");
    answer(h, PopUpHandler::instance().okButton());
    for (int i = 0; i < 4; ++i) dropInto(h, *songs.sourceList()->getList().front(), *songs.selectList());
    ASSERT_EQ(songs.getSelectList().size(), 8u);
    // The wizard's cost must equal the sum taken while the songs were stored, whatever order they
    // were dropped in.
    EXPECT_EQ(songs.getCost(), price);
    h.screenshot("wizard-songs");

    h.tap(middleOf(*wizard.nextButton()));
    h.frames(80);
    ASSERT_EQ(wizard.currentPage(), AlbumCreation::CONFIRM);
    h.screenshot("wizard-confirm");
    h.tap(middleOf(*wizard.publishButton()));
    h.frames(50);
    h.screenshot("wizard-release-question");
    answer(h, PopUpHandler::instance().yesButton());
    h.frames(80);
    EXPECT_FALSE(wizard.isOpen());
    // The price is taken once, on release; no other step up to here may change the cash.
    EXPECT_EQ(profile.cash(), 5000 - price);
    ASSERT_EQ(profile.albumList().size(), 1u);
    EXPECT_TRUE(studio->albums()->isListening());
    auto shown = std::dynamic_pointer_cast<AlbumCoverSwipeItem>(studio->albums()->currentItem());
    ASSERT_TRUE(shown);
    // The first album of a cleared profile has id 0.
    EXPECT_EQ(shown->albumId(), 0);
    EXPECT_EQ(shown->albumCover->title()->text(), v.title);
    // The toast stands beside the cover, clear of it and of the bar's buttons.
    const rt::Stage& stage = h.app().stage();
    expectToastClearOf(h, {{"cover", shown->albumCover.get()},
                           {"add", stage.descendantByName(ProductionScreen::ART.add).get()},
                           {"exit", stage.descendantByName(ProductionScreen::ART.exit).get()}});
    h.screenshot("carousel");

    h.tap(middleOf(*shown->albumCover));
    h.frames(60);
    const AlbumInfoDisplay& info = *studio->albumInfo();
    ASSERT_TRUE(info.isOpen());
    // Value 0 is what the album cost and value 2 what it has earned, which is still nothing on the
    // day of release.
    EXPECT_EQ(info.values().at(0)->text(), "$" + std::to_string(price));
    EXPECT_EQ(info.values().at(2)->text(), "$0");
    EXPECT_EQ(info.songList()->getList().size(), 8u);
    h.screenshot("album-info");
    // A tap in the screen's corner, outside the pop-up, closes it and gives the studio its input
    // back.
    h.tap({10, 10});
    h.frames(60);
    EXPECT_FALSE(info.isOpen());
    EXPECT_TRUE(studio->inputEnabled());

    ASSERT_TRUE(h.tapNamed(ProductionScreen::ART.exit));
    ASSERT_TRUE(h.waitForSwitch());
    ASSERT_TRUE(std::dynamic_pointer_cast<MapScreen>(h.currentScreen()));

    // Seven game days: the album sells on the seventh, not before.
    const int64_t cash = profile.cash();
    // Runs six times, for days 1 to 6, and the cash must not move; the single call after the check
    // makes the seventh day.
    for (int day = 1; day < 7; ++day) profile.incrementDay();
    EXPECT_EQ(profile.cash(), cash);
    profile.incrementDay();
    // The first week brings 42.5 percent of the price, cut down to a whole number: a price of 1001
    // gives 425.425 and so 425.
    const auto week = static_cast<int64_t>(std::trunc(0.425 * static_cast<double>(price)));
    EXPECT_EQ(profile.cash(), cash + week);
    h.frames(60 * 6);

    // This is a new studio screen. The references to the wizard, its layers and the album pop-up
    // belong to the earlier one, so from here everything is reached through studio again.
    studio = openPlace<ProductionScreen>(h, PRODUCTION);
    ASSERT_TRUE(studio);
    shown = std::dynamic_pointer_cast<AlbumCoverSwipeItem>(studio->albums()->currentItem());
    ASSERT_TRUE(shown);
    h.tap(middleOf(*shown->albumCover));
    h.frames(60);
    // The pop-up of the reopened studio must show the week's earnings, so the sale is stored with
    // the album and not only added to the cash.
    EXPECT_EQ(studio->albumInfo()->values().at(2)->text(), "$" + std::to_string(week));
    h.screenshot("album-info-sold");
}

class ProductionVisit : public ::testing::TestWithParam<Visit> {
protected:
    // The pop-up handler is shared by the whole program, so one left by an earlier test is removed
    // first. The harness is local to visitTheStudio and already gone when TearDown does the same.
    void SetUp() override { PopUpHandler::removeIfBuilt(); }
    void TearDown() override { PopUpHandler::removeIfBuilt(); }
};

TEST_P(ProductionVisit, AGuestPressesAnAlbumThatSellsAWeekLater) { visitTheStudio(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    SizesAndLanguages, ProductionVisit,
    ::testing::Values(Visit{960, 640, "", "Garage Days", "Tune"}, Visit{1024, 768, "", "Garage Days", "Tune"},
                      Visit{1280, 720, "", "Garage Days", "Tune"},
                      Visit{960, 640, Localization::KH, "ថ្ងៃរបស់យើង", "បទ"},
                      Visit{960, 640, Localization::TH, "วันของเรา", "เพลง"},
                      Visit{1024, 768, Localization::KR, "우리의 날들", "노래"}),
    [](const ::testing::TestParamInfo<Visit>& p) {
        // Language and size together keep the names unique, as the test framework requires: the
        // first visit becomes "English960x640".
        return (p.param.language.empty() ? std::string("English") : p.param.language) +
               std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
    });

}  // namespace
}  // namespace zandrel::e2e
