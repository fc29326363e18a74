/*
 * Keeps a picture as premultiplied words and turns straight colours into that form on the way in
 * and back on the way out. Methods here that alter existing pixels end by raising the version, and
 * the opacity and row-extent queries compare it with the version they last saw before rescanning.
 * Code that writes through pixels() gets no such help and must call markChanged() itself, or those
 * queries keep answering for the old picture. The id stays the same for the object's whole life,
 * even across reshape(), and the destructor passes it to the renderer.
 */
#include "runtime/display/BitmapData.hpp"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <stdexcept>

#include "runtime/render/Renderer.hpp"

namespace rt {

namespace {
std::atomic<uint64_t> nextBitmapId{1};

// Adding 127 before dividing rounds to nearest: 0x80FF0000 has alpha 128, so red becomes (255 *
// 128 + 127) / 255 = 128 and the result is 0x80800000.
uint32_t premultiply(uint32_t argb) {
    uint32_t a = argb >> 24;
    if (a == 255) return argb;
    if (a == 0) return 0;
    auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (mul((argb >> 16) & 255) << 16) | (mul((argb >> 8) & 255) << 8) | mul(argb & 255);
}

// Low alpha loses colour detail: a channel of 100 at alpha 2 is stored as 1 and comes back as 128.
// The cap at 255 matters for words written through pixels() whose colour exceeds their alpha,
// which would otherwise spill into the next channel.
uint32_t unpremultiply(uint32_t p) {
    uint32_t a = p >> 24;
    if (a == 255 || a == 0) return a == 0 ? 0 : p;
    auto div = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (div((p >> 16) & 255) << 16) | (div((p >> 8) & 255) << 8) | div(p & 255);
}
}  // namespace

BitmapData::BitmapData(int width, int height, uint32_t argb) : width_(width), height_(height), id_(nextBitmapId++) {
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE)
        throw std::invalid_argument("BitmapData: invalid size " + std::to_string(width) + "x" + std::to_string(height));
    // Transparent, the usual case, is a plain clear (memset) rather than a fill loop.
    uint32_t p = premultiply(argb);
    // Any colour with zero alpha lands here too, since premultiply() turns it into 0.
    if (p == 0)
        pixels_.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    else
        pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), p);
}

BitmapData::~BitmapData() { Renderer::forgetTexture(id_); }

uint32_t BitmapData::getPixel32(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return unpremultiply(pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)]);
}

void BitmapData::setPixel32(int x, int y, uint32_t argb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = premultiply(argb);
    markChanged();
}

// Replaces pixels rather than blending over them. The rectangle is clipped first: x = -5 with
// width 20 fills columns 0 to 14.
void BitmapData::fillRect(const IntRect& r, uint32_t argb) {
    int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
    int x1 = std::min(width_, r.x + r.width), y1 = std::min(height_, r.y + r.height);
    uint32_t p = premultiply(argb);
    for (int yy = y0; yy < y1; ++yy)
        std::fill_n(pixels_.begin() + static_cast<long>(yy) * width_ + x0, std::max(0, x1 - x0), p);
    markChanged();
}

bool BitmapData::isOpaque() const {
    // Versions start at 1 and this marker at 0, so the first call always scans.
    if (opaqueVersion_ != version_) {
        opaque_ = std::all_of(pixels_.begin(), pixels_.end(), [](uint32_t p) { return (p >> 24) == 255; });
        opaqueVersion_ = version_;
    }
    return opaque_;
}

// The reference points at the cached list, which a call after a pixel change rewrites in place.
const std::vector<BitmapData::InkedColumns>& BitmapData::inkedColumns() const {
    if (inkedVersion_ == version_) return inked_;
    inked_.resize(static_cast<size_t>(height_));
    // From each end inwards: only the transparent margins and one pixel are read.
    for (int yy = 0; yy < height_; ++yy) {
        const uint32_t* r = pixels_.data() + static_cast<size_t>(yy) * static_cast<size_t>(width_);
        int first = 0;
        while (first < width_ && (r[first] >> 24) == 0) ++first;
        int end = width_;
        while (end > first && (r[end - 1] >> 24) == 0) --end;
        // Alphas 0, 0, 9, 0, 5, 0 give {2, 5}; the clear pixel between the inked ones stays
        // inside. A blank row is stored as {0, 0}, not {width, width}.
        inked_[static_cast<size_t>(yy)] = first < end ? InkedColumns{first, end} : InkedColumns{0, 0};
    }
    inkedVersion_ = version_;
    return inked_;
}

IntRect BitmapData::opaqueBounds() const {
    // Every picture made from art is trimmed with this, so it avoids looking
    // at each pixel twice: whole rows are tested first (a loop the compiler
    // vectorises), then each inked row only from its ends inwards as far as
    // the edges found so far.
    auto row = [this](int yy) { return pixels_.data() + static_cast<size_t>(yy) * static_cast<size_t>(width_); };
    auto inked = [this, &row](int yy) {
        const uint32_t* r = row(yy);
        uint32_t alpha = 0;
        // Colour bits are merged along with alpha, but only the top byte is tested afterwards.
        for (int xx = 0; xx < width_; ++xx) alpha |= r[xx];
        return (alpha >> 24) != 0;
    };
    int minY = 0;
    while (minY < height_ && !inked(minY)) ++minY;
    if (minY == height_) return {};
    int maxY = height_ - 1;
    while (maxY > minY && !inked(maxY)) --maxY;
    // These start outside the picture so that the first inked row, minY, is sure to set both.
    int minX = width_, maxX = -1;
    for (int yy = minY; yy <= maxY; ++yy) {
        const uint32_t* r = row(yy);
        for (int xx = 0; xx < minX; ++xx)
            if (r[xx] >> 24) {
                minX = xx;
                break;
            }
        for (int xx = width_ - 1; xx > maxX; --xx)
            if (r[xx] >> 24) {
                maxX = xx;
                break;
            }
    }
    return {minX, minY, maxX - minX + 1, maxY - minY + 1};
}

// Returns null when nothing of r lies inside the bitmap.
std::shared_ptr<BitmapData> BitmapData::copyRect(const IntRect& r) const {
    int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
    int x1 = std::min(width_, r.x + r.width), y1 = std::min(height_, r.y + r.height);
    if (x1 <= x0 || y1 <= y0) return nullptr;
    auto out = std::make_shared<BitmapData>(x1 - x0, y1 - y0);
    for (int yy = y0; yy < y1; ++yy)
        std::copy_n(pixels_.begin() + static_cast<long>(yy) * width_ + x0, x1 - x0,
                    out->pixels_.begin() + static_cast<long>(yy - y0) * out->width_);
    return out;
}

void BitmapData::reshape(int width, int height) {
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE)
        throw std::invalid_argument("BitmapData: invalid size " + std::to_string(width) + "x" + std::to_string(height));
    // Within the capacity already held, assign writes zeros and allocates nothing.
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
    width_ = width;
    height_ = height;
    markChanged();
}

bool BitmapData::writePng(const std::string& path) const {
    // Cairo's ARGB32 is also premultiplied native-endian words, so the surface borrows the pixels
    // without a copy, and destroying it leaves them alone.
    cairo_surface_t* s = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels_.data())), CAIRO_FORMAT_ARGB32, width_, height_,
        strideBytes());
    cairo_status_t status = cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), cairo_status_to_string(status));
        return false;
    }
    return true;
}

}  // namespace rt
