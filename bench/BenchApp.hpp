#pragma once

// A headless app on a manual clock at the budgets' size, with the stage
// metrics set from it: what every screen benchmark starts from.
#include <memory>

#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/app/App.hpp"

namespace zandrel::bench {

inline std::unique_ptr<rt::App> makeApp(int width = 1920, int height = 1080) {
    rt::AppOptions o;
    o.width = width;
    o.height = height;
    o.headless = true;
    o.clock = std::make_shared<rt::ManualClock>(0);
    auto app = std::make_unique<rt::App>(o);
    auto& g = GlobalUtil::instance();
    g.setStage(&app->stage());
    g.setScaleFactor();
    return app;
}

}  // namespace zandrel::bench
