#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "runtime/app/App.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/render/TriangleSplitter.hpp"

using namespace rt;

namespace {

// A w x h picture of texture coordinates 0..1 turned by `degrees` about (cx, cy)
// and scaled, laid out as RenderContext lays a rectangle out.
std::vector<RenderVertex> turnedQuad(double w, double h, double degrees, double cx, double cy) {
    const double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    auto at = [&](double u, double v) {
        double x = (u - 0.5) * w, y = (v - 0.5) * h;
        return RenderVertex{static_cast<float>(cx + c * x - s * y), static_cast<float>(cy + s * x + c * y), 255, 255, 255, 128,
                            static_cast<float>(u), static_cast<float>(v)};
    };
    RenderVertex tl = at(0, 0), tr = at(1, 0), br = at(1, 1), bl = at(0, 1);
    return {tl, tr, br, tl, br, bl};
}

double totalArea(const std::vector<RenderVertex>& v) {
    double sum = 0;
    for (size_t i = 0; i + 2 < v.size(); i += 3) sum += TriangleSplitter::area(v[i], v[i + 1], v[i + 2]);
    return sum;
}

// Texture coordinate u of a point of the source picture (w wide, turned).
double sourceU(const RenderVertex& p, double w, double degrees, double cx, double cy) {
    const double a = degrees * std::numbers::pi / 180;
    double dx = p.x - cx, dy = p.y - cy;
    return (std::cos(a) * dx + std::sin(a) * dy) / w + 0.5;
}

struct Case {
    double w, h, degrees;
    int textureSide;
    bool cut;
};

}  // namespace

TEST(TriangleSplitterTest, LargeTurnedPicturesAreCutIntoPiecesSdlCanTextureWithTheSameMapping) {
    const Case cases[] = {
        {1428, 1688, 16.3, 1000, true},  // the level-up cutscene's picture at 1920 x 1080
        {735, 735, 15, 1000, true},      // just over SDL's limit
        {400, 300, 30, 500, false},      // small: handed over as it is
        {1900, 1000, 0.5, 4096, true},   // nearly upright is not upright
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.degrees << " deg, texture " << c.textureSide);
        auto in = turnedQuad(c.w, c.h, c.degrees, 960, 540);
        const auto& out = TriangleSplitter::safe(in, c.textureSide);
        EXPECT_EQ(&out != &in, c.cut);
        EXPECT_NEAR(totalArea(out), c.w * c.h, c.w * c.h * 1e-4) << "the pieces cover the picture, once";
        for (size_t i = 0; i + 2 < out.size(); i += 3)
            EXPECT_LE(TriangleSplitter::area(out[i], out[i + 1], out[i + 2]) * c.textureSide, TriangleSplitter::LIMIT);
        for (const RenderVertex& p : out) {
            EXPECT_NEAR(p.u, sourceU(p, c.w, c.degrees, 960, 540), 1e-3) << "a corner keeps its place in the texture";
            EXPECT_EQ(p.a, 128);
        }
    }
}

TEST(TriangleSplitterTest, UprightRectanglesAndBrokenCornersPassUnchanged) {
    // SDL copies an upright rectangle without its triangles, however large.
    auto upright = turnedQuad(1920, 1080, 0, 960, 540);
    EXPECT_EQ(&TriangleSplitter::safe(upright, 4096), &upright);
    auto broken = turnedQuad(1000, 1000, 20, 960, 540);
    broken[1].x = std::nanf("");
    const auto& out = TriangleSplitter::safe(broken, 4096);
    EXPECT_GE(out.size(), broken.size()) << "ends, keeping the triangle it cannot measure";
}

// The cutscene's turned picture drawn by SDL's software renderer: before the
// cut it read outside its texture (a crash when run alone, stray pixels
// otherwise). Each pixel's colour says where it lies in the picture.
TEST(TriangleSplitterTest, ALargeTurnedPictureShowsEachPixelWhereItBelongs) {
    AppOptions o;
    o.width = 1920;
    o.height = 1080;
    o.headless = true;
    o.clock = std::make_shared<ManualClock>(0);
    App app(o);
    const int w = 846, h = 1000;
    auto data = std::make_shared<BitmapData>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            data->setPixel32(x, y, 0xFF000000u | static_cast<uint32_t>(x * 255 / (w - 1)) << 16 | static_cast<uint32_t>(y * 255 / (h - 1)) << 8);
    auto picture = std::make_shared<Bitmap>(data, true);
    const double degrees = 16.3, scale = 1.6875, ox = 960, oy = -50;
    picture->x = ox;
    picture->y = oy;
    picture->rotation = degrees;
    picture->scaleX = picture->scaleY = scale;
    picture->alpha = 0.5;  // blended, as the cutscene fades it in
    app.stage().addChild(picture);
    auto shot = app.grabFrame();
    ASSERT_TRUE(shot);
    const double a = degrees * std::numbers::pi / 180;
    int checked = 0;
    for (int y = 20; y < 1080; y += 40)
        for (int x = 20; x < 1920; x += 40) {
            double dx = (x + 0.5 - ox) / scale, dy = (y + 0.5 - oy) / scale;
            double bx = std::cos(a) * dx + std::sin(a) * dy, by = -std::sin(a) * dx + std::cos(a) * dy;
            uint32_t p = shot->getPixel32(x, y);
            SCOPED_TRACE(testing::Message() << x << "," << y);
            if (bx < 2 || by < 2 || bx > w - 2 || by > h - 2) {
                if (bx < -2 || by < -2 || bx > w + 2 || by > h + 2) {
                    EXPECT_EQ(p & 0xFFFFFF, 0u);
                }
                continue;
            }
            EXPECT_NEAR((p >> 16) & 255, bx * 255 / (w - 1) / 2, 3);
            EXPECT_NEAR((p >> 8) & 255, by * 255 / (h - 1) / 2, 3);
            ++checked;
        }
    EXPECT_GT(checked, 300);
}
