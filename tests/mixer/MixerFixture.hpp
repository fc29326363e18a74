#pragma once

// A mixer on a headless stage for a fresh guest who has read its tutorial,
// with the hand movements a player makes on it.
#include <algorithm>
#include <memory>
#include <string>

#include "../modal/ModalFixture.hpp"
#include "assignments/AssignmentManager.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/utils/Scheduler.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/misc/Overlay.hpp"
#include "screens/misc/PopUpButton.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/mixer/MixerSampleTab.hpp"
#include "screens/mixer/MixerScreen.hpp"
#include "songs/SongData.hpp"
#include "sounds/SoundReference.hpp"

class MixerFixture : public ModalFixture {
protected:
    using MixerScreen = zandrel::MixerScreen;
    using Json = zandrel::PlayerData::Json;

    void SetUp() override {
        ModalFixture::SetUp();
        useOwnProfileStores();
        zandrel::PlayerData& p = zandrel::PlayerData::instance();
        p.initGuest();
        p.resetData();
        p.isTutorialFirstTime(MixerScreen::TUTORIAL.key);  // seen
        zandrel::TransitionScreen::instance().init(screen);
    }

    void TearDown() override {
        if (mixer) mixer->remove();
        mixer.reset();
        zandrel::PopUpHandler::removeIfBuilt();
        while (zandrel::Overlay::openLevels() > 0) zandrel::Overlay::hide();
        zandrel::TransitionScreen::instance().reset();
        zandrel::Scheduler::instance().reset();
        zandrel::AssignmentManager::instance().restart(zandrel::AssignmentManager::defaultRandom());
        zandrel::PlayerData::instance().setCatalogue(zandrel::ProfileCatalogue::defaults());
        ModalFixture::TearDown();
    }

    // The mixer built with the data and shown, row 0 selected and its tray in.
    void open(const zandrel::ScreenData& data = nullptr) {
        if (mixer) mixer->remove();
        mixer = std::make_shared<MixerScreen>();
        bool ready = false;
        mixer->init([&] { ready = true; }, data);
        ASSERT_TRUE(ready);
        mixer->show(*screen);
        run(0.5);
    }

    static rt::Point middleOf(const rt::DisplayObject& o) {
        const rt::Rect b = o.getBounds(nullptr);
        return {b.x + b.width / 2, b.y + b.height / 2};
    }
    void selectRow(int type) {
        pressAt(*mixer->rowButtons().at(static_cast<size_t>(type)));
        run(0.6);
    }
    // Where the finger goes for a block's left edge to fall just right of
    // the beat line of `ms` (snapping takes it onto the line).
    rt::Point fingerFor(int ms, int soundID, int type) const {
        const double w = blockWidth(soundID);
        return {mixer->timeToX(ms) - mixer->scrollOffset() + w / 4 + 2, mixer->rowLine(type)};
    }
    double blockWidth(int soundID) const {
        return mixer->widthPerBeat() * zandrel::SoundReference::instance().getSoundDataByID(soundID)->length / 500.0;
    }
    // The tray's k-th loop picked up and let go at `to`.
    void dropFromTray(int k, rt::Point to) {
        const auto& button = mixer->sampleTab()->buttons().at(static_cast<size_t>(k));
        const rt::Point from = middleOf(*button);
        input().pointerDown(from.x, from.y);
        frames(1);
        input().pointerMove(from.x - 80, from.y);
        frames(1);
        input().pointerMove(to.x, to.y);
        frames(1);
        input().pointerUp(to.x, to.y);
        frames(1);
    }
    // A placed block grabbed at its middle, picked up by a one-pixel move, and
    // moved on by (dx, dy).
    void dragBlock(const rt::DisplayObject& block, double dx, double dy) {
        const rt::Point from = middleOf(block);
        input().pointerDown(from.x, from.y);
        frames(1);
        input().pointerMove(from.x + 1, from.y);
        frames(1);
        input().pointerMove(from.x + 1 + dx, from.y + dy);
        frames(1);
        input().pointerUp(from.x + 1 + dx, from.y + dy);
        frames(1);
    }
    // The title typed into the field as a player does: the field opened
    // with its text selected, the new text over it (or the text deleted),
    // and Enter.
    void typeTitle(const std::string& title) {
        pressAt(*mixer->titleField());
        if (title.empty())
            input().keyDown(8, 0);
        else
            input().textInput(title);
        input().keyDown(13, 0);
        frames(1);
    }
    // The loop on the tray's k-th button for the shown row.
    int trayLoop(int k) const { return mixer->sampleTab()->buttons().at(static_cast<size_t>(k))->tag; }
    std::string popUpText() const {
        auto& p = zandrel::PopUpHandler::instance();
        return p.isOpen() ? p.displayText()->text() : std::string();
    }
    void answer(bool yes) {
        auto& p = zandrel::PopUpHandler::instance();
        pressAt(yes ? *p.yesButton() : *p.noButton());
        run(0.7);
    }
    void ok() {
        pressAt(*zandrel::PopUpHandler::instance().okButton());
        run(0.7);
    }
    zandrel::IScreenPtr next() const { return zandrel::TransitionScreen::instance().currentScreen(); }

    // A record of loops (sound id, start) in the order given.
    static Json record(int id, const std::string& name, std::initializer_list<std::pair<int, int>> loops) {
        Json array = Json::array();
        int length = 0;
        for (const auto& [sound, start] : loops) {
            array.push_back({{"id", sound}, {"st", start}});
            length = std::max(length, start + zandrel::SoundReference::instance().getSoundDataByID(sound)->length - 1);
        }
        return {{"name", name}, {"id", id}, {"published", false}, {"length", length}, {"array", array}};
    }

    std::shared_ptr<MixerScreen> mixer;
};
