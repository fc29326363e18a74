/*
 * Plays the training cutscenes and checks their frame scripts, texts, sound loops and the switch
 * back to the training screen. A table of scenes supplies the expected frame counts and nested
 * clips, and most tests either walk through it or take a row by its index. Some tests build a
 * scene directly on the screen container, while the one about repeated taps goes through
 * TransitionScreen, which then owns the change of screens. Time moves only through frames() and
 * run(), so each state is read at a known moment. The final test also writes contact sheets as PNG
 * files for viewing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "TrainingFixture.hpp"
#include "instruments/InstrumentReference.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/art/ArtError.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/art/Clip.hpp"
#include "runtime/display/BitmapData.hpp"
#include "screens/misc/TextDisplay.hpp"
#include "screens/training/MemberTrainingDisplay.hpp"
#include "sounds/SoundData.hpp"

using zandrel::InstrumentReference;
using zandrel::MemberTrainingDisplay;
using zandrel::TrainingScreen;
using zandrel::TransitionScreen;

namespace {

// One cutscene with what its last frame must leave behind. The nested clips in alsoStopped are
// paths parted by spaces, with a dot between parent and child; a null pointer means there are
// none.
struct SceneCase {
    const char* clip;
    const char* child;
    int frames;
    int childStopsAt;        // the child's own frame on the last frame; 0 where it just stops
    const char* alsoStopped; // further nested clips the last frame stops
    int instrument;
    const char* member;
};

// Tests refer to rows by index, SCENES[0] and SCENES[3], the latter for its drum loops and its
// child named kesh. New rows therefore belong at the end.
const std::vector<SceneCase> SCENES = {
    {"TrainingOrrikCutscene", "orrik", 170, 140, nullptr, InstrumentReference::BASS_GUITAR, "vtStr267"},
    {"TrainingTevCutscene", "tev", 302, 0, nullptr, InstrumentReference::ACOUSTIC_GUITAR, "vtStr576"},
    {"TrainingYennaCutscene", "yenna", 210, 0, nullptr, InstrumentReference::TAMBOURINE, "vtStr587"},
    {"TrainingKeshCutscene", "kesh", 180, 0, "kesh.cymbal1 kesh.cymbal2", InstrumentReference::DRUMS, "vtStr060"},
    {"TrainingIldraCutscene", "ildra", 211, 210, nullptr, InstrumentReference::ELECTRIC_GUITAR, "vtStr389"},
    {"TrainingQuessaCutscene", "quessa", 210, 0, nullptr, InstrumentReference::KEYBOARD, "vtStr357"},
};

// Packs a row into the form that init() and loadNextScreen() take.
zandrel::ScreenData request(const SceneCase& c, int level) {
    return zandrel::ScreenRequests::encode(zandrel::CutsceneRequest{c.clip, level, c.member, c.instrument});
}

// Splits at spaces. A null pointer counts as an empty string, and runs of spaces yield no empty
// words, so "a  b" gives "a" and "b".
std::vector<std::string> words(const char* s) {
    std::vector<std::string> out;
    std::string w;
    for (const char* p = s ? s : ""; ; ++p) {
        // The closing zero is handled like a space first, so that the last word is stored before
        // the loop ends.
        if (*p == ' ' || *p == 0) {
            if (!w.empty()) out.push_back(w);
            w.clear();
            if (*p == 0) break;
        } else {
            w += *p;
        }
    }
    return out;
}

class CutsceneTest : public TrainingFixture {
protected:
    // A cutscene built and shown directly on the screen container.
    std::shared_ptr<MemberTrainingDisplay> start(const SceneCase& c, int level = 2) {
        // The ready callback writes to a local variable, so init() has to call it before it
        // returns; the check right after it holds it to that. The caller removes the scene when
        // done.
        auto scene = std::make_shared<MemberTrainingDisplay>();
        bool ready = false;
        scene->init([&] { ready = true; }, request(c, level));
        EXPECT_TRUE(ready);
        scene->show(*screen);
        return scene;
    }
};

TEST_F(CutsceneTest, EachPlaysToItsEndWithItsFrameScriptsAndTheTextsOnTheFrameBefore) {
    for (const auto& c : SCENES) {
        SCOPED_TRACE(c.clip);
        auto scene = start(c);
        const auto& clip = scene->clip();
        ASSERT_EQ(clip->totalFrames(), c.frames);
        ASSERT_TRUE(clip->namedClip(c.child));
        // Zero stands for not seen yet, as clip frames count from 1.
        int textsAt = 0, tevNameFrame = 0;
        // The 30 extra rounds are a margin for steps that do not advance the clip; a clip that
        // never stops ends the loop too and fails the check after it.
        for (int i = 0; i < c.frames + 30 && clip->isPlaying(); ++i) {
            frames(1, 33);
            // Keeps only the first frame on which the text is on the screen. For the scene of 170
            // frames that has to be 169.
            if (!textsAt && scene->levelTo()->parent()) textsAt = clip->currentFrame();
            // Notes where the caption stands on frame 77, to be compared with its position at the
            // end of the scene, more than 200 frames later.
            if (clip->currentFrame() == 77 && std::string(c.child) == "tev")
                tevNameFrame = clip->namedClip("tev_name")->currentFrame();
        }
        EXPECT_FALSE(clip->isPlaying());
        EXPECT_EQ(clip->currentFrame(), c.frames);
        EXPECT_EQ(textsAt, c.frames - 1);
        EXPECT_TRUE(scene->hint()->parent());
        EXPECT_TRUE(scene->banner()->parent());
        const auto child = clip->namedClip(c.child);
        ASSERT_TRUE(child);
        EXPECT_FALSE(child->isPlaying());
        // A zero in the table means that only the stop is checked and not the frame it happened
        // on.
        if (c.childStopsAt) {
            EXPECT_EQ(child->currentFrame(), c.childStopsAt);
        }
        for (const auto& path : words(c.alsoStopped)) {
            const auto nested = clip->namedClip(path);
            ASSERT_TRUE(nested) << path;
            EXPECT_FALSE(nested->isPlaying()) << path;
        }
        if (std::string(c.child) == "tev") {
            // The caption stopped on frame 77 and stays there.
            const auto caption = clip->namedClip("tev_name");
            ASSERT_TRUE(caption);
            EXPECT_FALSE(caption->isPlaying());
            EXPECT_EQ(caption->currentFrame(), tevNameFrame);
        }
        // Stopped on the last frame, the clip stays there.
        frames(10, 33);
        EXPECT_EQ(clip->currentFrame(), c.frames);
        scene->remove();
    }
}

TEST_F(CutsceneTest, TheTextsComeGrowLeaveAndTheBannerSlidesIn) {
    auto scene = start(SCENES[0]);
    while (!scene->levelTo()->parent()) frames(1, 33);
    const double sf = zandrel::GlobalUtil::instance().scaleFactor;
    // Read on the very frame the texts appear, before their animations have moved: the line has no
    // size yet and the hint is still invisible.
    EXPECT_NEAR(scene->levelTo()->scaleX, 0, 1e-9);
    EXPECT_DOUBLE_EQ(scene->levelTo()->x, W() / 2);
    EXPECT_DOUBLE_EQ(scene->hint()->alpha, 0);
    EXPECT_DOUBLE_EQ(scene->banner()->rotation, MemberTrainingDisplay::BANNER_TURN);
    run(0.6);
    EXPECT_NEAR(scene->levelTo()->scaleX, 1, 1e-9);
    EXPECT_NEAR(scene->hint()->alpha, 1, 1e-9);
    // The line below the middle, above the hint; the banner at the top left,
    // moved in from its point only as far as its turned corners need to keep
    // a margin inside the picture.
    EXPECT_NEAR(scene->levelTo()->y, 0.8 * 640 * sf, 1);
    // The bounds are those of the turned banner, so they reach further out than its own position
    // tells. Both are needed below: the position shows whether it was moved, the bounds whether it
    // fits.
    const rt::Rect banner = scene->banner()->getBounds(screen.get());
    const double margin = MemberTrainingDisplay::EDGE * sf;
    EXPECT_GE(scene->banner()->x, 0.2 * 960 * sf - 1e-9);
    EXPECT_GE(scene->banner()->y, 0.115 * 640 * sf - 1e-9);
    EXPECT_GE(banner.x, margin - 0.5);
    EXPECT_GE(banner.y, margin - 0.5);
    // On each axis one of two things must hold: the edge rests on the margin, so the banner was
    // moved just far enough, or the banner still stands at its planned point, which is 192 across
    // at a scale of 1.
    EXPECT_TRUE(std::abs(banner.x - margin) < 0.5 || std::abs(scene->banner()->x - 0.2 * 960 * sf) < 1e-9)
        << "moved right only to its margin";
    EXPECT_TRUE(std::abs(banner.y - margin) < 0.5 || std::abs(scene->banner()->y - 0.115 * 640 * sf) < 1e-9)
        << "moved down only to its margin";
    const rt::Rect hint = scene->hint()->getBounds(screen.get());
    // The lower right corner keeps 20 units from both edges, so it lies at 940 and 620 when the
    // scale is 1.
    EXPECT_NEAR(hint.x + hint.width, 960 * sf - 20 * sf, 1);
    EXPECT_NEAR(hint.y + hint.height, 640 * sf - 20 * sf, 1);
    // Brings the time since the texts appeared to 4.7 seconds, by which the level line has left
    // while the hint stays.
    run(4.1);
    EXPECT_FALSE(scene->levelTo()->parent());  // risen, faded and gone
    EXPECT_TRUE(scene->hint()->parent());
    scene->remove();
}

TEST_F(CutsceneTest, FrameRateAndQualityAreSetForThePlayAndPutBackByAnEarlyTap) {
    // Values that differ from the scene's own 30 and Medium, so that putting them back can be told
    // from never having changed them.
    stage().frameRate = 60;
    stage().quality = rt::RenderQuality::High;
    auto scene = start(SCENES[3]);
    EXPECT_EQ(stage().frameRate, 30);
    EXPECT_EQ(stage().quality, rt::RenderQuality::Medium);
    frames(20, 33);  // long before the texts
    const rt::Rect b = scene->mask()->getBounds(nullptr);
    input().pointerDown(b.x + b.width / 2, b.y + b.height / 2);
    input().pointerUp(b.x + b.width / 2, b.y + b.height / 2);
    // No frame runs between the release and these checks: the tap must end the scene, restore the
    // stage and choose the next screen at once.
    EXPECT_EQ(scene->state(), MemberTrainingDisplay::State::Ended);
    EXPECT_EQ(stage().frameRate, 60);
    EXPECT_EQ(stage().quality, rt::RenderQuality::High);
    EXPECT_FALSE(scene->clip()->isPlaying());
    EXPECT_FALSE(scene->clip()->namedClip("kesh")->isPlaying());
    EXPECT_FALSE(scene->levelTo()->parent());
    EXPECT_TRUE(std::dynamic_pointer_cast<TrainingScreen>(TransitionScreen::instance().currentScreen()));
    for (int i = 0; i < 300 && TransitionScreen::instance().state() != TransitionScreen::State::Idle; ++i) frames(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<TrainingScreen>(TransitionScreen::instance().currentScreen()));
}

TEST_F(CutsceneTest, ATapDuringTheSwitchOrASecondTapDoesNothing) {
    stage().frameRate = 60;
    TransitionScreen::instance().loadNextScreen(std::make_shared<MemberTrainingDisplay>(), request(SCENES[0], 3));
    auto scene = std::dynamic_pointer_cast<MemberTrainingDisplay>(TransitionScreen::instance().currentScreen());
    ASSERT_TRUE(scene);
    int tries = 0;
    // Calls end() in each frame of the switch, when it must have no effect. The count of tries
    // stops a switch that never finishes, and the assertion after the loop tells that apart from
    // success.
    while (TransitionScreen::instance().state() != TransitionScreen::State::Idle && tries++ < 300) {
        scene->end();  // during the build and the opening circle
        frames(1);
    }
    ASSERT_EQ(TransitionScreen::instance().state(), TransitionScreen::State::Idle);
    EXPECT_EQ(TransitionScreen::instance().currentScreen(), scene);
    EXPECT_EQ(scene->state(), MemberTrainingDisplay::State::Playing);
    scene->end();
    const auto next = TransitionScreen::instance().currentScreen();
    EXPECT_TRUE(std::dynamic_pointer_cast<TrainingScreen>(next));
    // A second switch would put a new screen in place of next, so comparing the pointers shows
    // that none took place.
    scene->end();  // the second tap
    EXPECT_EQ(TransitionScreen::instance().currentScreen(), next);
    EXPECT_EQ(stage().frameRate, 60);
    for (int i = 0; i < 300 && TransitionScreen::instance().state() != TransitionScreen::State::Idle; ++i) frames(1);
    EXPECT_EQ(TransitionScreen::instance().currentScreen(), next);
}

TEST_F(CutsceneTest, LoopsOfTheNewLevelElseTheLevelOneLoops) {
    struct LoopCase {
        int type, level;
        size_t count;
        int levelPlayed;
    };
    // Bass has no loop of level 3: its five level-1 loops; drums have three at every level.
    for (const auto& c : std::vector<LoopCase>{{InstrumentReference::BASS_GUITAR, 3, 5, 1},
                                               {InstrumentReference::DRUMS, 3, 3, 3},
                                               {InstrumentReference::DRUMS, 7, 3, 7}}) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " level " + std::to_string(c.level));
        // Asks for loops of the given level and falls back to level 1 if there are none.
        // levelPlayed is the level the loops found really have: 1 for the bass at 3, but 7 for the
        // drums at 7.
        const auto loops = MemberTrainingDisplay::loopsFor(c.type, c.level);
        ASSERT_EQ(loops.size(), c.count);
        for (const auto* s : loops) {
            EXPECT_EQ(s->instrumentID, c.type);
            EXPECT_EQ(s->levelRequired, c.levelPlayed);
        }
    }
    // The cutscene starts the first and leaves it without its completion.
    auto scene = start(SCENES[3], 3);
    ASSERT_EQ(scene->loops().size(), 3u);
    EXPECT_EQ(scene->loopIndex(), 0u);
    // Removing the scene has to drop its list of loops and give up its channel, so that no loop
    // goes on after the picture is gone.
    scene->remove();
    EXPECT_TRUE(scene->loops().empty());
    EXPECT_EQ(scene->channel(), zandrel::SoundUtil::NO_CHANNEL);
}

TEST_F(CutsceneTest, AFrameScriptNamingAMissingChildFailsWhenTheArtLoads) {
    for (const char* file : {"TrainingNobodyCutscene", "TrainingDeepCutscene"}) {
        SCOPED_TRACE(file);
        const std::string path = std::string(ZANDREL_TRAINING_FIXTURES) + "/" + file + ".clip.json";
        try {
            // Loading itself has to throw. The line after it is reached only if it did not, and
            // the message must name the file so that the faulty art can be found.
            rt::ArtLibrary::loadFile(path);
            ADD_FAILURE() << "loaded";
        } catch (const rt::ArtError& e) {
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
        }
    }
    // Every cutscene of the game loads.
    for (const auto& c : SCENES) EXPECT_NO_THROW(rt::ArtLibrary::load(c.clip)) << c.clip;
}

// Every 10th frame of each cutscene, as it plays, on one sheet (written for
// looking at); the story must move from sample to sample.
TEST_F(CutsceneTest, SheetsOfEveryTenthFrame) {
    std::filesystem::create_directories(ZANDREL_TRAINING_SHEETS);
    constexpr double SCALE = 0.2;
    // A cell is the 960 by 640 picture at a fifth of its size.
    constexpr int CW = 192, CH = 128, COLUMNS = 6;
    for (const auto& c : SCENES) {
        SCOPED_TRACE(c.clip);
        auto scene = start(c);
        const auto& clip = scene->clip();
        // Rounds up, so a last part of less than ten frames gets a sample too: 170 frames give 17
        // samples in 3 rows, 211 give 22 in 4.
        const int samples = (c.frames + 9) / 10;
        const int rows = (samples + COLUMNS - 1) / COLUMNS;
        rt::BitmapData sheet(COLUMNS * CW, rows * CH, 0xFF000000);
        std::vector<uint32_t> previous;
        int same = 0;
        for (int k = 0; k < samples; ++k) {
            // Samples fall on frames 1, 11, 21 and so on. The loop below also ends when the clip
            // stops, so it cannot wait for a frame that never comes.
            const int want = 1 + 10 * k;
            while (clip->currentFrame() < want && clip->isPlaying()) frames(1, 33);
            // Divides by the clip's own scale so that the two multiplied give 0.2 for every scene;
            // a clip at scale 2 is converted with 0.1.
            auto item = zandrel::BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*clip, SCALE / clip->scaleX,
                                                                                           SCALE / clip->scaleY);
            ASSERT_TRUE(item);
            std::vector<uint32_t> cell(CW * CH, 0xFF000000);
            for (int y = 0; y < CH; ++y)
                for (int x = 0; x < CW; ++x) {
                    // Cell pixel 0, 0 is matched with the clip's origin in the bitmap. With an
                    // xOrigin of 30, column 0 of the cell reads column 30, and art left of the
                    // origin is cropped.
                    const int sx = x + item->xOrigin, sy = y + item->yOrigin;
                    // Places that the bitmap does not cover keep the opaque black the cell was
                    // filled with.
                    if (sx < 0 || sy < 0 || sx >= item->bitmapData->width() || sy >= item->bitmapData->height()) continue;
                    const uint32_t px = item->bitmapData->getPixel32(sx, sy);
                    cell[y * CW + x] = px | 0xFF000000;
                }
            // Cells fill the sheet row by row: sample 7 goes to column 1 of row 1, at 192 across
            // and 128 down.
            for (int y = 0; y < CH; ++y)
                for (int x = 0; x < CW; ++x) sheet.setPixel32((k % COLUMNS) * CW + x, (k / COLUMNS) * CH + y, cell[y * CW + x]);
            // Counts samples equal to the one before. On the first round previous is empty, so it
            // never matches.
            same += cell == previous;
            previous = std::move(cell);
        }
        EXPECT_EQ(same, 0);
        EXPECT_TRUE(sheet.writePng(std::string(ZANDREL_TRAINING_SHEETS) + "/sheet-" + c.clip + ".png"));
        scene->remove();
    }
}

}  // namespace
