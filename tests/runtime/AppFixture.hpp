/*
 * Builds a fresh application for each test and destroys it afterwards; tests move its time on
 * through step() or stepFrames().
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "runtime/app/App.hpp"
#include "runtime/input/InputRouter.hpp"

// A headless application on a manual clock, stepped by the test.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        clock = std::make_shared<rt::ManualClock>(1000);
        rt::AppOptions o;
        o.width = 960;
        o.height = 640;
        o.headless = true;
        o.clock = clock;
        app = std::make_unique<rt::App>(o);
    }
    // A test may already have reset app; a second reset does nothing.
    void TearDown() override { app.reset(); }

    rt::Stage& stage() { return app->stage(); }
    rt::InputRouter& input() { return app->input(); }
    // With the default of 16 ms, 5 frames make 80 ms.
    void stepFrames(int n, int64_t ms = 16) {
        for (int i = 0; i < n; ++i) app->step(ms);
    }

    std::shared_ptr<rt::ManualClock> clock;
    std::unique_ptr<rt::App> app;
};
