#pragma once

// A gig's picture without the gig screen: the venue's stage and band on a
// back layer, and a game layer with its origin at the bottom centre holding
// the lane art, the notes and the grade words, the lanes read from the lane
// art's markers. Shared by the gig benchmarks and the stage screenshot sheet;
// it needs the game's stage art.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/Scheduler.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "rhythm/ChannelReference.hpp"
#include "rhythm/RhythmController.hpp"
#include "rhythm/RhythmHandler.hpp"
#include "runtime/app/App.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/display/Bitmap.hpp"
#include "score/ScoreDisplayHandler.hpp"
#include "score/ScoreReference.hpp"
#include "screens/game/BackgroundReference.hpp"

namespace zandrel::gigscene {

inline const std::vector<std::string>& stageArt() {
    static const std::vector<std::string> names = {
        "GameBackDiner", "GameBackCafe", "GameBackBistro", "GameBackPark", "GameBackMall", "GameBackTheatre",
        "GameBackColiseum", "GameBackArena", "NetworkBackground", "GameKesh", "GameQuessa", "GameOrrik", "GameTev",
        "GameIldra", "GameYenna", "GameButton1", "GameButton2", "GameButton3", "GameButton4", "GameLane"};
    return names;
}

// The names of the stage art not in the assets yet, comma-separated; empty when all are.
inline std::string missingArt() {
    std::string missing;
    for (const std::string& name : stageArt())
        if (!rt::ArtLibrary::exists(name)) missing += (missing.empty() ? "" : ", ") + name;
    return missing;
}

// Builds the current area's stage on `layer`, running the job queue to its end.
inline void buildStage(rt::App& app, const std::shared_ptr<rt::Container>& layer,
                       const std::shared_ptr<BackgroundReference::MemberList>& members) {
    BackgroundReference::initBackground(layer, members);
    bool done = false;
    Scheduler::instance().startProcess([&] { done = true; });
    while (!done) app.step(16);
}

class GigScene {
public:
    // On the app's stage, for the current area; GlobalUtil must hold the app's size.
    explicit GigScene(rt::App& app) {
        const GlobalUtil& g = GlobalUtil::instance();
        app.stage().addChild(back);
        buildStage(app, back, members);

        game->x = g.fullScreenWidth / 2.0;
        game->y = g.fullScreenHeight;
        app.stage().addChild(game);
        auto laneClip = rt::ArtLibrary::load("GameLane");
        auto picture = BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*laneClip, g.scaleFactor, g.scaleFactor);
        auto lanes = std::make_shared<rt::Bitmap>(picture->bitmapData, true);
        lanes->x = -picture->xOrigin;
        lanes->y = -picture->yOrigin;
        game->addChild(lanes);
        for (int k = 1; k <= 4; ++k) {
            auto start = laneClip->childPlacement("start" + std::to_string(k));
            auto target = laneClip->childPlacement("target" + std::to_string(k));
            if (!start || !target) throw std::runtime_error("GameLane lacks its start and target markers");
            ChannelReference::instance().addChannelData(
                static_cast<int>(start->x * g.scaleFactor), static_cast<int>(start->y * g.scaleFactor),
                static_cast<int>(target->x * g.scaleFactor), static_cast<int>(target->y * g.scaleFactor), k,
                start->scaleX);
        }
        game->addChild(notes);
        game->addChild(words);
        popUps = std::make_unique<ScoreDisplayHandler>(words);
        controller = std::make_unique<RhythmController>(
            [this](int d, int x, int y) { popUps->showScore(ScoreReference::getScore(d), x, y > 0 ? 0 : y); }, notes);
    }
    ~GigScene() {
        if (feed) feed->cleanUp();
        controller->remove();
        popUps->remove();
        ChannelReference::cleanUp();
        back->removeFromParent();
        game->removeFromParent();
    }
    GigScene(const GigScene&) = delete;
    GigScene& operator=(const GigScene&) = delete;

    void start(std::vector<NoteChartEntry> chart) {
        feed = std::make_unique<RhythmHandler>(std::move(chart),
                                               [this](const NoteChartEntry& e) { controller->pushRhythm(e); });
        controller->reset();
        feed->init(1200);
    }
    // One frame of play at song time t, `ms` after the previous one.
    void frame(int t, int ms) {
        feed->update(t);
        controller->update(t);
        popUps->update();
        for (auto& m : *members) m->update(ms);
    }
    int liveNotes() const {
        int n = 0;
        for (int k = 1; k <= RhythmController::LANE_COUNT; ++k) n += controller->liveCount(k);
        return n;
    }

    std::shared_ptr<rt::Container> back = std::make_shared<rt::Container>();
    std::shared_ptr<BackgroundReference::MemberList> members = std::make_shared<BackgroundReference::MemberList>();
    std::shared_ptr<rt::Container> game = std::make_shared<rt::Container>();
    std::shared_ptr<rt::Container> notes = std::make_shared<rt::Container>();
    std::shared_ptr<rt::Container> words = std::make_shared<rt::Container>();
    std::unique_ptr<ScoreDisplayHandler> popUps;
    std::unique_ptr<RhythmController> controller;
    std::unique_ptr<RhythmHandler> feed;
};

}  // namespace zandrel::gigscene
