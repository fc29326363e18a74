#pragma once

#include <memory>
#include <vector>

#include "../runtime/AppFixture.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "rhythm/ChannelReference.hpp"
#include "rhythm/RhythmController.hpp"
#include "rhythm/RhythmHandler.hpp"
#include "runtime/art/ArtLibrary.hpp"

// Four lanes on a 960 x 640 screen, fixture note art (a 20 x 10 note about
// its centre; the pressed note 30 x 16 with its origin at (16, 4)), and the
// engine wired as the gig wires it, with every report recorded.
class RhythmFixture : public AppFixture {
public:
    struct Report {
        int timeDifference;
        int x;
        int y;
    };

    static constexpr double START_SCALE = 0.3;
    static int startX(int lane) { return -45 + 30 * (lane - 1); }
    static int targetX(int lane) { return -240 + 160 * (lane - 1); }
    static constexpr int START_Y = -500;
    static constexpr int TARGET_Y = -100;

protected:

    void SetUp() override {
        AppFixture::SetUp();
        auto& g = zandrel::GlobalUtil::instance();
        g.setFullScreenSize(960, 640);
        g.setScaleFactor();
        rt::ArtLibrary::setSearchFolder(RHYTHM_FIXTURES);
        for (int lane = 1; lane <= 4; ++lane)
            zandrel::ChannelReference::instance().addChannelData(startX(lane), START_Y, targetX(lane), TARGET_Y, lane,
                                                                 START_SCALE);
        layer = std::make_shared<rt::Container>();
        stage().addChild(layer);
        controller = std::make_unique<zandrel::RhythmController>(
            [this](int d, int x, int y) { reports.push_back({d, x, y}); }, layer);
    }
    void TearDown() override {
        if (feed) feed->cleanUp();
        feed.reset();
        controller.reset();
        zandrel::ChannelReference::cleanUp();
        rt::ArtLibrary::setSearchFolder("");
        AppFixture::TearDown();
    }

    // A start of play: the feed over the chart, the controller reset, the lead of the gig.
    void start(std::vector<zandrel::NoteChartEntry> chart) {
        feed = std::make_unique<zandrel::RhythmHandler>(
            std::move(chart), [this](const zandrel::NoteChartEntry& e) { controller->pushRhythm(e); });
        controller->reset();
        feed->init(1200);
    }
    // One gig frame at song time t: the feed first, then the notes.
    void frame(int t) {
        feed->update(t);
        controller->update(t);
    }
    int live() const {
        int n = 0;
        for (int lane = 1; lane <= 4; ++lane) n += controller->liveCount(lane);
        return n;
    }

    std::shared_ptr<rt::Container> layer;
    std::unique_ptr<zandrel::RhythmController> controller;
    std::unique_ptr<zandrel::RhythmHandler> feed;
    std::vector<Report> reports;
};
