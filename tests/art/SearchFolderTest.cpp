/*
 * Checks that a fixture folder set on the art library makes its drawings loadable by bare name
 * beside the game's own art, and that clearing the folder withdraws them again.
 */
#include <gtest/gtest.h>

#include "ArtTestSupport.hpp"
#include "runtime/art/ArtError.hpp"

TEST(ArtSearchFolder, FindsArtByNameThereUntilCleared) {
    EXPECT_FALSE(rt::ArtLibrary::exists("ThreeFrames"));
    EXPECT_THROW(rt::ArtLibrary::load("ThreeFrames"), rt::ArtError);
    rt::ArtLibrary::setSearchFolder(ART_FIXTURES);
    EXPECT_TRUE(rt::ArtLibrary::exists("ThreeFrames"));
    EXPECT_TRUE(rt::ArtLibrary::exists("Member"));  // a composed clip
    EXPECT_EQ(rt::ArtLibrary::load("ThreeFrames")->totalFrames(), 3);
    // The game's own art is still found, and names stay names.
    EXPECT_TRUE(rt::ArtLibrary::exists("MapPopUpBG"));
    // Path parts in a name are refused even now, while the bare name of the same drawing is found.
    EXPECT_FALSE(rt::ArtLibrary::exists("../fixtures/ThreeFrames"));
    EXPECT_THROW(rt::ArtLibrary::load("../art/fixtures/ThreeFrames"), rt::ArtError);
    rt::ArtLibrary::setSearchFolder("");
    EXPECT_FALSE(rt::ArtLibrary::exists("ThreeFrames"));
    EXPECT_THROW(rt::ArtLibrary::load("ThreeFrames"), rt::ArtError);
}
