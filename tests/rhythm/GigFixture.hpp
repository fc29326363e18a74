#pragma once

#include <memory>
#include <vector>

#include "../score/GigProfile.hpp"
#include "RhythmFixture.hpp"
#include "quorvengine/Localization.hpp"
#include "runtime/app/Assets.hpp"
#include "score/ScoreDisplayHandler.hpp"
#include "score/ScoreReference.hpp"
#include "score/ScoreTracker.hpp"

// The engine wired to scoring as the gig wires it: a new profile, the grade
// words in English, and every report recorded with its song time, graded,
// shown where the note was and tallied.
class GigFixture : public RhythmFixture {
protected:
    void SetUp() override {
        RhythmFixture::SetUp();
        profile = std::make_unique<GigProfile>();
        zandrel::Localization::setStore(&rt::KeyValueStore::instance());
        zandrel::Localization::loadFromFile(rt::Assets::path("text/localization.xml"));
        zandrel::Localization::setLanguage(zandrel::Localization::EN);
        popUps = std::make_unique<zandrel::ScoreDisplayHandler>(layer);
        controller = std::make_unique<zandrel::RhythmController>(
            [this](int d, int x, int y) {
                reports.push_back({d, x, y});
                reportTimes.push_back(now);
                int grade = zandrel::ScoreReference::getScore(d);
                popUps->showScore(grade, x, y > 0 ? 0 : y);
                tracker.addScoreCount(grade);
            },
            layer);
    }
    void TearDown() override {
        controller.reset();
        popUps.reset();
        zandrel::Localization::setStore(nullptr);
        RhythmFixture::TearDown();
        profile.reset();
    }

    // One gig frame `ms` after the previous one: the app's timers, then the
    // feed, the notes and the pop-ups at song time t.
    void gigFrame(int t, int ms) {
        app->step(ms);
        now = t;
        frame(t);
        popUps->update();
    }

    std::unique_ptr<GigProfile> profile;
    std::unique_ptr<zandrel::ScoreDisplayHandler> popUps;
    zandrel::ScoreTracker tracker;
    std::vector<int> reportTimes;
    int now = 0;
};
