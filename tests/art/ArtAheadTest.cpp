/*
 * Checks that pictures made ahead on worker threads can stand in for those the screen's thread
 * makes itself. A test starts requests with ArtAhead and then either takes a picture by its cache
 * key or lets BitmapSequenceConverter ask for the same art. Both sides must agree on art, scale
 * and snapping, as these make up the key. The picture cache, the requests and the art search
 * folder are shared by all tests, so the fixture resets them around each one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "ArtTestSupport.hpp"
#include "quorvengine/utils/converter/ArtAhead.hpp"
#include "quorvengine/utils/converter/ArtPictureCache.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/start/StartScreen.hpp"

using zandrel::ArtAhead;
using zandrel::ArtPictureCache;
using zandrel::BitmapSequenceConverter;
using zandrel::ScreenLayout;
using zandrel::StartScreen;

namespace {

// Starts with an empty picture cache, as a picture kept from an earlier test could answer a
// request in place of the workers.
class ArtAheadTest : public ::testing::Test {
protected:
    void SetUp() override { ArtPictureCache::instance().clear(); }
    void TearDown() override {
        ArtAhead::drop();
        ArtPictureCache::instance().clear();
        rt::ArtLibrary::setSearchFolder("");
    }
    // One scale serves both directions. The key must be built as the converter builds its own, or
    // take() finds nothing.
    static std::string key(const ArtAhead::Request& r) {
        return BitmapSequenceConverter::cacheKey(r.art, "picture", r.scale, r.scale, r.snapDown);
    }
};

}  // namespace

// The title's pieces made on the workers are the pictures the screen's own
// thread makes, pixel for pixel.
TEST_F(ArtAheadTest, TheTitlesPiecesMadeAheadAreThePicturesMadeInPlace) {
    ScreenLayout::rasteriseAhead(StartScreen::LAYOUT);
    for (const zandrel::LayoutPiece& piece : StartScreen::LAYOUT) {
        SCOPED_TRACE(piece.art);
        const double scale = ScreenLayout::artScale(piece);
        // Only background pieces snap down, and the flag is part of the key.
        const bool snap = piece.scale == zandrel::ArtScale::Background;
        const auto ahead = ArtAhead::take(key({piece.art, scale, snap}));
        // The outer check says that something was made ahead, the inner one that it holds a
        // picture.
        ASSERT_TRUE(ahead && *ahead);
        const auto here =
            BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*rt::ArtLibrary::load(piece.art), scale, scale, snap);
        ASSERT_TRUE(here);
        EXPECT_EQ((*ahead)->xOrigin, here->xOrigin);
        EXPECT_EQ((*ahead)->yOrigin, here->yOrigin);
        const rt::BitmapData &a = *(*ahead)->bitmapData, &b = *here->bitmapData;
        ASSERT_EQ(a.width(), b.width());
        ASSERT_EQ(a.height(), b.height());
        // Valid for both pictures only because their sizes were found equal just before.
        const size_t n = static_cast<size_t>(a.width()) * static_cast<size_t>(a.height());
        EXPECT_TRUE(std::equal(a.pixels(), a.pixels() + n, b.pixels()));
    }
}

// The screen's own request takes the picture made ahead (once) instead of making one.
TEST_F(ArtAheadTest, TheScreenTakesThePictureMadeAhead) {
    // The logo must be in the layout, as the result of the search is used without a check.
    const zandrel::LayoutPiece& logo = *std::find_if(std::begin(StartScreen::LAYOUT), std::end(StartScreen::LAYOUT),
                                                     [](const auto& p) { return p.art == StartScreen::ART.logo; });
    const double scale = ScreenLayout::artScale(logo);
    ArtAhead::start({{logo.art, scale, false}});
    ASSERT_TRUE(BitmapSequenceConverter::artPicture(logo.art, scale, scale));
    // Nothing is left to take, so artPicture used up the one made ahead; had it made its own, this
    // one would still be here.
    EXPECT_FALSE(ArtAhead::take(key({logo.art, scale, false})));
}

// What a worker cannot make for certain is made by the caller, which meets
// any error itself, as without the workers.
TEST_F(ArtAheadTest, WhatTheWorkersCannotMakeIsLeftToTheCaller) {
    struct Case {
        const char* what;
        ArtAhead::Request request;
        bool moveSearchFolder;
    };
    const std::vector<Case> cases = {
        {"a missing art", {"NoSuchArtAnywhere", 1, false}, false},
        {"a clip file, whose parts go through the kept documents", {"Member", 1, false}, false},
        {"art with text, whose fonts are shared", {"TrainingTevNameBoard", 1, false}, false},
        {"art whose name loads other art by the time it is asked for", {"ThreeFrames", 1, false}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew for each case, because the last one moves the folder.
        rt::ArtLibrary::setSearchFolder(ART_FIXTURES);
        ArtAhead::start({c.request});
        // Moved after the start and before the take, so the name no longer stands for the art that
        // was asked for.
        if (c.moveSearchFolder) rt::ArtLibrary::setSearchFolder(std::string(ART_FIXTURES) + "/..");
        EXPECT_FALSE(ArtAhead::take(key(c.request)));
    }
}

TEST_F(ArtAheadTest, AMissingArtAskedForAheadIsStillNamedWhenTheScreenAsks) {
    // The failure on the worker must not surface here or be lost; the error belongs to the
    // artPicture call below.
    ArtAhead::start({{"NoSuchArtAnywhere", 1, false}});
    try {
        BitmapSequenceConverter::artPicture("NoSuchArtAnywhere", 1, 1);
        FAIL() << "no error for a missing art";
    } catch (const rt::ArtError& e) {
        EXPECT_NE(std::string(e.what()).find("NoSuchArtAnywhere"), std::string::npos) << e.what();
    }
}
