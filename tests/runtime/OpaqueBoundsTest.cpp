/*
 * Compares BitmapData::opaqueBounds with a brute-force scan on 300 small random bitmaps, then with
 * two hand-made ones whose answers are known. Each random bitmap gets up to five pixels of
 * non-zero alpha, so a round may also have no inked pixel at all. The generator has a fixed seed,
 * so a failing round comes up again with the same sizes and pixels.
 */
#include <gtest/gtest.h>

#include <random>

#include "runtime/display/BitmapData.hpp"

using rt::BitmapData;
using rt::IntRect;

namespace {

// The plain definition: every pixel looked at.
IntRect naiveBounds(const BitmapData& b) {
    // The minima start past the far edge and the maxima before the near one, so the first inked
    // pixel sets all four.
    int minX = b.width(), minY = b.height(), maxX = -1, maxY = -1;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.pixels()[y * b.width() + x] >> 24) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    if (maxX < 0) return {};
    return {minX, minY, maxX - minX + 1, maxY - minY + 1};
}

}  // namespace

TEST(OpaqueBounds, MatchesAScanOfEveryPixel) {
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        int w = 1 + static_cast<int>(rng() % 60), h = 1 + static_cast<int>(rng() % 40);
        BitmapData b(w, h);
        int inked = static_cast<int>(rng() % 6);
        for (int i = 0; i < inked; ++i) {
            int x = static_cast<int>(rng() % static_cast<unsigned>(w)), y = static_cast<int>(rng() % static_cast<unsigned>(h));
            // Alpha runs from 1 to 255 and is never 0, so each pixel written here must count.
            b.pixels()[y * w + x] = (1u + rng() % 255) << 24;
        }
        // Colour without alpha counts for nothing.
        b.pixels()[(rng() % static_cast<unsigned>(h)) * static_cast<unsigned>(w)] |= 0x00FFFFFF;
        EXPECT_EQ(b.opaqueBounds(), naiveBounds(b)) << w << "x" << h << " round " << round;
    }
    BitmapData corners(9, 5);
    corners.setPixel32(0, 4, 0xFF000000);
    // Alpha 1 is the faintest that counts; with the opposite corner it stretches the bounds over
    // the whole bitmap.
    corners.setPixel32(8, 0, 0x01000000);
    EXPECT_EQ(corners.opaqueBounds(), (IntRect{0, 0, 9, 5}));
    BitmapData filled(4, 3, 0x80FFFFFF);
    EXPECT_EQ(filled.opaqueBounds(), (IntRect{0, 0, 4, 3}));
    EXPECT_EQ(filled.getPixel32(3, 2) >> 24, 0x80u);
}
