#pragma once

#include <memory>
#include <string>

#include "../modal/ModalFixture.hpp"
#include "player/PlayerData.hpp"
#include "player/ProfileCatalogue.hpp"
#include "quorvengine/utils/Scheduler.hpp"
#include "quorvengine/utils/SoundUtil.hpp"
#include "runtime/app/Settings.hpp"
#include "runtime/store/KeyValueStore.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/misc/Overlay.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/training/TrainingScreen.hpp"

// A headless stage with a guest profile of the test's own (the training
// tutorial already seen) and the screen switcher on the screen container.
class TrainingFixture : public ModalFixture {
protected:
    void SetUp() override {
        ModalFixture::SetUp();
        useOwnProfileStores();
        zandrel::PlayerData& p = zandrel::PlayerData::instance();
        p.initGuest();
        p.isTutorialFirstTime(zandrel::TrainingScreen::TUTORIAL.key);
        zandrel::TransitionScreen::instance().init(screen);
    }

    void TearDown() override {
        if (training) training->remove();
        training.reset();
        zandrel::PopUpHandler::removeIfBuilt();
        while (zandrel::Overlay::openLevels() > 0) zandrel::Overlay::hide();
        zandrel::TransitionScreen::instance().reset();
        zandrel::Scheduler::instance().reset();
        zandrel::SoundUtil::stopAllSFX(false);
        ModalFixture::TearDown();
    }

    // Builds the training centre over its frames and shows it; returns the frames the build took.
    int buildTraining() {
        training = std::make_shared<zandrel::TrainingScreen>();
        bool ready = false;
        training->init([&] { ready = true; }, nullptr);
        int n = 0;
        while (!ready && n < 20) {
            frames(1);
            ++n;
        }
        EXPECT_TRUE(ready);
        training->show(*screen);
        return n;
    }

    // A press and release on the middle of an object's bounds, and the pop-up's growth.
    void tapObject(const rt::DisplayObject& o, int after = 40) {
        const rt::Rect b = o.getBounds(nullptr);
        input().pointerDown(b.x + b.width / 2, b.y + b.height / 2);
        frames(1);
        input().pointerUp(b.x + b.width / 2, b.y + b.height / 2);
        frames(after);
    }
    bool popUpOpen() const { return zandrel::PopUpHandler::instance().isOpen(); }
    std::string popUpText() const {
        return popUpOpen() ? zandrel::PopUpHandler::instance().displayText()->text() : std::string();
    }

    std::shared_ptr<zandrel::TrainingScreen> training;
};
