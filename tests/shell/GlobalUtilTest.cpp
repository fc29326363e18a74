/*
 * Feeds screen sizes to the GlobalUtil singleton and checks the metrics it derives against a
 * 960x640 base. Each case sets the size first, then has the factors computed from it.
 */
#include <gtest/gtest.h>

#include "quorvengine/utils/GlobalUtil.hpp"

using zandrel::GlobalUtil;

// The expected scale is the smaller of width/960 and height/640, and bgScale the larger. For
// 1280x720 these are 1.333 and 1.125, so scale is 1.125 and bgScale 1.333.
TEST(GlobalUtilTest, MetricsOfCommonScreens) {
    struct Case {
        int w, h;
        int fullW, fullH;
        double scale, bgScale;
        bool wider;
    } cases[] = {
        {640, 960, 960, 640, 1.0, 1.0, true},             // reported in portrait
        {1440, 960, 1440, 960, 1.5, 1.5, true},           // exactly 3:2
        {1024, 768, 1024, 768, 1024.0 / 960, 1.2, false},  // 4:3
        {1280, 720, 1280, 720, 1.125, 1280.0 / 960, true}, // 16:9
        {800, 800, 800, 800, 800.0 / 960, 1.25, false},    // square: width first
    };
    GlobalUtil& g = GlobalUtil::instance();
    for (const auto& c : cases) {
        g.setFullScreenSize(c.w, c.h);
        g.setScaleFactor();
        EXPECT_EQ(g.fullScreenWidth, c.fullW) << c.w << "x" << c.h;
        EXPECT_EQ(g.fullScreenHeight, c.fullH) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(g.scaleFactor, c.scale) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(g.bgScaleFactor, c.bgScale) << c.w << "x" << c.h;
        EXPECT_EQ(g.isWider, c.wider) << c.w << "x" << c.h;
    }
}
