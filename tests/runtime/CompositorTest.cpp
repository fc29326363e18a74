#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/display/BitmapData.hpp"
#include "runtime/render/Renderer.hpp"
#include "runtime/render/SoftwareCompositor.hpp"

using namespace rt;

namespace {

constexpr int kW = 160, kH = 120;

// A premultiplied picture with every pixel different and partly transparent,
// with rows that begin and end in fully transparent pixels and holes between.
std::shared_ptr<BitmapData> pattern(int w, int h, bool opaque) {
    auto data = std::make_shared<BitmapData>(w, h);
    uint32_t* px = data->pixels();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool hole = x < y % 5 || x >= w - y % 4 || (x * y) % 11 == 3 || y == h / 2;
            const uint32_t a = opaque ? 255 : hole ? 0 : 40 + (x * 37 + y * 11) % 216;
            const uint32_t r = (x * 29) % 256 * a / 255, g = (y * 53) % 256 * a / 255, b = ((x + y) * 7) % 256 * a / 255;
            px[y * w + x] = a << 24 | r << 16 | g << 8 | b;
        }
    data->markChanged();
    return data;
}

// A frame that is not one colour, so that blending over it shows.
std::vector<uint32_t> background() {
    std::vector<uint32_t> px(kW * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) px[y * kW + x] = 0xFF000000u | ((x * 3) % 256) << 16 | ((y * 5) % 256) << 8 | 0x40;
    return px;
}

int channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 255); }

// Premultiplied source at opacity m (0..1) over the destination, exactly.
uint32_t referenceOver(uint32_t s, double m, uint32_t d) {
    const double sa = channel(s, 24) * m;
    uint32_t out = 0;
    for (int shift : {0, 8, 16, 24}) {
        double c = channel(s, shift) * m + channel(d, shift) * (1 - sa / 255);
        out |= static_cast<uint32_t>(std::lround(std::clamp(c, 0.0, 255.0))) << shift;
    }
    return out;
}

// The two triangles of a picture whose corners land on the points given (clockwise from top left).
std::vector<RenderVertex> quad(const double (&corner)[4][2], uint8_t alpha) {
    auto vx = [&](int i, float u, float v) {
        return RenderVertex{static_cast<float>(corner[i][0]), static_cast<float>(corner[i][1]), 255, 255, 255, alpha, u, v};
    };
    RenderVertex tl = vx(0, 0, 0), tr = vx(1, 1, 0), br = vx(2, 1, 1), bl = vx(3, 0, 1);
    return {tl, tr, br, tl, br, bl};
}

struct Placement {
    const char* name;
    double x, y;     // where the picture's top left lands
    double a, b, c, d;  // picture pixels to the frame: x' = a x + c y, y' = b x + d y
    uint8_t alpha;
    bool opaque;
};

// Every pixel whose centre lies clearly inside the picture is the nearest source
// pixel over the background within 1/255; every pixel clearly outside is untouched.
void expectMatchesReference(const Placement& p) {
    SCOPED_TRACE(p.name);
    const int sw = 37, sh = 23;
    auto data = pattern(sw, sh, p.opaque);
    auto frame = background();
    const auto before = frame;
    SoftwareCompositor compositor(frame.data(), kW, kH, kW);
    auto at = [&](double u, double v) { return std::array<double, 2>{p.x + p.a * u + p.c * v, p.y + p.b * u + p.d * v}; };
    const auto c0 = at(0, 0), c1 = at(sw, 0), c2 = at(sw, sh), c3 = at(0, sh);
    const double corners[4][2] = {{c0[0], c0[1]}, {c1[0], c1[1]}, {c2[0], c2[1]}, {c3[0], c3[1]}};
    const auto v = quad(corners, p.alpha);
    ASSERT_TRUE(compositor.drawPicture(*data, v.data(), static_cast<int>(v.size())));
    const double det = p.a * p.d - p.b * p.c;
    int compared = 0, inside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // The frame's pixel centre in picture pixels.
            const double fx = x + 0.5 - p.x, fy = y + 0.5 - p.y;
            const double u = (p.d * fx - p.c * fy) / det, w = (-p.b * fx + p.a * fy) / det;
            // How far inside, in frame pixels (roughly): pixels on an edge or a sampling boundary are left out.
            const double margin = std::min({u, sw - u, w, sh - w}) * std::min(std::hypot(p.a, p.b), std::hypot(p.c, p.d));
            const double fracU = u - std::floor(u), fracV = w - std::floor(w);
            if (std::abs(margin) < 0.01 || std::min(fracU, 1 - fracU) < 1e-3 || std::min(fracV, 1 - fracV) < 1e-3) continue;
            const uint32_t got = frame[y * kW + x], old = before[y * kW + x];
            uint32_t want = old;
            if (margin > 0) {
                ++inside;
                want = referenceOver(data->pixels()[static_cast<int>(w) * sw + static_cast<int>(u)], p.alpha / 255.0, old);
            }
            ++compared;
            for (int shift : {0, 8, 16, 24})
                ASSERT_LE(std::abs(channel(got, shift) - channel(want, shift)), 1)
                    << "pixel " << x << "," << y << " channel " << shift << (margin > 0 ? " inside" : " outside");
        }
    EXPECT_GT(inside, 100);
    EXPECT_GT(compared, kW * kH * 9 / 10);
}

}  // namespace

TEST(CompositorTest, UprightPicturesAreTheNearestSourcePixelsBlended) {
    const Placement cases[] = {
        {"unscaled", 5.3, 7.6, 1, 0, 0, 1, 255, false},
        {"unscaled, faded", 90, 60, 1, 0, 0, 1, 77, false},
        {"enlarged 2.3", 3.37, 5.21, 2.3, 0, 0, 2.3, 255, false},
        {"enlarged unevenly", 10.6, 2.2, 1.73, 0, 0, 3.1, 255, false},
        {"a hair larger, faded", 20.25, 30.4, 1.007, 0, 0, 1.007, 160, false},
        {"a hair smaller", 20.25, 30.4, 0.993, 0, 0, 0.993, 255, false},
        {"halved", 40.3, 50.7, 0.5, 0, 0, 0.5, 255, false},
        {"opaque, enlarged", 1.1, 1.3, 3.7, 0, 0, 2.9, 255, true},
        {"opaque, enlarged, faded", 1.1, 1.3, 3.7, 0, 0, 2.9, 90, true},
        {"partly off the frame", -30.4, 100.2, 4.1, 0, 0, 4.1, 255, false},
    };
    for (const auto& p : cases) expectMatchesReference(p);
}

TEST(CompositorTest, TurnedSkewedAndMirroredPicturesAreTheNearestSourcePixelsBlended) {
    const double c = std::cos(0.5), s = std::sin(0.5);
    const Placement cases[] = {
        {"turned", 60.3, 10.2, 1.6 * c, 1.6 * s, -1.6 * s, 1.6 * c, 255, false},
        {"turned, faded", 60.3, 10.2, 1.6 * c, 1.6 * s, -1.6 * s, 1.6 * c, 120, false},
        {"turned, opaque", 60.3, 10.2, 1.6 * c, 1.6 * s, -1.6 * s, 1.6 * c, 255, true},
        {"turned a quarter", 100.4, 5.7, 0, 2.1, -2.1, 0, 255, false},
        {"skewed", 10.2, 20.6, 2.2, 0.4, 0.9, 2.5, 200, false},
        {"mirrored", 120.37, 30.13, -2.4, 0, 0, 2.4, 255, false},
        {"upside down", 30.7, 110.2, 2.4, 0, 0, -2.4, 255, false},
        {"turned, partly off the frame", 140.1, -20.3, 3 * c, 3 * s, -3 * s, 3 * c, 255, false},
    };
    for (const auto& p : cases) expectMatchesReference(p);
}

// Triangles that share an edge share no pixel: a faded picture or fill of one
// colour has one colour all over, with no seam where its triangles or strips meet.
TEST(CompositorTest, TrianglesSharingAnEdgeAreBlendedOnce) {
    auto grey = std::make_shared<BitmapData>(10, 10, 0xFF808080);
    const double c = std::cos(0.3), s = std::sin(0.3);
    const double turned[4][2] = {{50.2, 10.7}, {50.2 + 90 * c, 10.7 + 90 * s}, {50.2 + 90 * c - 90 * s, 10.7 + 90 * s + 90 * c}, {50.2 - 90 * s, 10.7 + 90 * c}};
    for (bool picture : {true, false}) {
        SCOPED_TRACE(picture ? "picture" : "fill");
        std::vector<uint32_t> frame(kW * kH, 0xFF000000u);
        SoftwareCompositor compositor(frame.data(), kW, kH, kW);
        // Three strips side by side, as a turned plane is drawn.
        std::vector<RenderVertex> v;
        for (int i = 0; i < 3; ++i) {
            auto lerp = [&](int a, int b, double t) {
                return std::array<double, 2>{turned[a][0] + (turned[b][0] - turned[a][0]) * t, turned[a][1] + (turned[b][1] - turned[a][1]) * t};
            };
            const auto t0 = lerp(0, 1, i / 3.0), t1 = lerp(0, 1, (i + 1) / 3.0), b0 = lerp(3, 2, i / 3.0), b1 = lerp(3, 2, (i + 1) / 3.0);
            const double corners[4][2] = {{t0[0], t0[1]}, {t1[0], t1[1]}, {b1[0], b1[1]}, {b0[0], b0[1]}};
            auto q = quad(corners, 128);
            for (auto& vx : q) vx.r = vx.g = vx.b = picture ? 255 : 0x80;
            v.insert(v.end(), q.begin(), q.end());
        }
        ASSERT_TRUE(picture ? compositor.drawPicture(*grey, v.data(), static_cast<int>(v.size()))
                            : compositor.fill(v.data(), static_cast<int>(v.size())));
        int covered = 0;
        for (uint32_t p : frame) {
            if (p == 0xFF000000u) continue;
            ++covered;
            ASSERT_NEAR(channel(p, 16), 0x40, 1) << "blended more than once";
        }
        EXPECT_NEAR(covered, 90 * 90, 200);
    }
}

// A picture over all that may be drawn right after a clear (the whole frame,
// or the clip) is blended with the clear colour alone, whatever the frame
// held before, also when it has transparent pixels; around the clip the frame is cleared.
TEST(CompositorTest, APictureOverTheClipAfterAClearShowsOnlyTheClearColourBehindIt) {
    // Sizes whose sampling boundaries fall between pixel centres.
    const struct {
        int sw, sh;
        uint8_t alpha;
        bool clipped;
    } cases[] = {{kW, kH, 255, false}, {kW, kH, 100, false}, {123, 97, 255, false},
                 {123, 97, 100, false}, {kW, kH, 255, true}, {123, 97, 100, true}};
    const IntRect clip{20, 10, 100, 90};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " alpha " << int{c.alpha} << (c.clipped ? " clipped" : ""));
        const int sw = c.sw, sh = c.sh;
        auto data = pattern(sw, sh, false);
        std::vector<uint32_t> frame(kW * kH, 0xFFFF00FFu);  // an earlier frame
        SoftwareCompositor compositor(frame.data(), kW, kH, kW);
        compositor.clear(0x336699);
        if (c.clipped) compositor.setClip(clip);
        const double corners[4][2] = {{0, 0}, {kW, 0}, {kW, kH}, {0, kH}};
        const auto v = quad(corners, c.alpha);
        ASSERT_TRUE(compositor.drawPicture(*data, v.data(), static_cast<int>(v.size())));
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const bool drawn = !c.clipped || (x >= clip.x && x < clip.x + clip.width && y >= clip.y && y < clip.y + clip.height);
                const int sx = static_cast<int>((x + 0.5) * sw / kW), sy = static_cast<int>((y + 0.5) * sh / kH);
                const uint32_t want = drawn ? referenceOver(data->pixels()[sy * sw + sx], c.alpha / 255.0, 0xFF336699u) : 0xFF336699u;
                for (int shift : {0, 8, 16, 24})
                    ASSERT_LE(std::abs(channel(frame[y * kW + x], shift) - channel(want, shift)), 1) << x << "," << y;
            }
    }
}
