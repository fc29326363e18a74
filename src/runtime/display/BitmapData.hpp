#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rt {

struct IntRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool isEmpty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const IntRect&, const IntRect&) = default;
};

// Pixels in memory: 32 bits each, 0xAARRGGBB with premultiplied colour, rows
// packed without padding. The renderer uploads them when first drawn and
// again after markChanged().
class BitmapData {
public:
    // The largest side a bitmap may have.
    static constexpr int MAX_SIDE = 16384;

    // All pixels set to `argb` (straight, not premultiplied; 0 is fully transparent).
    BitmapData(int width, int height, uint32_t argb = 0);
    ~BitmapData();
    BitmapData(const BitmapData&) = delete;
    BitmapData& operator=(const BitmapData&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    uint32_t* pixels() { return pixels_.data(); }
    const uint32_t* pixels() const { return pixels_.data(); }
    int strideBytes() const { return width_ * 4; }

    // Straight (not premultiplied) colour of one pixel, 0xAARRGGBB.
    uint32_t getPixel32(int x, int y) const;
    void setPixel32(int x, int y, uint32_t argb);
    void fillRect(const IntRect& r, uint32_t argb);

    // Whether every pixel is fully opaque (remembered until the pixels change).
    bool isOpaque() const;
    // The smallest rectangle holding every pixel that is not fully transparent.
    IntRect opaqueBounds() const;
    // For each row, the columns [first, end) outside which every pixel is fully
    // transparent (first == end when the whole row is); remembered until the pixels change.
    struct InkedColumns {
        int first, end;
    };
    const std::vector<InkedColumns>& inkedColumns() const;
    // A new bitmap of the pixels inside r (clipped to this bitmap).
    std::shared_ptr<BitmapData> copyRect(const IntRect& r) const;
    // Makes it width x height and fully transparent in the memory it holds,
    // grown only when too small: a scratch raster reused for many pictures
    // is cleared in place instead of allocated, zeroed and faulted in anew.
    void reshape(int width, int height);

    // Tells the renderer that the pixels were changed.
    void markChanged() { ++version_; }
    uint64_t version() const { return version_; }
    uint64_t id() const { return id_; }

    bool writePng(const std::string& path) const;

private:
    int width_;
    int height_;
    std::vector<uint32_t> pixels_;
    uint64_t version_ = 1;
    uint64_t id_;
    mutable uint64_t opaqueVersion_ = 0;
    mutable bool opaque_ = false;
    mutable uint64_t inkedVersion_ = 0;
    mutable std::vector<InkedColumns> inked_;
};

using BitmapDataPtr = std::shared_ptr<BitmapData>;

}  // namespace rt
