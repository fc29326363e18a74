#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ArtTestSupport.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/app/App.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/Shape.hpp"

using zandrel::BitmapSequenceConverter;
using zandrel::BitmapSequenceItemPtr;

namespace {

struct MemberCase {
    const char* clip;
    const char* instrumentClip;  // the store's pictures of the member's instrument type
};

const MemberCase MEMBERS[] = {
    {"GameKesh", "ItemDrums"},           {"GameQuessa", "ItemKeyboard"},     {"GameOrrik", "ItemBassGuitar"},
    {"GameTev", "ItemAcousticGuitar"},   {"GameIldra", "ItemElectricGuitar"}, {"GameYenna", "ItemTambourine"},
};

constexpr int MODELS = 10;

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A fingerprint of a picture: its size, origin and every pixel.
uint64_t fingerprint(const BitmapSequenceItemPtr& item) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(static_cast<uint64_t>(item->xOrigin));
    mix(static_cast<uint64_t>(item->yOrigin));
    const auto& b = *item->bitmapData;
    mix(static_cast<uint64_t>(b.width()));
    mix(static_cast<uint64_t>(b.height()));
    const uint32_t* p = b.pixels();
    for (size_t i = 0, n = static_cast<size_t>(b.width()) * static_cast<size_t>(b.height()); i < n; ++i) mix(p[i]);
    return h;
}

class BandMember : public ::testing::TestWithParam<MemberCase> {};

// The stage finds the instrument by name in the member it made, chooses the
// equipped model, and rasterises every frame: the child must be there, with
// one frame per model, in each frame of the loop.
TEST_P(BandMember, LoopsAtLeast24FramesWithTheTenModelInstrumentInEveryFrame) {
    const auto& c = GetParam();
    auto member = rt::ArtLibrary::load(c.clip);
    ASSERT_GE(member->totalFrames(), 24);
    for (int f = 1; f <= member->totalFrames(); ++f) {
        SCOPED_TRACE(f);
        member->gotoAndStop(f);
        auto instrument = member->namedClip("instrument");
        ASSERT_TRUE(instrument);
        EXPECT_EQ(instrument->totalFrames(), MODELS);
        EXPECT_TRUE(endsWith(instrument->artFile(), std::string(c.instrumentClip) + ".svg")) << instrument->artFile();
        auto placement = member->childPlacement("instrument");
        ASSERT_TRUE(placement);
        EXPECT_FALSE(placement->bounds.isEmpty());
    }
}

// Choosing a model shows it in every frame, and each model changes every frame's picture.
TEST_P(BandMember, TheChosenModelShowsInEveryFrame) {
    const auto& c = GetParam();
    std::vector<std::set<uint64_t>> seen;  // per frame, the pictures of the models tried
    for (int model : {1, 4, 10}) {
        auto member = rt::ArtLibrary::load(c.clip);
        member->namedClip("instrument")->gotoAndStop(model);
        auto frames = BitmapSequenceConverter::convertMovieClipToBitmapSequence(*member, 0.25, 0.25);
        ASSERT_EQ(static_cast<int>(frames.size()), member->totalFrames());
        EXPECT_EQ(member->namedClip("instrument")->currentFrame(), model);
        seen.resize(frames.size());
        for (size_t f = 0; f < frames.size(); ++f) seen[f].insert(fingerprint(frames[f]));
    }
    for (size_t f = 0; f < seen.size(); ++f) EXPECT_EQ(seen[f].size(), 3u) << "frame " << f + 1;
}

// The loop moves: no two frames in a row are the same picture, and the last
// leads back into the first.
TEST_P(BandMember, EveryFrameMovesOn) {
    auto member = rt::ArtLibrary::load(GetParam().clip);
    auto frames = BitmapSequenceConverter::convertMovieClipToBitmapSequence(*member, 0.5, 0.5);
    ASSERT_FALSE(frames.empty());
    for (size_t f = 0; f < frames.size(); ++f)
        EXPECT_NE(fingerprint(frames[f]), fingerprint(frames[(f + 1) % frames.size()])) << "frame " << f + 1;
}

INSTANTIATE_TEST_SUITE_P(Band, BandMember, ::testing::ValuesIn(MEMBERS),
                         [](const ::testing::TestParamInfo<MemberCase>& p) { return std::string(p.param.clip); });

// The stores picture the models by frame: ten frames, none empty, no two alike.
TEST(InstrumentPictures, TenDistinctModelsPerType) {
    for (const auto& c : MEMBERS) {
        SCOPED_TRACE(c.instrumentClip);
        auto clip = rt::ArtLibrary::load(c.instrumentClip);
        auto frames = BitmapSequenceConverter::convertMovieClipToBitmapSequence(*clip, 0.5, 0.5);
        ASSERT_EQ(frames.size(), static_cast<size_t>(MODELS));  // an empty frame would be left out
        std::set<uint64_t> distinct;
        for (const auto& f : frames) distinct.insert(fingerprint(f));
        EXPECT_EQ(distinct.size(), static_cast<size_t>(MODELS));
    }
}

// Sheets to look at: every 4th frame of each member with its first model, the
// member with each of its ten models, and the ten pictures of each type alone.
class BandSheet : public ::testing::Test {
protected:
    static constexpr uint32_t GROUND = 0x5A6478;

    void SetUp() override {
        rt::AppOptions o;
        o.width = 1920;
        o.height = 1080;
        o.headless = true;
        o.clock = std::make_shared<rt::ManualClock>(1000);
        app = std::make_unique<rt::App>(o);
    }

    void clear() {
        app->stage().removeChildren();
        auto ground = std::make_shared<rt::Shape>();
        ground->beginFill(GROUND);
        ground->drawRect(0, 0, 1920, 1080);
        app->stage().addChild(ground);
        cells.clear();
    }

    void place(const BitmapSequenceItemPtr& item, double x, double y) {
        ASSERT_TRUE(item);
        auto b = std::make_shared<rt::Bitmap>(item->bitmapData, true);
        b->x = x - item->xOrigin;
        b->y = y - item->yOrigin;
        app->stage().addChild(b);
        cells.push_back({static_cast<int>(x), static_cast<int>(y)});
    }

    // Every picture placed shows on the sheet (something other than the ground at its origin's row).
    void shoot(const std::string& file) {
        std::filesystem::create_directories(ART_SCREENSHOTS);
        ASSERT_TRUE(app->screenshot(std::string(ART_SCREENSHOTS) + "/" + file));
        auto shot = app->grabFrame();
        ASSERT_TRUE(shot);
        for (const auto& [x, y] : cells) {
            int drawn = 0;
            for (int dy = -40; dy <= 40; dy += 4)
                for (int dx = -40; dx <= 40; dx += 4)
                    if (rgbOf(shot->getPixel32(x + dx, y + dy)) != GROUND) ++drawn;
            EXPECT_GT(drawn, 20) << file << " at " << x << ", " << y;
        }
    }

    std::unique_ptr<rt::App> app;
    std::vector<std::pair<int, int>> cells;
};

TEST_F(BandSheet, MembersAndTheirModels) {
    for (const auto& c : MEMBERS) {
        SCOPED_TRACE(c.clip);
        clear();
        auto member = rt::ArtLibrary::load(c.clip);
        auto frames = BitmapSequenceConverter::convertMovieClipToBitmapSequence(*member, 1, 1);
        for (size_t f = 0; f < frames.size(); f += 4) place(frames[f], 160 + 320.0 * static_cast<double>(f / 4), 250);
        for (int model = 1; model <= MODELS; ++model) {
            auto m = rt::ArtLibrary::load(c.clip);
            m->namedClip("instrument")->gotoAndStop(model);
            place(BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*m, 0.55, 0.55), 96 + 192.0 * (model - 1), 540);
        }
        auto pictures = BitmapSequenceConverter::convertMovieClipToBitmapSequence(*rt::ArtLibrary::load(c.instrumentClip), 0.6, 0.6);
        for (size_t k = 0; k < pictures.size(); ++k) place(pictures[k], 96 + 192.0 * static_cast<double>(k), 900);
        shoot(std::string("band_") + c.clip + ".png");
    }
}

}  // namespace
