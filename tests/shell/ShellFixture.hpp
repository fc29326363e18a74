#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Main.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/Scheduler.hpp"
#include "runtime/app/App.hpp"
#include "screens/TransitionScreen.hpp"

// A headless stage on a manual clock with the switcher started on a parent container.
class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override {
        clock = std::make_shared<rt::ManualClock>(0);
        rt::AppOptions o;
        o.headless = true;
        o.clock = clock;
        app = std::make_unique<rt::App>(o);
        zandrel::GlobalUtil::instance().setStage(&app->stage());
        zandrel::GlobalUtil::instance().setScaleFactor();
        zandrel::Localization::loadLocalizations();
        parent = std::make_shared<rt::Container>();
        app->stage().addChild(parent);
        zandrel::TransitionScreen::instance().init(parent);
        zandrel::Main::wireHooks();
    }
    // The singletons outlive the test, so they are reset while the application and its stage still
    // exist.
    void TearDown() override {
        zandrel::TransitionScreen::instance().reset();
        zandrel::Scheduler::instance().reset();
        app.reset();
    }
    void frame(int64_t ms = 16) { app->step(ms); }
    void frames(int n, int64_t ms = 16) {
        for (int i = 0; i < n; ++i) frame(ms);
    }

    std::shared_ptr<rt::ManualClock> clock;
    std::unique_ptr<rt::App> app;
    std::shared_ptr<rt::Container> parent;
};

// A screen that writes down what the switcher does to it.
class RecordingScreen : public zandrel::IScreen {
public:
    // The log is held by reference and must outlive the screen. Several screens can share one,
    // which keeps the order of calls between them.
    RecordingScreen(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void init(std::function<void()> ready, const zandrel::ScreenData& data) override {
        log_.push_back(name_ + ".init(" + data.dump() + ")");
        // The callback is stored before it is used, because the parameter is empty after the move.
        // With readyAtOnce false, the test calls the member later to report that the screen is
        // ready.
        this->ready = std::move(ready);
        if (readyAtOnce) this->ready();
    }
    void show(rt::Container&) override { log_.push_back(name_ + ".show"); }
    void pause() override { log_.push_back(name_ + ".pause"); }
    void resume() override { log_.push_back(name_ + ".resume"); }
    void remove() override { log_.push_back(name_ + ".remove"); }

    bool readyAtOnce = true;
    std::function<void()> ready;

private:
    std::string name_;
    std::vector<std::string>& log_;
};
