/*
 * Checks the map screen that MapFixture builds: which places are locked at a given fame, what a
 * tap or a drag does, how the view is kept over the screen, and when the assignment board, the day
 * banner, the tutorial and the music switch show. Tests put shared state in place first (fame,
 * login, assignment count, language) and then call buildMap, as the checks read the screen that
 * comes out of that state. A test that builds several maps removes and resets the one before, and
 * one that leaves a notice or overlay open clears it before building again. The tests that change
 * the language go back to English at their end, because that setting outlives the test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "MapFixture.hpp"
#include "achievements/AchievementReference.hpp"
#include "assignments/AssignmentManager.hpp"
#include "quorvengine/Localization.hpp"
#include "screens/network/NetworkSelectionScreen.hpp"
#include "quorvengine/utils/SoundUtil.hpp"
#include "screens/Tutorial.hpp"
#include "screens/game/BackgroundReference.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "screens/map/AssignmentTab.hpp"
#include "screens/misc/PictureBitmap.hpp"
#include "screens/map/AssignmentUI.hpp"
#include "screens/map/MuteToggle.hpp"
#include "screens/misc/ClickableObject.hpp"

using zandrel::AssignmentManager;
using zandrel::BackgroundReference;
using zandrel::Localization;
using zandrel::MapScreen;
using zandrel::PlayerData;
using zandrel::ServerInterface;

namespace {

// Places by their row in the place table.
constexpr size_t COLISEUM = 0, ARENA = 4, PARK = 5, NETWORK = 6, THEATRE = 7, DINER = 8, HQ = 9, BISTRO = 12, MALL = 13;
// A place whose screen is not built yet: a tap tells its name.

class MapScreenTest : public MapFixture {};

// Calls check with a tab of each difficulty, built on its art at the HUD
// scales of the three screen shapes (960 x 640, 4:3 at 1024 and 16:9 at 1280
// wide), in every language; the trace names the language and the scale.
void forEveryTab(const std::function<void(zandrel::AssignmentTab&, const zandrel::BitmapSequenceItemPtr&)>& check) {
    // The scales come to 1, about 1.067 and about 1.333. The numerators are doubles because 1280 /
    // 960 in whole numbers would give 1.
    for (const double scale : {1.0, 1024.0 / 960, 1280.0 / 960}) {
        const auto backs = zandrel::BitmapSequenceConverter::artFrames(zandrel::AssignmentUI::ART_BACK, scale, scale);
        // The frames are indexed by difficulty below, so there must be exactly three. A failed
        // ASSERT returns from this helper alone, not from the test that called it.
        ASSERT_EQ(backs.size(), 3u);
        for (const std::string& language : Localization::languages()) {
            Localization::setLanguage(language);
            for (int d = 0; d < 3; ++d) {
                const auto& back = backs[static_cast<size_t>(d)];
                // Built after setLanguage and anew for each language, so the title is the one
                // looked up under the language being checked.
                zandrel::AssignmentTab tab(AssignmentManager::getDifficultyText(d), back);
                SCOPED_TRACE(language + " at " + std::to_string(scale));
                check(tab, back);
                tab.remove();
            }
        }
    }
    // The language is shared state, so the tests that run later would otherwise start in the last
    // language of the list.
    Localization::setLanguage(Localization::EN);
}

// The largest difference of the two colours' red, green and blue.
int colourDistance(uint32_t a, uint32_t b) {
    // Only the low 24 bits count, so a differing top byte is ignored. The channels become int
    // before the subtraction, which would wrap in unsigned. Example: 0x102030 and 0x0C2838 differ
    // by 4, 8 and 8, which gives 8.
    int most = 0;
    for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return most;
}

// One fame value with the places it leaves locked. The map's key is a place's row in
// MapScreen::PLACES, and a row that is missing from it must be open.
struct LockCase {
    double fame;
    // The locked places and the stars each shows.
    std::map<size_t, int> locked;
};

// Builds a map for each fame and compares each place with the table: tap state, opacity, padlock,
// stars and the tag that holds them.
TEST_F(MapScreenTest, PlacesLockByFameAtTheBounds) {
    // A place with n stars opens once fame reaches n, without rounding: 0.99 still locks the park
    // with its one star and 1 opens it, 3.99 still locks the coliseum with its four and 4 opens
    // it.
    const std::vector<LockCase> cases = {
        {0, {{COLISEUM, 4}, {ARENA, 5}, {PARK, 1}, {THEATRE, 3}, {BISTRO, 1}, {MALL, 2}}},
        {0.99, {{COLISEUM, 4}, {ARENA, 5}, {PARK, 1}, {THEATRE, 3}, {BISTRO, 1}, {MALL, 2}}},
        {1, {{COLISEUM, 4}, {ARENA, 5}, {THEATRE, 3}, {MALL, 2}}},
        {2, {{COLISEUM, 4}, {ARENA, 5}, {THEATRE, 3}}},
        {3.99, {{COLISEUM, 4}, {ARENA, 5}}},
        {4, {{ARENA, 5}}},
        {4.99, {{ARENA, 5}}},
        {5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("fame " + std::to_string(c.fame));
        PlayerData::instance().setFame(c.fame);
        buildMap();
        // The loop uses one index for both lists, so a difference in length has to stop the test
        // here.
        ASSERT_EQ(map->places().size(), MapScreen::PLACES.size());
        for (size_t i = 0; i < MapScreen::PLACES.size(); ++i) {
            SCOPED_TRACE(MapScreen::PLACES[i].art);
            const auto it = c.locked.find(i);
            const bool locked = it != c.locked.end();
            EXPECT_EQ(map->places()[i]->isActive(), !locked);
            EXPECT_DOUBLE_EQ(map->places()[i]->alpha, locked ? 0.5 : 1.0);
            EXPECT_EQ(map->hasPadlock(i), locked);
            EXPECT_EQ(map->lockStars(i), locked ? it->second : 0);
            // An open place has no tag. The ASSERT ties the tag's presence to the lock, so past
            // the continue below both the tag and the table entry exist.
            const auto tag = map->lockTag(i);
            ASSERT_EQ(static_cast<bool>(tag), locked);
            if (!tag) continue;
            // On its place, under the padlock that hangs it, under the stars it holds.
            const auto& m = *map->mapContainer();
            // The checks rest on the order of the map's children: the place, later its tag, the
            // padlock right after the tag, then the stars. With the tag at 20 the padlock is 21
            // and the first star 22. The bounds are all taken in the map container's space so that
            // they can be compared.
            const int at = m.childIndex(tag.get());
            EXPECT_GT(at, m.childIndex(map->places()[i].get()));
            const rt::Rect t = tag->getBounds(&m), padlock = m.childAt(at + 1)->getBounds(&m);
            // y grows downwards: the tag's top must lie below the padlock's top and above its
            // bottom, so the two overlap.
            EXPECT_GT(t.y, padlock.y);
            EXPECT_LT(t.y, padlock.y + padlock.height) << "the tag does not touch its padlock";
            for (int s = 0; s < it->second; ++s) {
                const rt::Rect star = m.childAt(at + 2 + s)->getBounds(&m);
                EXPECT_TRUE(t.contains({star.x, star.y}) && t.contains({star.x + star.width, star.y + star.height}))
                    << "star " << s << " off its tag";
            }
        }
        // The next case needs a fresh map, since the fame is set before the map is built.
        map->remove();
        map.reset();
    }
}

// Fame 0.5 is under the park's one star, so its tap must bring no notice. The network place has no
// lock and answers the guest with one.
TEST_F(MapScreenTest, LockedPlaceIgnoresTapsAndAnOpenOneAnswers) {
    PlayerData::instance().setFame(0.5);
    buildMap();
    tapPlace(PARK);
    EXPECT_FALSE(popUpOpen());

    // Preset to a value the network place would not set, so that an area changed by the refused
    // tap would show.
    BackgroundReference::currentArea = BackgroundReference::ARENA;
    tapPlace(NETWORK);
    ASSERT_TRUE(popUpOpen());
    EXPECT_EQ(popUpText(), Localization::getTranslation(MapScreen::TEXT.mustlog));
    EXPECT_EQ(BackgroundReference::currentArea, BackgroundReference::ARENA) << "a refused place keeps the area";
    // The map takes no input while the notice is up.
    EXPECT_FALSE(map->inputEnabled());
}

// The area starts as the arena, so reading the diner afterwards proves that the tap set it. Input
// is off because the map is already on its way out.
TEST_F(MapScreenTest, AVenueSetsItsAreaAndLeavesForItsSongList) {
    BackgroundReference::currentArea = BackgroundReference::ARENA;
    buildMap();
    tapPlace(DINER);
    EXPECT_FALSE(popUpOpen()) << "the diner has its screen";
    EXPECT_EQ(BackgroundReference::currentArea, BackgroundReference::DINER);
    EXPECT_FALSE(map->inputEnabled());
}

// Runs the same tap twice, first as a guest and then logged in, with a new map for each.
TEST_F(MapScreenTest, NetworkNeedsALogin) {
    buildMap();
    tapPlace(NETWORK);
    ASSERT_TRUE(popUpOpen());
    EXPECT_EQ(popUpText(), Localization::getTranslation(MapScreen::TEXT.mustlog));
    map->remove();
    map.reset();
    // The notice belongs to a shared handler and not to the map, so it must go too, or popUpOpen
    // would still find it in the second half.
    zandrel::PopUpHandler::removeIfBuilt();

    // A logged-in player goes to the song network.
    ServerInterface::instance().setLoggedIn(true);
    // Built after the login, so that the second map belongs to a logged-in player from the start.
    buildMap();
    tapPlace(NETWORK);
    EXPECT_FALSE(popUpOpen());
    EXPECT_TRUE(dynamic_cast<zandrel::NetworkSelectionScreen*>(zandrel::TransitionScreen::instance().currentScreen().get()));
    EXPECT_EQ(BackgroundReference::currentArea, BackgroundReference::NETWORK);
}

// The arena carries five stars, so a fame below 5 would leave it locked and the tap without
// effect.
TEST_F(MapScreenTest, TheArenaEarnsItsAchievementOnce) {
    PlayerData::instance().setFame(5);
    buildMap();
    // Checked before the tap, so that the tap itself must be what earns the achievement.
    ASSERT_FALSE(PlayerData::instance().isAchievementObtained(zandrel::AchievementReference::WMIT));
    tapPlace(ARENA);
    EXPECT_TRUE(PlayerData::instance().isAchievementObtained(zandrel::AchievementReference::WMIT));
    EXPECT_EQ(BackgroundReference::currentArea, BackgroundReference::ARENA);
}

struct DragCase {
    const char* name;
    double distance;  // pixels the pointer moves between press and release
    bool opens;
};

// A press and release on a place counts as a tap while the pointer has moved little. Beyond that
// the same gesture pans the map and the place stays shut.
TEST_F(MapScreenTest, ATapOpensAPlaceAndADragPansInstead) {
    const std::vector<DragCase> cases = {
        {"no move", 0, true},
        {"a wobble", 4, true},
        {"a drag", 80, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        buildMap();
        // A guest's tap on the network place answers with a notice.
        centreOn(NETWORK);
        // Taken after centreOn, which moves the map and with it the point where the place can be
        // touched.
        const rt::Point start = placePoint(NETWORK);
        const double mapX = map->mapContainer()->x;
        // Leftwards: the place lies near the map's left edge.
        input().pointerDown(start.x, start.y);
        frames(1);
        // The move is split over eight frames, as a real pointer's would be: 80 pixels go in steps
        // of 10, the wobble of 4 in steps of 0.5.
        for (int i = 1; i <= 8; ++i) {
            input().pointerMove(start.x - c.distance * i / 8, start.y);
            frames(1);
        }
        frames(10);  // the follower catches up with the pointer
        // Released where the last step ended (i = 8), so the release adds no movement of its own.
        input().pointerUp(start.x - c.distance, start.y);
        frames(40);
        EXPECT_EQ(popUpOpen(), c.opens);
        if (!c.opens) {
            // Dragging left lowers the map's x, hence start minus end. For the 80 pixel drag it
            // must have gone at least 79; there is no upper bound because of the coasting.
            EXPECT_GE(mapX - map->mapContainer()->x, c.distance - 1);  // and coasts on
        }
        map->remove();
        map.reset();
        // The opening cases leave a notice and its overlay level behind. Both must be gone, or the
        // next case would find a pop-up it did not cause.
        zandrel::PopUpHandler::removeIfBuilt();
        while (zandrel::Overlay::openLevels() > 0) zandrel::Overlay::hide();
        frames(40);
    }
}

// The screen rectangle lies inside the map's drawn bounds.
void expectCovers(const rt::DisplayObject& m, const rt::Rect& content, double w, double h) {
    // A content edge lands on the screen at m.x + edge * s. With x 480, scale 1 and content from
    // -1000 to 1000 the map spans -520 to 1480, which covers 0 to 960. One factor serves both axes
    // because the scales must be equal. The 1e-9 forgives rounding where an edge sits exactly on
    // the screen's.
    const double s = m.scaleX;
    EXPECT_DOUBLE_EQ(m.scaleX, m.scaleY);
    EXPECT_LE(m.x + content.x * s, 1e-9);
    EXPECT_LE(m.y + content.y * s, 1e-9);
    EXPECT_GE(m.x + (content.x + content.width) * s, w - 1e-9);
    EXPECT_GE(m.y + (content.y + content.height) * s, h - 1e-9);
}

// A map's bounds in its own coordinates, the scale and position it is given, and what the clamping
// must turn them into.
struct ClampCase {
    const char* name;
    rt::Rect content;
    double scale, x, y;
    double expectScale, expectX, expectY;
};

TEST_F(MapScreenTest, TheViewAlwaysCoversTheScreenAndZoomsInNoFurtherThanScaleOne) {
    const double w = 960, h = 640;
    const rt::Rect map{-1000, -600, 2000, 1200};
    // The least scale is the larger of 640 / height and 960 / width. For the 2000 x 1200 map at
    // scale 1, x may run from 960 - 1000 = -40 to 1000 and y from 640 - 600 = 40 to 600, so 1200
    // becomes 1000 and -100 becomes -40. In the last case the height asks for 0.8 and the width
    // for 0.96, and the larger one holds.
    const std::vector<ClampCase> cases = {
        {"inside, left alone", map, 1, 480, 320, 1, 480, 320},
        {"zoomed in past 1", map, 1.5, 480, 320, 1, 480, 320},
        {"too short: fits the height", map, 0.3, 480, 320, 640.0 / 1200, 480, 320},
        {"too narrow: fits the width", {-500, -1000, 1000, 2000}, 0.8, 480, 1000, 0.96, 480, 960},
        {"left edge pulled in", map, 1, 1200, 320, 1, 1000, 320},
        {"right edge pulled in", map, 1, -100, 320, 1, -40, 320},
        {"top edge pulled in", map, 1, 480, 700, 1, 480, 600},
        {"bottom edge pulled in", map, 1, 480, -100, 1, 480, 40},
        {"too short and then too narrow: both fit at once", {-500, -400, 1000, 800}, 0.5, 480, 320, 0.96, 480, 320},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A bare container is enough: validateMapDisplay gets the bounds and the screen size as
        // arguments, so no built map is needed.
        rt::Container m;
        m.scaleX = m.scaleY = c.scale;
        m.x = c.x;
        m.y = c.y;
        MapScreen::validateMapDisplay(m, c.content, w, h);
        EXPECT_NEAR(m.scaleX, c.expectScale, 1e-9);
        EXPECT_NEAR(m.x, c.expectX, 1e-9);
        EXPECT_NEAR(m.y, c.expectY, 1e-9);
        expectCovers(m, c.content, w, h);
    }
}

// Covering 960 x 640 with 500 x 400 takes 1.92 for the width and 1.6 for the height. The larger is
// used although it is above 1, as a smaller one would leave part of the screen bare.
TEST_F(MapScreenTest, CoveringTheScreenWinsOverTheScaleLimit) {
    // A map smaller than the screen both ways, and less wide for its height than the screen.
    const rt::Rect small{-250, -200, 500, 400};
    rt::Container m;
    MapScreen::validateMapDisplay(m, small, 960, 640);
    EXPECT_DOUBLE_EQ(m.scaleX, 1.92);
    expectCovers(m, small, 960, 640);
}

TEST_F(MapScreenTest, PinchAndDragKeepTheMapOnTheScreen) {
    buildMap();
    const auto& m = map->mapContainer();
    // Measured in the map's own space, so these bounds stay valid while the scale and position
    // change below.
    const rt::Rect content = m->getBounds(m.get());
    EXPECT_DOUBLE_EQ(m->scaleX, 1);
    input().zoom(W() / 2, H() / 2, 2);
    EXPECT_DOUBLE_EQ(m->scaleX, 1);  // no further in than the art's size
    // Ten halvings ask for about a thousandth of the size, so the scale that remains is set by the
    // lower limit and not by the gesture.
    for (int i = 0; i < 10; ++i) input().zoom(W() / 2, H() / 2, 0.5);
    EXPECT_GE(m->scaleX, std::max(H() / content.height, W() / content.width) - 1e-9);
    expectCovers(*m, content, W(), H());

    // A long fling to the bottom right stops at the map's top-left corner.
    input().zoom(W() / 2, H() / 2, 1.3);
    // Kept to show that the drag changes the position and leaves the scale as it was. Zooming in a
    // little beforehand gives the map room to move.
    const double s = m->scaleX;
    input().pointerDown(100, 100);
    frames(1);
    for (int i = 1; i <= 20; ++i) {
        // Ends at 4100, 3100, the point of the release below, after a pull of 4000 by 3000 pixels
        // that takes the map to its limit on both axes.
        input().pointerMove(100 + 200 * i, 100 + 150 * i);
        frames(1);
    }
    input().pointerUp(4100, 3100);
    // Gives the coasting after the release time to end, so the checks see a map at rest.
    frames(120);
    EXPECT_DOUBLE_EQ(m->scaleX, s);
    EXPECT_NEAR(m->x + content.x * s, 0, 1e-9);
    EXPECT_NEAR(m->y + content.y * s, 0, 1e-9);
    expectCovers(*m, content, W(), H());
}

TEST_F(MapScreenTest, TheMapOpensOnHeadquarters) {
    buildMap();
    // The place's own origin turned into screen coordinates, so the map's position and scale are
    // both counted in.
    const rt::Point hq = map->places()[HQ]->localToGlobal({0, 0});
    // Centred unless an edge of the map stops it.
    EXPECT_NEAR(hq.x, W() / 2, 1);
    EXPECT_NEAR(hq.y, H() / 2, 1);
}

// The login and the number of assignments done, and whether a map built from them must have a
// board.
struct BoardCase {
    const char* name;
    bool loggedIn;
    int assignmentCount;
    bool board;
};

// The board needs a login and fewer than three assignments done: two done still shows it, with its
// three tabs, and three done does not.
TEST_F(MapScreenTest, TheAssignmentBoardShowsOnlyForLoggedInPlayersWithAssignmentsLeft) {
    const std::vector<BoardCase> cases = {
        {"guest or offline", false, 0, false},
        {"logged in", true, 0, true},
        {"logged in, two done", true, 2, true},
        {"logged in, three done", true, 3, false},
    };
    AssignmentManager& manager = AssignmentManager::instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServerInterface::instance().setLoggedIn(c.loggedIn);
        manager.assignmentCount = c.assignmentCount;
        buildMap();
        ASSERT_EQ(map->assignmentBoard() != nullptr, c.board);
        if (c.board) {
            const auto& tabs = map->assignmentBoard()->tabs();
            ASSERT_EQ(tabs.size(), 3u);
            // A description is a translation key, so the tab is compared with its translation and
            // not with the key itself.
            for (int d = 0; d < 3; ++d)
                EXPECT_EQ(tabs[static_cast<size_t>(d)]->body()->text(),
                          Localization::getTranslation(manager.getCurrentAssignmentByDifficulty(d)->description));
            // Easy on the left, difficult on the right, hanging from the bar.
            EXPECT_LT(tabs[0]->x, tabs[1]->x);
            EXPECT_LT(tabs[1]->x, tabs[2]->x);
        }
        map->remove();
        map.reset();
    }
    // The manager is shared, so the count of the last case would otherwise carry over into later
    // tests.
    manager.assignmentCount = 0;
}

// The board's three tasks read in one type size in every language: the
// smallest that one of them needed to fit its tab.
TEST_F(MapScreenTest, TheBoardsTasksShareOneTypeSizeInEveryLanguage) {
    ServerInterface::instance().setLoggedIn(true);
    AssignmentManager::instance().assignmentCount = 0;
    // Without one shrunk text the equal sizes below would prove nothing, since tasks that fit at
    // full size match without any sharing.
    bool someShrunk = false;
    for (const std::string& language : Localization::languages()) {
        Localization::setLanguage(language);
        SCOPED_TRACE(language);
        buildMap();
        ASSERT_TRUE(map->assignmentBoard());
        const auto& tabs = map->assignmentBoard()->tabs();
        ASSERT_EQ(tabs.size(), 3u);
        for (const auto& tab : tabs) {
            // The first tab is the measure for the other two, and 0.01 leaves room for rounding.
            EXPECT_NEAR(tab->bodyShownSize(), tabs.front()->bodyShownSize(), 0.01) << tab->body()->text();
            const rt::Rect body = tab->body()->getBounds(tab.get()), back = tab->background()->getBounds(tab.get());
            EXPECT_LE(body.y + body.height, back.y + back.height + 0.5) << "still inside its tab";
        }
        // BODY_SIZE is a fraction of the tab's height, so the product is the full type size. A
        // language counts as shrunk when its size is more than 0.01 below that.
        someShrunk |= tabs.front()->bodyShownSize() < zandrel::AssignmentTab::BODY_SIZE * tabs.front()->background()->getBounds(tabs.front().get()).height - 0.01;
        map->remove();
        map.reset();
    }
    EXPECT_TRUE(someShrunk) << "a language where one task needs smaller type, so the test sees the sharing";
    Localization::setLanguage(Localization::EN);
}

// Every task in every language lies inside its tab.
TEST_F(MapScreenTest, EveryAssignmentFitsItsTabInEveryLanguage) {
    using M = AssignmentManager;
    std::vector<std::string> tasks;
    // Ids may have gaps, so 0 to 99 are tried and those without a row are skipped.
    for (int id = 0; id < 100; ++id)
        if (const auto* row = M::instance().getAssignmentDataById(id)) tasks.push_back(row->description);
    // Guards against a pass on an empty or nearly empty list, where the loops below would have
    // little to check.
    ASSERT_GE(tasks.size(), 21u);
    forEveryTab([&](zandrel::AssignmentTab& tab, const zandrel::BitmapSequenceItemPtr&) {
        const rt::Rect back = tab.background()->getBounds(&tab);
        for (const std::string& task : tasks) {
            // One tab takes the tasks in turn, so each must be fitted whatever the text before it
            // was. The trace follows the update so that it names the text on show.
            tab.updateText(task);
            const rt::Rect body = tab.body()->getBounds(&tab);
            SCOPED_TRACE(tab.body()->text());
            EXPECT_LE(body.y + body.height, back.y + back.height);
            EXPECT_LE(body.x + body.width, back.x + back.width);
        }
    });
}

// Checks the margin twice: by the bounds of the title and the tab, and by the pixels of the art,
// as a drawn outline would eat into a margin that the bounds alone call wide enough.
TEST_F(MapScreenTest, AboveAndLeftOfEveryTitleTheTabsFaceShowsTheWholeMargin) {
    forEveryTab([](zandrel::AssignmentTab& tab, const zandrel::BitmapSequenceItemPtr& back) {
        const rt::Rect face = tab.background()->getBounds(&tab), title = tab.title()->getBounds(&tab);
        SCOPED_TRACE(tab.title()->text());
        EXPECT_GE(title.y - face.y, zandrel::AssignmentTab::MARGIN * face.height - 0.5);
        // Every pixel between the tab's top and the title, over the title's width, has the
        // face's colour (the top row may be partly covered): no outline takes the room above the marks.
        const uint32_t faceColour =
            back->bitmapData->getPixel32(back->bitmapData->width() / 2, back->bitmapData->height() / 2);
        // Subtracting the face's origin turns tab coordinates into pixels of the picture, which
        // was made at this very scale. A failed ASSERT leaves the lambda, so one tab reports its
        // first bad pixel instead of thousands.
        for (int y = 0; y < static_cast<int>(title.y - face.y); ++y)
            for (int x = static_cast<int>(title.x - face.x); x < static_cast<int>(title.x - face.x + title.width); ++x)
                ASSERT_LE(colourDistance(back->bitmapData->getPixel32(x, y), faceColour), 8) << "at " << x << ", " << y;
        // The same left of the title, down its height: the face reaches the picture's
        // edge, so no outline or clear strip stands where the margin is.
        EXPECT_GE(title.x - face.x, zandrel::AssignmentTab::MARGIN * face.height - 0.5);
        for (int y = static_cast<int>(title.y - face.y); y < static_cast<int>(title.y - face.y + title.height); ++y)
            for (int x = 0; x < static_cast<int>(title.x - face.x); ++x)
                ASSERT_LE(colourDistance(back->bitmapData->getPixel32(x, y), faceColour), 8)
                    << "left of the title at " << x << ", " << y;
    });
}

TEST_F(MapScreenTest, TheDayBannerPlaysOnlyWhenAskedAndEndsWithTheMap) {
    buildMap(true);
    ASSERT_TRUE(map->root()->childByName("bannerDay"));
    // Waiting to slide in, each line lies wholly outside the screen, its plate too;
    // slid in, wholly on it.
    const auto lineBounds = [&](const char* name) { return map->root()->childByName(name)->getBounds(nullptr); };
    for (const char* name : {"bannerTour", "bannerDay"}) {
        const rt::Rect b = lineBounds(name);
        SCOPED_TRACE(name);
        EXPECT_TRUE(b.x + b.width <= 0 || b.x >= W()) << b.x << " to " << b.x + b.width;
    }
    // The two runs sample the banner at 1.6 s, when both lines stand on the screen, and at 3.9 s,
    // when both have been removed.
    run(1.6);
    for (const char* name : {"bannerTour", "bannerDay"}) {
        const rt::Rect b = lineBounds(name);
        SCOPED_TRACE(name);
        EXPECT_GE(b.x, 0);
        EXPECT_LE(b.x + b.width, W());
        EXPECT_NEAR(b.x + b.width / 2, W() / 2, 3);  // the shadow sits to one side
    }
    EXPECT_NE(std::string(), Localization::getTranslation(MapScreen::TEXT.day));
    run(2.3);
    EXPECT_FALSE(map->root()->childByName("bannerDay"));
    EXPECT_FALSE(map->root()->childByName("bannerTour"));
    map->remove();
    map.reset();

    // The same build without the argument: the banner must be asked for.
    buildMap();
    EXPECT_FALSE(map->root()->childByName("bannerDay"));
    map->remove();
    map.reset();

    // Leaving while it plays: nothing of it runs afterwards.
    buildMap(true);
    // At 1.2 s the banner is still there, and the 4 s that follow the removal reach past its
    // normal end. A step of it left running would then work on a map that no longer exists.
    run(1.2);
    map->remove();
    map.reset();
    run(4);
}

// Starts from a profile that has not seen the tutorial. While it is open, neither the map nor the
// button that opens it takes a tap.
TEST_F(MapScreenTest, TheFirstVisitOpensTheTutorialOnceAndTheMapWaitsForIt) {
    PlayerData::instance().init("lou");
    buildMap();
    ASSERT_TRUE(map->tutorial()->isOpen());
    EXPECT_FALSE(map->inputEnabled());
    EXPECT_FALSE(map->tutorial()->tutorialButton()->isActive());
    map->remove();
    map.reset();
    while (zandrel::Overlay::openLevels() > 0) zandrel::Overlay::hide();
    frames(40);

    // The profile is kept between the two maps, so the first visit is already used up, although
    // the tutorial was only swept away with the overlays.
    buildMap();
    EXPECT_FALSE(map->tutorial()->isOpen());
    EXPECT_TRUE(map->inputEnabled());
    EXPECT_TRUE(map->tutorial()->tutorialButton()->isActive());
}

TEST_F(MapScreenTest, TheMusicSwitchHoldsAcrossMaps) {
    // The mute state is static and outlives a map, so the test first makes sure that it starts
    // with the music on.
    ASSERT_FALSE(zandrel::SoundUtil::muteBGM());
    buildMap();
    const rt::Rect b = map->muteToggle()->getBounds(nullptr);
    tap(b.x + b.width / 2, b.y + b.height / 2);
    EXPECT_TRUE(zandrel::SoundUtil::muteBGM());
    EXPECT_TRUE(map->muteToggle()->showsOff());
    map->remove();
    map.reset();

    buildMap();
    // The new map's switch must show off before it is tapped, so it has to take its look from the
    // shared state.
    EXPECT_TRUE(map->muteToggle()->showsOff());
    // Uses the point measured on the first map, as the switch stands in the same place on the
    // second. The tap also leaves the music on again for later tests.
    tap(b.x + b.width / 2, b.y + b.height / 2);
    EXPECT_FALSE(zandrel::SoundUtil::muteBGM());
    EXPECT_FALSE(map->muteToggle()->showsOff());
}

}  // namespace

// The status bar's cash reads as a label and an amount apart in every
// language; a full-width colon brings its own space.
TEST_F(MapScreenTest, TheCashLineSeparatesTheLabelFromTheAmount) {
    // One character, but three bytes in UTF-8, so the label is tested for it as a string and not
    // by its last char.
    const std::string wideColon = "\uFF1A";
    for (const char* language : {Localization::EN, Localization::CN, Localization::ID, Localization::KH,
                                 Localization::KR, Localization::MY, Localization::TH, Localization::VN}) {
        SCOPED_TRACE(language);
        Localization::setLanguage(language);
        const std::string label = Localization::getTranslation(zandrel::SharedText::MONEY);
        const std::string line = MapScreen::cashLine(500);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. It must hold before the label's length is cut off below.
        ASSERT_EQ(line.rfind(label, 0), 0u) << line;
        const std::string rest = line.substr(label.size());
        // A label that ends in the wide colon must be followed by "$500" at once, any other by a
        // space and then "$500".
        EXPECT_EQ(rest, (label.ends_with(wideColon) ? "$" : " $") + Localization::numberFormat(500)) << line;
    }
    Localization::setLanguage(Localization::EN);
    // Written out in full, unlike the loop, which builds its expectation from the same lookups as
    // the screen and would not notice a wrong label.
    EXPECT_EQ(MapScreen::cashLine(500), "Cash: $500");
}
