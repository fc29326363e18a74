// The studio from the map: a guest adds a song, drags one loop onto each of
// four rows, plays it back and hears every charted note of each loop where
// its block stands, saves it under a Thai title, practises it through the
// instrument picker and comes back to the mixer and then to the list. The
// mixer's states are photographed in Khmer and Korean too.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AudioMatch.hpp"
#include "Harness.hpp"
#include "Roads.hpp"
#include "quorvengine/Localization.hpp"
#include "runtime/app/Assets.hpp"
#include "runtime/audio/Audio.hpp"
#include "runtime/audio/AudioClip.hpp"
#include "screens/Tutorial.hpp"
#include "screens/game/GameMenuPopUp.hpp"
#include "screens/game/GameScreen.hpp"
#include "screens/game/InstrumentSelection.hpp"
#include "screens/mixer/MixerSampleTab.hpp"
#include "screens/mixer/MixerScreen.hpp"
#include "screens/songselection/SongSelectionScreen.hpp"
#include "songs/SongData.hpp"
#include "sounds/SoundReference.hpp"

namespace zandrel::e2e {
namespace {

constexpr double RATE = rt::AudioClip::RATE;
constexpr double FRAME_MS = 1000.0 / 60;
const std::string THAI_TITLE = "เพลงแรกของเรา";

struct Size {
    int width, height;
};

class MixerVisit : public ::testing::TestWithParam<Size> {
protected:
    void SetUp() override { PopUpHandler::removeIfBuilt(); }
    void TearDown() override { PopUpHandler::removeIfBuilt(); }
};

void closeTutorial(Harness& h, Tutorial& tutorial, const std::string& shot) {
    if (!tutorial.isOpen()) return;
    h.frames(40);
    h.screenshot(shot);
    ASSERT_TRUE(h.tapNamed(Tutorial::EXIT_BUTTON.name));
    h.frames(60);
}

TEST_P(MixerVisit, AGuestComposesHearsSavesAndPractisesASong) {
    const Size size = GetParam();
    rt::Audio::instance().useManualOutput();
    Harness h({size.width, size.height, Localization::TH, "mixer-" + std::to_string(size.width)});
    ASSERT_TRUE(h.waitForSwitch());
    PlayerData& profile = freshGuest();
    const int64_t cash = profile.cash();

    auto list = openPlace<SongSelectionScreen>(h, STUDIO);
    ASSERT_TRUE(list);
    closeTutorial(h, *list->tutorial(), "studio-tutorial");
    ASSERT_TRUE(h.tapNamed(SongSelectionScreen::ART.add));
    ASSERT_TRUE(h.waitForSwitch());
    auto mixer = std::dynamic_pointer_cast<MixerScreen>(h.currentScreen());
    ASSERT_TRUE(mixer);
    closeTutorial(h, *mixer->tutorial(), "tutorial");
    h.frames(30);
    h.screenshot("new-song");

    // One loop on each of four rows, one after the other.
    struct Placement {
        int row, tray, start;
    };
    const Placement placements[] = {{0, 1, 0}, {1, 0, 4000}, {2, 0, 8000}, {3, 0, 12000}};
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.row);
        ASSERT_TRUE(h.tapNamed(MixerScreen::rowName(p.row)));
        h.frames(40);
        ASSERT_EQ(mixer->sampleTab()->type(), p.row);
        if (p.row == 1) h.screenshot("tray-bass");
        dragLoop(h, *mixer, p.tray, p.row, p.start);
        h.frames(5);
        ASSERT_FALSE(mixer->heldSample());
        ASSERT_EQ(mixer->song()->sampleList.back().startTime, p.start);
        ASSERT_EQ(mixer->song()->sampleList.back().instrumentID, p.row);
    }
    ASSERT_EQ(mixer->samples().size(), 4u);
    EXPECT_TRUE(mixer->button(MixerScreen::SAVE)->isActive());
    h.screenshot("composed");

    // Playback, rendered frame by frame as a device would play it: what a
    // frame starts sounds from that frame's clock reading on.
    rt::Audio& audio = rt::Audio::instance();
    audio.stopAll();
    std::vector<float> heard;
    const auto play = middleOf(*mixer->button(MixerScreen::PLAY));
    h.press(play);
    h.step();
    h.release(play);  // playback starts on the release, at this clock reading
    ASSERT_TRUE(mixer->playing());
    const int64_t clock0 = h.app().timer();
    const int64_t startMark = clock0 - mixer->songTime();
    // The tap's own frame plays first.
    heard.resize(static_cast<size_t>(std::llround(FRAME_MS * RATE / 1000)) * 2);
    audio.render(heard.data(), heard.size() / 2);
    double clockMs = 0;
    bool photographed = false;
    int lightChecks = 0;
    while (mixer->playing()) {
        clockMs += FRAME_MS;
        h.step(static_cast<int64_t>(std::llround(clockMs)) - (h.app().timer() - clock0));
        const size_t upTo = static_cast<size_t>(std::llround((h.app().timer() - clock0 + FRAME_MS) * RATE / 1000));
        const size_t done = heard.size() / 2;
        heard.resize(upTo * 2);
        if (upTo > done) audio.render(heard.data() + done * 2, upTo - done);
        if (!mixer->playing()) break;
        const int t = mixer->songTime();
        // The blocks that sound now are lit, the others not.
        for (const auto& block : mixer->samples()) {
            const double start = (block->x - mixer->leftLimit()) / mixer->widthPerBeat() * 500;
            const double length = SoundReference::instance().getSoundDataByID(block->soundID)->length;
            EXPECT_EQ(block->alpha, t >= start && t < start + length ? 1 : 0.5) << "at " << t;
            ++lightChecks;
        }
        EXPECT_NEAR(mixer->playHead()->x, mixer->timeToX(t), 1e-9);
        if (!photographed && t >= 6000) {
            h.screenshot("playing");
            photographed = true;
        }
    }
    EXPECT_GT(lightChecks, 1000);
    EXPECT_DOUBLE_EQ(mixer->playHead()->x, mixer->leftLimit()) << "the end rewinds";

    // Every charted note of each loop is heard where its block puts it.
    double worst = 0;
    int checked = 0;
    for (const auto& block : mixer->samples()) {
        const SoundData& loop = *SoundReference::instance().getSoundDataByID(block->soundID);
        auto clip = rt::AudioClip::load(rt::Assets::path("music/" + loop.soundClass + ".ogg"));
        ASSERT_TRUE(clip.clip) << clip.error;
        const double blockStart = (block->x - mixer->leftLimit()) / mixer->widthPerBeat() * 500;
        for (const auto& note : loop.beatList) {
            if (note.st + 100 > loop.length) continue;  // the window would run into the next loop
            const double clock = static_cast<double>(startMark - clock0) + blockStart + note.st;
            const double d = driftAt(heard, static_cast<size_t>(std::llround(clock * RATE / 1000)), *clip.clip,
                                     static_cast<size_t>(std::llround(note.st * RATE / 1000)));
            EXPECT_LE(std::fabs(d), 2.0) << loop.soundClass << " note at " << note.st << " heard " << d << " ms off";
            worst = std::max(worst, std::fabs(d));
            ++checked;
        }
    }
    EXPECT_GT(checked, 20);
    std::printf("mixer playback: %d notes of 4 loops heard within %.2f ms of their blocks\n", checked, worst);

    // Saved under a Thai title, at once, since the song is new.
    ASSERT_TRUE(h.tapNamed(mixer->titleField()->name));
    h.type(THAI_TITLE);
    h.key(13);
    h.frames(5);
    EXPECT_EQ(mixer->song()->name, THAI_TITLE);
    const int id = mixer->song()->id;
    ASSERT_TRUE(h.tapNamed(mixer->button(MixerScreen::SAVE)->name));
    h.frames(40);
    EXPECT_EQ(PopUpHandler::instance().displayText()->text(), Localization::getTranslation(MixerScreen::TEXT.saveSuccess));
    h.screenshot("saved");
    tapOk(h);
    const PlayerData::Json* stored = profile.getSongDataById(id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->at("name"), THAI_TITLE);
    ASSERT_EQ(stored->at("array").size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(stored->at("array")[i]["st"], placements[i].start);
    EXPECT_FALSE(mixer->button(MixerScreen::SAVE)->isActive());

    // Practice through the picker, and back.
    ASSERT_TRUE(h.tapNamed(mixer->button(MixerScreen::PRACTICE)->name));
    ASSERT_TRUE(h.waitForSwitch());
    auto game = std::dynamic_pointer_cast<GameScreen>(h.currentScreen());
    ASSERT_TRUE(game);
    EXPECT_EQ(game->request().mode, PerformanceRequest::Mode::MixerPreview);
    ASSERT_EQ(game->state(), GameScreen::State::Picking);
    h.frames(30);
    h.screenshot("picker");
    ASSERT_TRUE(h.tapNamed(std::string(InstrumentSelection::NAME_PICTURE) + "2"));
    ASSERT_TRUE(h.tapNamed(InstrumentSelection::nameOf(InstrumentSelection::PLAY)));
    h.frames(300);
    EXPECT_EQ(game->state(), GameScreen::State::Running);
    h.screenshot("practice");
    h.frames(60 * 8);  // the achievement toast of the first saved song lies over the pause button until it leaves
    ASSERT_TRUE(h.tapNamed(GameScreen::NAME.pause));
    h.frames(40);
    ASSERT_TRUE(h.tapNamed(GameMenuPopUp::nameOf(GameMenuPopUp::EXIT)));
    h.frames(40);
    ASSERT_TRUE(h.waitForSwitch());
    mixer = std::dynamic_pointer_cast<MixerScreen>(h.currentScreen());
    ASSERT_TRUE(mixer);
    h.frames(30);
    EXPECT_EQ(mixer->song()->id, id);
    EXPECT_EQ(mixer->titleField()->text(), THAI_TITLE);
    EXPECT_EQ(mixer->samples().size(), 4u);
    EXPECT_FALSE(mixer->modified());
    h.screenshot("back-from-practice");

    // Nothing unsaved: Exit goes straight to the list, which holds the song.
    ASSERT_TRUE(h.tapNamed(mixer->button(MixerScreen::EXIT)->name));
    ASSERT_TRUE(h.waitForSwitch());
    list = std::dynamic_pointer_cast<SongSelectionScreen>(h.currentScreen());
    ASSERT_TRUE(list);
    h.frames(120);
    ASSERT_EQ(list->rows().size(), 1u);
    EXPECT_EQ(list->rows()[0]->id, id);
    h.screenshot("list-with-song");
    EXPECT_EQ(profile.cash(), cash) << "the guest bought nothing";
}

INSTANTIATE_TEST_SUITE_P(Sizes, MixerVisit, ::testing::Values(Size{960, 640}, Size{1024, 768}),
                         [](const auto& sizeInfo) { return std::to_string(sizeInfo.param.width); });

// The mixer's states in the longer scripts: a stored song, the random fill's
// question, playback, the unsaved-changes question.
class MixerTexts : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { PopUpHandler::removeIfBuilt(); }
    void TearDown() override { PopUpHandler::removeIfBuilt(); }
};

TEST_P(MixerTexts, EveryStateReadsInTheLanguage) {
    const std::string language = GetParam();
    Harness h({960, 640, language, "mixer-" + language});
    ASSERT_TRUE(h.waitForSwitch());
    PlayerData& profile = freshGuest();
    profile.isTutorialFirstTime(MixerScreen::TUTORIAL.key);
    SongData song("Night Drive", 0);
    for (auto [sound, start] : {std::pair{0, 0}, {13, 2000}, {77, 4000}, {24, 0}, {35, 1000}, {68, 6000}})
        ASSERT_GE(song.insertSample(start, sound), 0);
    ASSERT_TRUE(profile.saveSongData(song.getSongData()));
    TransitionScreen::instance().loadNextScreen(std::make_shared<MixerScreen>(), ScreenData(*profile.getSongDataById(0)));
    ASSERT_TRUE(h.waitForSwitch());
    auto mixer = std::dynamic_pointer_cast<MixerScreen>(h.currentScreen());
    ASSERT_TRUE(mixer);
    h.frames(60);
    h.screenshot("stored-song");
    ASSERT_TRUE(h.tapNamed(mixer->button(MixerScreen::RANDOM)->name));
    h.frames(40);
    h.screenshot("random-question");
    h.tap(middleOf(*PopUpHandler::instance().yesButton()));
    h.frames(40);
    EXPECT_GT(mixer->samples().size(), 6u);
    h.screenshot("random-fill");
    ASSERT_TRUE(h.tapNamed(mixer->button(MixerScreen::PLAY)->name));
    h.frames(400);
    EXPECT_TRUE(mixer->playing());
    h.screenshot("playing");
    ASSERT_TRUE(h.tapNamed(mixer->button(MixerScreen::STOP)->name));
    h.frames(10);
    ASSERT_TRUE(h.tapNamed(mixer->button(MixerScreen::EXIT)->name));
    h.frames(40);
    EXPECT_EQ(PopUpHandler::instance().displayText()->text(), Localization::getTranslation(MixerScreen::TEXT.unsavedExit));
    h.screenshot("unsaved-question");
}

INSTANTIATE_TEST_SUITE_P(Languages, MixerTexts, ::testing::Values(Localization::KH, Localization::KR),
                         [](const auto& row) { return std::string(row.param); });

}  // namespace
}  // namespace zandrel::e2e
