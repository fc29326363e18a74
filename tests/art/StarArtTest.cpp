// The star rows' art (fame, ratings): an empty star reads as empty both on
// the dark plates and on paper.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/display/BitmapData.hpp"

namespace {

constexpr uint32_t INK = 0x2B2140, PAPER = 0xF7F3E9;

// The pixel's colour laid over a ground of `rgb`, as a brightness from 0 to 1.
double brightnessOver(uint32_t argb, uint32_t rgb) {
    const double a = (argb >> 24) / 255.0;
    double sum = 0;
    for (int shift : {16, 8, 0}) {
        const double top = ((argb >> shift) & 0xFF) / 255.0, ground = ((rgb >> shift) & 0xFF) / 255.0;
        sum += a * top + (1 - a) * ground;
    }
    return sum / 3;
}

// On the dark ground the empty star's face is at most half as bright as the
// filled one's (it once was paper white, which on the dark plates read as a
// full star) while a light line still draws its shape; on paper its face is
// shaded, not the paper's own colour.
TEST(StarArt, AnEmptyStarReadsAsEmptyOnDarkAndOnPaper) {
    const auto frames = zandrel::BitmapSequenceConverter::convertMovieClipToBitmapSequence(
        *rt::ArtLibrary::load("NetworkStar"), 2, 2);
    ASSERT_EQ(frames.size(), 2u);
    const auto face = [](const zandrel::BitmapSequenceItemPtr& star) {
        return star->bitmapData->getPixel32(static_cast<int>(star->xOrigin), static_cast<int>(star->yOrigin));
    };
    EXPECT_LT(brightnessOver(face(frames[1]), INK), 0.5 * brightnessOver(face(frames[0]), INK));
    EXPECT_LT(brightnessOver(face(frames[1]), PAPER), brightnessOver(0xFF000000 | PAPER, PAPER) - 0.15);
    const rt::BitmapData& empty = *frames[1]->bitmapData;
    double brightest = 0;
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < empty.width(); ++x) brightest = std::max(brightest, brightnessOver(empty.getPixel32(x, y), INK));
    EXPECT_GT(brightest, 0.6);
}

}  // namespace
