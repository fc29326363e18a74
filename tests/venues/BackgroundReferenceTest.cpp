/*
 * Checks the venue tables and the building of a venue's stage. All lookups and the stage builder
 * read one static value, the current area, so tests set it first and the fixtures put it back
 * afterwards. Building has two stages: the background is added at once, while the band members are
 * queued as scheduler jobs that run one a frame. The stage tests therefore step frames and look at
 * the layer and the member list as they fill, down to single pixels of the fixture art.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "../runtime/AppFixture.hpp"
#include "../score/GigProfile.hpp"
#include "instruments/InstrumentReference.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/Scheduler.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/display/Bitmap.hpp"
#include "screens/game/BackgroundReference.hpp"

using zandrel::BackgroundReference;
using zandrel::InstrumentReference;

namespace {

// Gives the empty value its full type, so rows can name an absent text without a cast.
std::optional<std::string> none() { return std::nullopt; }

struct Row {
    int area;
    std::optional<std::string> analyticsName;
    double baseFame;
    int cost;
    std::vector<int> songs;
    std::optional<std::string> selectionBack;
    // Found by gtest through argument lookup; a failing case is then reported by its area and not
    // as raw bytes.
    friend void PrintTo(const Row& r, std::ostream* os) { *os << "area " << r.area; }
};

class AreaTable : public ::testing::TestWithParam<Row> {
protected:
    // The area is static and would otherwise carry over into the next test, including the one that
    // checks its first value.
    void TearDown() override { BackgroundReference::currentArea = BackgroundReference::DINER; }
};

TEST_P(AreaTable, LookupsAnswerForTheCurrentArea) {
    const Row& r = GetParam();
    // None of the lookups takes an area as argument, so this assignment selects the row for all
    // five of them.
    BackgroundReference::currentArea = r.area;
    EXPECT_EQ(BackgroundReference::getAreaName(), r.analyticsName);
    EXPECT_DOUBLE_EQ(BackgroundReference::getBaseFame(), r.baseFame);
    EXPECT_EQ(BackgroundReference::getCost(), r.cost);
    EXPECT_EQ(BackgroundReference::getTallimoSongs(), r.songs);
    EXPECT_EQ(BackgroundReference::SelectionBackClass(), r.selectionBack);
}

// Areas 0 to 7 have a name, a fame value and songs. Areas 8 and 9 have only a background, with
// zeros and an empty song list for the rest. The last rows try values just outside the range on
// both sides and one far beyond it.
INSTANTIATE_TEST_SUITE_P(
    Rows, AreaTable,
    ::testing::Values(Row{0, "diner", 0.1, 0, {-1}, "SongSelectBackDiner"},
                      Row{1, "cafe", 0.15, 100, {-2}, "SongSelectBackCafe"},
                      Row{2, "bistro", 0.21, 200, {-1, -3}, "SongSelectBackBistro"},
                      Row{3, "park", 0.28, 400, {-2, -4}, "SongSelectBackPark"},
                      Row{4, "mall", 0.36, 800, {-1, -2, -5}, "SongSelectBackMall"},
                      Row{5, "theatre", 0.45, 1200, {-3, -4, -6}, "SongSelectBackTheatre"},
                      Row{6, "coliseum", 0.6, 1600, {-7, -8, -9, -10}, "SongSelectBackColiseum"},
                      Row{7, "arena", 0.8, 2000, {-1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11}, "SongSelectBackArena"},
                      Row{8, none(), 0, 0, {}, "NetworkBackground"}, Row{9, none(), 0, 0, {}, "SongListBackground"},
                      // Any other value: like the studio, without a song-list background.
                      Row{10, none(), 0, 0, {}, none()}, Row{-1, none(), 0, 0, {}, none()},
                      Row{1000, none(), 0, 0, {}, none()}));

TEST(BackgroundReference, TheAreaConstantsAndTheFirstArea) {
    EXPECT_EQ(BackgroundReference::currentArea, BackgroundReference::DINER);
    // The numbers themselves are part of the contract: the table above uses them as literals, and
    // the stage tests loop from the first area up to the network one.
    const int ids[] = {BackgroundReference::DINER,    BackgroundReference::CAFE,     BackgroundReference::BISTRO,
                       BackgroundReference::PARK,     BackgroundReference::MALL,     BackgroundReference::THEATRE,
                       BackgroundReference::COLISEUM, BackgroundReference::ARENA,    BackgroundReference::NETWORK,
                       BackgroundReference::MIXER};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ids[i], i);
}

// A 1280 x 720 screen (bgScaleFactor 4/3, scaleFactor 1.125) with the
// fixture stage art and a new profile.
class Stage : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        auto& g = zandrel::GlobalUtil::instance();
        g.setFullScreenSize(1280, 720);
        // The factors are worked out from the screen size, so the size has to be set first.
        g.setScaleFactor();
        rt::ArtLibrary::setSearchFolder(VENUE_FIXTURES);
        layer = std::make_shared<rt::Container>();
        members = std::make_shared<BackgroundReference::MemberList>();
    }
    void TearDown() override {
        // The scheduler is a single shared object; resetting it keeps jobs of a failed test from
        // running in the next.
        zandrel::Scheduler::instance().reset();
        BackgroundReference::currentArea = BackgroundReference::DINER;
        rt::ArtLibrary::setSearchFolder("");
        AppFixture::TearDown();
    }
    // Builds the current area's stage and runs the job queue to its end.
    int build() {
        BackgroundReference::initBackground(layer, members);
        bool done = false;
        zandrel::Scheduler::instance().startProcess([&] { done = true; });
        int frames = 0;
        // The limit of 100 frames turns a queue that never finishes into a failed check instead of
        // an endless loop. A full stage needs about seven frames: six members and one more for the
        // completion.
        while (!done && frames < 100) {
            stepFrames(1);
            ++frames;
        }
        return frames;
    }
    GigProfile profile;
    std::shared_ptr<rt::Container> layer;
    std::shared_ptr<BackgroundReference::MemberList> members;
};

TEST_F(Stage, EveryStageHasItsBackgroundThenSixMembersOneAFrameDrummerAtTheBack) {
    const auto& g = zandrel::GlobalUtil::instance();
    for (int area = BackgroundReference::DINER; area <= BackgroundReference::NETWORK; ++area) {
        SCOPED_TRACE(area);
        // Layer and list are reused for every area, so both are emptied before the next stage is
        // built.
        layer->removeChildren();
        members->clear();
        BackgroundReference::currentArea = area;
        BackgroundReference::initBackground(layer, members);
        // The background at once, covering the screen from its centre.
        ASSERT_EQ(layer->numChildren(), 1);
        auto back = std::dynamic_pointer_cast<rt::Bitmap>(layer->childAt(0));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->bitmapData()->width(), 1280);
        EXPECT_EQ(back->bitmapData()->height(), 852);  // 853.3 with both edges snapped down
        // The picture is higher than the screen: 852 against 720, so about 66 pixels hang over at
        // the top and at the bottom when it is centred.
        EXPECT_NEAR(back->x + back->bitmapData()->width() / 2.0, 640, 1);
        EXPECT_NEAR(back->y + back->bitmapData()->height() / 2.0, 360, 1);
        // Then one member a frame.
        zandrel::Scheduler::instance().startProcess(nullptr);
        for (int k = 1; k <= 6; ++k) {
            stepFrames(1);
            ASSERT_EQ(static_cast<int>(members->size()), k);
            EXPECT_EQ(layer->numChildren(), 1 + k);
            // The background is child 0, which makes member k - 1 child k. Later children are
            // drawn in front, so the first member, the drummer, stands at the back.
            EXPECT_EQ(layer->childAt(k), (*members)[static_cast<size_t>(k - 1)]);  // each in front of the last
        }
        // The sixth frame adds the last member; one more frame is needed for the scheduler to find
        // the queue empty and stop.
        stepFrames(1);
        EXPECT_FALSE(zandrel::Scheduler::instance().isRunning());
        for (size_t i = 0; i < members->size(); ++i) {
            const auto& m = *(*members)[i];
            SCOPED_TRACE(i);
            // Above the centre, spread across it, within the design ranges.
            double dx = (m.x - g.fullScreenWidth / 2.0) / g.bgScaleFactor;
            double dy = (m.y - g.fullScreenHeight / 2.0) / g.bgScaleFactor;
            EXPECT_GE(dx, -259.0001);
            EXPECT_LE(dx, 290.0001);
            EXPECT_GE(dy, -183.0001);
            EXPECT_LE(dy, -44.9999);
            EXPECT_EQ(m.frameTime(), 33);
        }
    }
}

TEST_F(Stage, MemberScalesFollowTheArea) {
    // The fixture members are 40 units wide in their first frame: the width tells the scale.
    struct Case {
        int area;
        std::vector<double> scales;
    };
    // One scale per member in the order they are added. In the park they grow in pairs from back
    // to front; the other stages use one size for all.
    const Case cases[] = {
        {BackgroundReference::DINER, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5}},
        {BackgroundReference::PARK, {0.25, 0.25, 0.275, 0.275, 0.3, 0.3}},
        {BackgroundReference::ARENA, {0.45, 0.45, 0.45, 0.45, 0.45, 0.45}},
        {BackgroundReference::NETWORK, {0.4, 0.4, 0.4, 0.4, 0.4, 0.4}},
    };
    double bg = zandrel::GlobalUtil::instance().bgScaleFactor;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        layer->removeChildren();
        members->clear();
        BackgroundReference::currentArea = c.area;
        build();
        ASSERT_EQ(members->size(), 6u);
        for (size_t i = 0; i < 6; ++i) {
            auto bitmap = std::dynamic_pointer_cast<rt::Bitmap>((*members)[i]->childAt(0));
            ASSERT_TRUE(bitmap);
            // At a background factor of 4/3, scale 0.5 gives 40 * 4/3 * 0.5 = 26.67 pixels and
            // 0.45 gives 24. The margin of 2 covers edges snapped to whole pixels.
            EXPECT_NEAR(bitmap->bitmapData()->width(), 40 * bg * c.scales[i], 2) << i;
        }
    }
}

TEST_F(Stage, TheStudioAndUnknownAreasAddNothingAndQueueNoJob) {
    // The braces turn the constant into a plain int, since all elements of the list must have one
    // type.
    for (int area : {int{BackgroundReference::MIXER}, 10, -3}) {
        BackgroundReference::currentArea = area;
        BackgroundReference::initBackground(layer, members);
        EXPECT_EQ(layer->numChildren(), 0);
        bool done = false;
        zandrel::Scheduler::instance().startProcess([&] { done = true; });
        stepFrames(1);
        EXPECT_TRUE(done) << area;  // the queue was empty: it completes on the first frame
    }
}

TEST_F(Stage, JobsDoNothingOnceTheScreenDroppedItsLayer) {
    BackgroundReference::currentArea = BackgroundReference::CAFE;
    BackgroundReference::initBackground(layer, members);
    // A weak pointer observes the list without keeping it alive, so it can tell whether a job
    // still holds on to it.
    std::weak_ptr<BackgroundReference::MemberList> list = members;
    // Dropped after the jobs were queued and before the first one runs, as when a player leaves
    // the screen at once.
    layer.reset();
    members.reset();
    bool done = false;
    zandrel::Scheduler::instance().startProcess([&] { done = true; });
    // Eight frames are more than the six jobs and the completion need. The queue must still reach
    // its end, with no job failing on the missing layer.
    stepFrames(8);
    EXPECT_TRUE(done);
    EXPECT_TRUE(list.expired());
}

TEST_F(Stage, TheEquippedDrumModelReachesTheNextGigsDrummerInEveryFrame) {
    // The colour at the model's centre in each frame of a member: the fixture
    // moves the model 2 units right a frame from the clip's origin.
    auto frames = [&](size_t member) {
        auto& seq = *(*members)[member];
        std::vector<uint32_t> colours;
        for (int k = 0; k < seq.totalFrames(); ++k) {
            seq.gotoAndStop(k);
            auto bitmap = std::dynamic_pointer_cast<rt::Bitmap>(seq.childAt(0));
            // The bitmap is shifted left and up from the member's origin, so its negated position
            // is the pixel where the origin lies.
            int ox = static_cast<int>(-bitmap->x);
            int oy = static_cast<int>(-bitmap->y);
            double s = zandrel::GlobalUtil::instance().bgScaleFactor * 0.5;
            // Follows the model as it moves: the scale is 4/3 * 0.5 = 0.667, so in frame 2 the
            // sample lies int(2 * 2 * 0.667) = 2 pixels right of the origin.
            colours.push_back(bitmap->bitmapData()->getPixel32(ox + static_cast<int>(2.0 * k * s), oy));
        }
        return colours;
    };
    const int drums = InstrumentReference::DRUMS;
    struct Gig {
        int model;  // catalogue id equipped before the gig
        uint32_t colour;
    };
    // Models' frame numbers are their rank + 1; the fixture paints frame f in red 0x10 x f.
    for (Gig gig : {Gig{drums * 10 + 0, 0xFF100000u}, Gig{drums * 10 + 6, 0xFF700000u}, Gig{drums * 10 + 9, 0xFFA00000u},
                    Gig{drums * 10 + 2, 0xFF300000u}}) {
        SCOPED_TRACE(gig.model);
        // Equipping comes before the build, because the members' frames are drawn with the model
        // equipped at that time.
        GigProfile::equip(drums, gig.model);
        // A new layer and list for each gig, as a newly entered screen would have.
        layer = std::make_shared<rt::Container>();
        members = std::make_shared<BackgroundReference::MemberList>();
        BackgroundReference::currentArea = BackgroundReference::DINER;
        build();
        ASSERT_EQ(members->size(), 6u);
        std::vector<uint32_t> drummer = frames(0);
        ASSERT_EQ(drummer.size(), 3u);
        for (uint32_t c : drummer) EXPECT_EQ(c, gig.colour);
        // The keyboard player keeps the starting model, frame 1.
        for (uint32_t c : frames(1)) EXPECT_EQ(c, 0xFF100000u);
    }
}

TEST_F(Stage, AMemberWithoutAnInstrumentChildIsDrawnUnchanged) {
    BackgroundReference::currentArea = BackgroundReference::DINER;
    build();
    ASSERT_EQ(members->size(), 6u);
    auto& tambourine = *(*members)[5];
    EXPECT_EQ(tambourine.totalFrames(), 2);
    auto bitmap = std::dynamic_pointer_cast<rt::Bitmap>(tambourine.childAt(0));
    ASSERT_TRUE(bitmap);
    double s = zandrel::GlobalUtil::instance().bgScaleFactor * 0.5;
    // Samples the point 40 design units above the member's origin, which is 40 * 0.667 = 26.67
    // pixels up in the picture.
    EXPECT_EQ(bitmap->bitmapData()->getPixel32(static_cast<int>(-bitmap->x), static_cast<int>(-bitmap->y - 40 * s)),
              0xFF6BCB77u);
}

}  // namespace
