/*
 * Drives the training centre through a Harness that taps, steps frames and takes screenshots, and
 * checks what the player ends up seeing and owning. The usual path is openTraining, then train for
 * the pop-up's Yes, then watchAndLeave for the cutscene and the way back to the centre. The
 * helpers find the current screen by type, so a null result means that another screen is showing.
 * Player data, pop-up, store and transition are process-wide instances, so openTraining first
 * resets the guest and the cash. Waits come before reads, because positions and texts count only
 * once their motion has ended.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Harness.hpp"
#include "instruments/InstrumentReference.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/art/Clip.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/store/KeyValueStore.hpp"
#include "screens/Notification.hpp"
#include "screens/SharedText.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/Tutorial.hpp"
#include "screens/map/MapScreen.hpp"
#include "screens/misc/AnimatedBitmapSequence.hpp"
#include "screens/misc/PopUpButton.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/misc/TextDisplay.hpp"
#include "screens/stores/MusicStoreScreen.hpp"
#include "screens/stores/StoreSelection.hpp"
#include "screens/stores/StoreWindow.hpp"
#include "screens/training/MemberTrainingDisplay.hpp"
#include "screens/training/TrainingScreen.hpp"
#include "sounds/SoundData.hpp"
#include "sounds/SoundReference.hpp"

using zandrel::InstrumentReference;
using zandrel::MemberTrainingDisplay;
using zandrel::PlayerData;
using zandrel::TrainingScreen;
using zandrel::TransitionScreen;
using zandrel::e2e::Harness;

namespace {

// The cast gives null when another kind of screen is current, so the same call both fetches the
// centre and tests that the player is there.
std::shared_ptr<TrainingScreen> training(const Harness& h) {
    return std::dynamic_pointer_cast<TrainingScreen>(h.currentScreen());
}
std::shared_ptr<MemberTrainingDisplay> cutscene(const Harness& h) {
    return std::dynamic_pointer_cast<MemberTrainingDisplay>(h.currentScreen());
}

// Bounds taken against nullptr are in screen pixels, the space in which taps are given. A box at x
// 100 and 40 wide gives x 120.
rt::Point centre(const rt::DisplayObject& o) {
    const rt::Rect b = o.getBounds(nullptr);
    return {b.x + b.width / 2, b.y + b.height / 2};
}

// A guest with cash on the title screen, then straight to the training centre.
void openTraining(Harness& h, int64_t cash, bool skipTutorial) {
    // The switch to the first screen must finish before another is requested below. The helper
    // returns void because ASSERT_TRUE needs that of the function it stands in.
    ASSERT_TRUE(h.waitForSwitch());
    PlayerData& p = PlayerData::instance();
    p.initGuest();
    p.setCash(cash);
    // Called for its effect, with the answer dropped: asking once uses up the first visit, so the
    // screen loaded next does not open its tutorial over the members.
    if (skipTutorial) p.isTutorialFirstTime(TrainingScreen::TUTORIAL.key);
    TransitionScreen::instance().loadNextScreen(std::make_shared<TrainingScreen>());
    ASSERT_TRUE(h.waitForSwitch());
    ASSERT_TRUE(training(h));
}

// Taps a member, answers Yes and waits for the cutscene to be on screen.
void train(Harness& h, const char* member) {
    h.frames(140);  // the members move
    ASSERT_TRUE(h.tapNamed(member));
    // Time for the pop-up to open, since its Yes button is tapped at the place it has then.
    h.frames(40);
    auto& popUp = zandrel::PopUpHandler::instance();
    ASSERT_TRUE(popUp.isOpen());
    h.tap(centre(*popUp.yesButton()));
    ASSERT_TRUE(h.waitForSwitch());
    ASSERT_TRUE(cutscene(h));
}

// The texts at the cutscene's end: the level line clear of the member's
// face (the top two fifths of the character), the banner clear of the
// toasts' half of the screen and inside it, no text over another.
void expectTextsClearOfMemberAndToasts(Harness& h, const MemberTrainingDisplay& scene, const std::string& member) {
    const auto character = scene.clip()->namedClip(member);
    ASSERT_TRUE(character) << member;
    const rt::Rect body = character->getBounds(nullptr);
    // With a body 200 pixels high, the face is its top 80 pixels over the full width. The level
    // line may therefore cross the member lower down.
    const rt::Rect face{body.x, body.y, body.width, body.height * 0.4};
    const rt::Rect line = scene.levelTo()->getBounds(nullptr);
    const rt::Rect banner = scene.banner()->getBounds(nullptr);
    const rt::Rect hint = scene.hint()->getBounds(nullptr);
    const rt::Rect mask = scene.mask()->getBounds(nullptr);
    EXPECT_TRUE(line.intersected(face).isEmpty()) << "the level line covers the face of " << member;
    EXPECT_TRUE(line.intersected(hint).isEmpty());
    EXPECT_TRUE(line.intersected(banner).isEmpty());
    EXPECT_GE(line.x, mask.x);
    EXPECT_LE(line.right(), mask.right());
    // On a 1280-pixel stage the banner has to end by x 640.
    EXPECT_LE(banner.right(), h.app().stage().stageWidth() / 2) << "toasts come in over the right half";
    // EDGE is in layout units, so it is scaled to pixels first. The half pixel taken off allows
    // for rounding.
    const double margin = MemberTrainingDisplay::EDGE * zandrel::GlobalUtil::instance().scaleFactor - 0.5;
    EXPECT_GE(banner.x, mask.x + margin);
    EXPECT_GE(banner.y, mask.y + margin) << "the turned banner's corner off the picture's top edge";
    // Around the picture, where the screen is wider or taller, the training centre shows dimmed.
    const double w = h.app().stage().stageWidth(), hgt = h.app().stage().stageHeight();
    // One pixel of slack: a picture 1279.5 wide on a 1280 stage counts as filling it and needs no
    // backdrop. Otherwise the backdrop must reach past all four stage edges, or a bare strip would
    // show beside the picture.
    if (mask.width < w - 1 || mask.height < hgt - 1) {
        ASSERT_TRUE(scene.backdrop());
        const rt::Rect back = scene.backdrop()->getBounds(nullptr);
        EXPECT_LE(back.x, 0);
        EXPECT_LE(back.y, 0);
        EXPECT_GE(back.right(), w);
        EXPECT_GE(back.y + back.height, hgt);
    }
    // A toast is not certain to be on show here, so the overlap is tested only while one hangs in
    // the display tree.
    if (const auto& toast = zandrel::Notification::noticeBack(); toast && toast->parent()) {
        EXPECT_TRUE(banner.intersected(toast->getBounds(nullptr)).isEmpty());
    }
}

// Plays the cutscene on screen to its end (photographed at its start, its
// middle and its end), then taps it and returns to the training centre.
void watchAndLeave(Harness& h, const std::string& label, const std::string& member) {
    // Holding the pointer keeps the cutscene alive after the tap, when its state is still read.
    auto scene = cutscene(h);
    ASSERT_TRUE(scene);
    const auto clip = scene->clip();
    const int n = clip->totalFrames();
    // The cutscene runs the stage at 30 frames a second, which is why the steps below are 33
    // milliseconds long, about one clip frame each.
    EXPECT_EQ(h.app().stage().frameRate, 30);
    // Stepping also stops if the clip does, so a short clip cannot hang the loop. With 50 frames
    // the second target is 25, already passed at 30, and the second picture is taken at once.
    for (int want : {30, n / 2}) {
        while (clip->currentFrame() < want && clip->isPlaying()) h.step(33);
        h.screenshot(label + "-frame" + std::to_string(want));
    }
    // The guard limits the wait to 400 steps, about 13 seconds of clip time, so a clip that never
    // stops ends the loop instead of hanging the run.
    int guard = 0;
    while (clip->isPlaying() && guard++ < 400) h.step(33);
    // Clip frames count from one here: the last one equals totalFrames().
    EXPECT_EQ(clip->currentFrame(), n);
    h.frames(20, 33);  // the texts come in
    EXPECT_TRUE(scene->banner()->parent());
    expectTextsClearOfMemberAndToasts(h, *scene, member);
    h.screenshot(label + "-end");
    h.tap(centre(*scene->mask()));  // the middle of the picture
    // State, frame rate and quality are read before waiting for the switch. This pins them to the
    // tap that ends the scene and not to the screen that follows.
    EXPECT_EQ(scene->state(), MemberTrainingDisplay::State::Ended);
    EXPECT_EQ(h.app().stage().frameRate, 60);
    EXPECT_EQ(h.app().stage().quality, rt::RenderQuality::Low);
    ASSERT_TRUE(h.waitForSwitch());
    EXPECT_TRUE(training(h));
}

}  // namespace

// The starting cash is exactly the price of two trainings: 1000 - 200 leaves 800 for level 2, and
// 800 - 800 leaves 0 for level 3. The third attempt therefore meets an empty purse.
TEST(Training, AGuestTrainsKeshFromOneToThreeAndEachCutsceneReturns) {
    Harness h({.width = 1280, .height = 720, .name = "training"});
    openTraining(h, 1000, false);
    // The first visit opens the tutorial over the still members.
    h.frames(40);
    ASSERT_TRUE(training(h)->tutorial()->isOpen());
    h.screenshot("tutorial");
    // The tutorial has to be closed before a member is tapped, as it lies over them.
    ASSERT_TRUE(h.tapNamed(zandrel::Tutorial::EXIT_BUTTON.name));
    h.frames(60);
    ASSERT_FALSE(training(h)->tutorial()->isOpen());
    h.screenshot("centre");

    PlayerData& p = PlayerData::instance();
    train(h, "kesh");
    EXPECT_EQ(p.cash(), 800);
    EXPECT_EQ(p.getInstrumentLevel(InstrumentReference::DRUMS), 2);
    watchAndLeave(h, "kesh-2", "kesh");

    train(h, "kesh");
    EXPECT_EQ(p.cash(), 0);
    EXPECT_EQ(p.getInstrumentLevel(InstrumentReference::DRUMS), 3);
    // The cutscene lists the loops that the new level unlocks: three, each requiring level 3
    // itself and none left over from level 2.
    EXPECT_EQ(cutscene(h)->loops().size(), 3u);
    for (const auto* loop : cutscene(h)->loops()) EXPECT_EQ(loop->levelRequired, 3);
    watchAndLeave(h, "kesh-3", "kesh");

    // Back in the centre: the new level's name in its colour and no cash left for more.
    h.frames(60);
    const auto label = std::dynamic_pointer_cast<zandrel::TextDisplay>(training(h)->container()->childByName("keshLevel"));
    ASSERT_TRUE(label);
    h.screenshot("centre-after");
    ASSERT_TRUE(h.tapNamed("kesh"));
    h.frames(40);
    // Without cash the pop-up still opens, but as a notice closed with OK. Cash and level must be
    // the same as before the tap.
    EXPECT_TRUE(zandrel::PopUpHandler::instance().isOpen());
    h.screenshot("not-enough-cash");
    EXPECT_EQ(p.cash(), 0);
    EXPECT_EQ(p.getInstrumentLevel(InstrumentReference::DRUMS), 3);

    // OK, then the exit to the map.
    h.tap(centre(*zandrel::PopUpHandler::instance().okButton()));
    h.frames(40);
    ASSERT_TRUE(h.tapNamed(TrainingScreen::NAME_EXIT));
    ASSERT_TRUE(h.waitForSwitch());
    EXPECT_TRUE(std::dynamic_pointer_cast<zandrel::MapScreen>(h.currentScreen()));

    // The music store now offers the drum loops of level 3, and still not those of level 4.
    zandrel::TransitionScreen::instance().loadNextScreen(std::make_shared<zandrel::MusicStoreScreen>());
    ASSERT_TRUE(h.waitForSwitch());
    auto store = std::dynamic_pointer_cast<zandrel::MusicStoreScreen>(h.currentScreen());
    ASSERT_TRUE(store);
    h.frames(60);
    // A first visit to the store may open its own tutorial, which would be in the way of the tap
    // on the sample category.
    if (store->tutorial()->isOpen()) {
        ASSERT_TRUE(h.tapNamed(zandrel::Tutorial::EXIT_BUTTON.name));
        h.frames(60);
    }
    ASSERT_TRUE(h.tapNamed("MusicStoreSoundSample"));
    h.frames(60);
    h.screenshot("music-store-after-training");
    int levelThree = 0, levelFour = 0;
    const auto& tiles = store->window()->tiles();
    // Only the first shownTiles() entries are read. A tile's tag is the ID of the sound it offers.
    for (int i = 0; i < store->window()->shownTiles(); ++i) {
        const auto* sound = zandrel::SoundReference::instance().getSoundDataByID(tiles[static_cast<size_t>(i)]->tag);
        // Tiles without a sound, or for another instrument, say nothing about the drums level and
        // are passed over.
        if (!sound || sound->instrumentID != InstrumentReference::DRUMS) continue;
        if (sound->levelRequired == 3) {
            ++levelThree;
            EXPECT_TRUE(tiles[static_cast<size_t>(i)]->isActive()) << "loop " << sound->id;
        } else if (sound->levelRequired == 4) {
            ++levelFour;
            EXPECT_FALSE(tiles[static_cast<size_t>(i)]->isActive()) << "loop " << sound->id;
        }
    }
    // Without these counts the loop above would pass on a store that shows no drum loops at all.
    EXPECT_GT(levelThree, 0);
    EXPECT_GT(levelFour, 0);
}

// One harness serves the whole band, so each training also proves that the return from the one
// before left a usable centre. The cash is ample, and every member starts at level 1 on an
// instrument of their own, hence level 2 after each.
TEST(Training, EveryCutscenePlaysToItsEndAndATapReturns) {
    Harness h({.width = 960, .height = 640, .name = "training"});
    openTraining(h, 100000, true);
    for (const auto& m : TrainingScreen::MEMBERS) {
        SCOPED_TRACE(m.name);
        train(h, m.name);
        // Ties the cutscene to the member tapped: its art file name must contain the name listed
        // for that member.
        ASSERT_TRUE(cutscene(h)->clip()->artFile().find(m.cutscene) != std::string::npos);
        watchAndLeave(h, m.name, m.name);
        EXPECT_EQ(PlayerData::instance().getInstrumentLevel(m.type), 2);
    }
}

namespace {

// Each level name on its backing, with the member's whole drawing over all
// its frames, in screen pixels.
struct Tag {
    std::string member;
    // The name box joins the text with its backing. The body box joins the bounds of all frames,
    // so a raised arm in a single frame counts too.
    rt::Rect name, body;
    double x;  // the registration point, which the head is drawn over
};
// Measures by stepping each member through its whole animation, so it moves the clips while it
// works and puts them back afterwards.
std::vector<Tag> levelTags(TrainingScreen& screen) {
    std::vector<Tag> tags;
    for (const auto& m : screen.members()) {
        const auto back = screen.container()->childByName(m->name + TrainingScreen::NAME_LEVEL_BACK_SUFFIX);
        const auto name = screen.container()->childByName(m->name + TrainingScreen::NAME_LEVEL_SUFFIX);
        // A member lacking either piece is left out, which the caller notices by comparing the
        // number of tags with the number of members.
        if (!back || !name) continue;
        const int shown = m->currentIndex();
        rt::Rect body;
        // Frames of a member count from zero, matching currentIndex(), which was saved to restore
        // the pose.
        for (int k = 0; k < m->totalFrames(); ++k) {
            m->gotoAndStop(k);
            body = body.united(m->getBounds(nullptr));
        }
        m->gotoAndStop(shown);
        // gotoAndStop leaves the clip halted, so it has to be set going again.
        m->play();
        tags.push_back({m->name, back->getBounds(nullptr).united(name->getBounds(nullptr)), body, m->x});
    }
    return tags;
}

}  // namespace

TEST(Training, EveryLevelNameReadsAboveItsOwnMemberOnEveryShapeAndScript) {
    struct Case {
        int w, h;
        const char* language;
        int level;  // the members' level: the longest names of the language, the darkest colours
    };
    const Case cases[] = {
        {960, 640, "English", 9}, {1280, 720, "English", 4}, {1024, 768, "English", 10},
        {960, 640, "Khmer", 3},   {1280, 720, "Thai", 9},    {1024, 768, "Korean", 9},
    };
    for (const Case& c : cases) {
        const std::string shape = std::to_string(c.w) + "x" + std::to_string(c.h);
        SCOPED_TRACE(shape + " " + c.language);
        Harness h({.width = c.w, .height = c.h, .language = c.language, .name = "training-names"});
        ASSERT_TRUE(h.waitForSwitch());
        PlayerData& p = PlayerData::instance();
        p.initGuest();
        // Must come before the screen is loaded, as in openTraining, or the tutorial would cover
        // the names in the screenshot.
        p.isTutorialFirstTime(TrainingScreen::TUTORIAL.key);
        // Levels are raised directly in the player data, with no cash or cutscene, before the
        // screen is built from them.
        for (const auto& m : TrainingScreen::MEMBERS)
            while (p.getInstrumentLevel(m.type) < c.level) p.levelUpInstrument(m.type);
        TransitionScreen::instance().loadNextScreen(std::make_shared<TrainingScreen>());
        ASSERT_TRUE(h.waitForSwitch());
        auto screen = training(h);
        ASSERT_TRUE(screen);
        // The members walk in first; measured earlier, names and bodies would not be at their
        // resting places.
        h.frames(140);
        const auto tags = levelTags(*screen);
        ASSERT_EQ(tags.size(), TrainingScreen::MEMBERS.size());
        // Pixels per unit of the background art. Distances between drawings scale with it, while
        // the cash line further down uses scaleFactor.
        const double unit = zandrel::GlobalUtil::instance().bgScaleFactor;
        for (const Tag& t : tags) {
            SCOPED_TRACE(t.member);
            // Just above its own member: clear of it, and not floating over the next one.
            EXPECT_LE(t.name.bottom(), t.body.y + 0.5);
            // With a unit of 1 and a body top at 300, the name's lower edge may lie between 290
            // and 300.5.
            EXPECT_GE(t.name.bottom(), t.body.y - 10 * unit);
            const double middle = t.name.x + t.name.width / 2;
            // A tolerance of half the body's width means the name's middle may be anywhere over
            // the body, but not beside it.
            EXPECT_NEAR(middle, t.body.x + t.body.width / 2, t.body.width / 2);
            EXPECT_GE(t.name.x, 0);
            EXPECT_LE(t.name.right(), c.w);
            EXPECT_GE(t.name.y, 0);
            for (const Tag& other : tags) {
                // Compared by address, since both references run over the same vector: a name
                // always overlaps itself.
                if (&other == &t) continue;
                EXPECT_TRUE(t.name.intersected(other.name).isEmpty()) << "over the name of " << other.member;
                // Another member's head: the top of its drawing, about its registration point.
                const rt::Rect head{other.x - 35 * unit, other.body.y, 70 * unit, 50 * unit};
                EXPECT_TRUE(t.name.intersected(head).isEmpty()) << "over the head of " << other.member;
            }
        }
        // The white cash line stands on its ink plate, whatever lies behind, its text's corner
        // still 20 units from the screen's.
        const auto cash = std::dynamic_pointer_cast<rt::Container>(screen->container()->childByName(TrainingScreen::NAME_CASH));
        // Exactly two children, with the text read at index 1, so the plate has to be the first
        // and is drawn beneath it.
        ASSERT_TRUE(cash && cash->numChildren() == 2);
        const auto plate = cash->childByName(TrainingScreen::NAME_CASH_PLATE);
        ASSERT_TRUE(plate);
        const rt::Rect back = plate->getBounds(nullptr), text = cash->childAt(1)->getBounds(nullptr);
        const double sf = zandrel::GlobalUtil::instance().scaleFactor;
        EXPECT_NEAR(text.x, 20 * sf, 0.5);
        EXPECT_NEAR(text.y, 20 * sf, 0.5);
        // The plate must reach at least 6 units beyond the text on each side. With the text at 20,
        // its left edge is at 14 or less.
        EXPECT_GE(text.x - back.x, 6 * sf);
        EXPECT_GE(text.y - back.y, 6 * sf);
        EXPECT_GE(back.right() - text.right(), 6 * sf);
        EXPECT_GE(back.bottom() - text.bottom(), 6 * sf);
        // The level is part of the name because English comes up three times, at levels 9, 4 and
        // 10, and its pictures would otherwise share one name.
        h.screenshot(std::string("centre-") + c.language + "-" + std::to_string(c.level));
    }
}

TEST(Training, TheCentreReadsWellOnEveryScreenShape) {
    // The first pair fixes the type of the list, and the bare braces after it convert to that
    // type.
    for (auto [w, hgt] : {std::pair{960, 640}, {1280, 720}, {1024, 768}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(hgt));
        Harness h({.width = w, .height = hgt, .name = "training-shape"});
        openTraining(h, 12345, true);
        // Checked at rest, because members on their way in may still be partly off the screen.
        h.frames(140);
        auto screen = training(h);
        ASSERT_EQ(screen->members().size(), 6u);
        for (const auto& m : screen->members()) {
            const rt::Rect b = m->getBounds(nullptr);
            EXPECT_GE(b.x, 0) << m->name;
            EXPECT_LE(b.x + b.width, w) << m->name;
            EXPECT_LE(b.y + b.height, hgt) << m->name;
        }
        h.screenshot("centre");
    }
}

// Pairs each long script with a different screen shape and member, so that text width, picture
// margins and character outline vary together. watchAndLeave makes the actual checks.
TEST(Training, TheCutsceneTextsReadInTheLongestScripts) {
    struct Case {
        int w, h;
        const char* language;
        const char* member;
    };
    for (const Case& c : {Case{1024, 768, "Khmer", "kesh"}, Case{1280, 720, "Korean", "quessa"},
                          Case{960, 640, "Thai", "tev"}}) {
        SCOPED_TRACE(c.language);
        Harness h({.width = c.w, .height = c.h, .language = c.language, .name = "training-cutscene"});
        openTraining(h, 1000, true);
        train(h, c.member);
        watchAndLeave(h, std::string(c.language) + "-" + c.member, c.member);
    }
}

// A training the store cannot write: the notice reads whole in the longest
// scripts and on every shape, and the player stays in the centre. (One
// harness a test: the pop-up is built once per process, in its language.)
void trainUnsaved(int w, int hgt, const char* language) {
    Harness h({.width = w, .height = hgt, .language = language, .name = "training-unsaved"});
    openTraining(h, 1000, true);
    h.frames(140);
    ASSERT_TRUE(h.tapNamed("kesh"));
    h.frames(40);
    auto& popUp = zandrel::PopUpHandler::instance();
    ASSERT_TRUE(popUp.isOpen());
    // Refusal starts only once the pop-up is open, so the first write to fail is the one that Yes
    // sets off.
    ASSERT_TRUE(rt::KeyValueStore::instance().refuseWrites(true));
    h.tap(centre(*popUp.yesButton()));
    h.frames(60);
    // The store is shared by the whole process, so writing is allowed again before any check that
    // could end the test early.
    ASSERT_TRUE(rt::KeyValueStore::instance().refuseWrites(false));
    // The same pop-up stays open and now carries the notice in place of the question.
    ASSERT_TRUE(popUp.isOpen());
    EXPECT_EQ(popUp.displayText()->text(), zandrel::Localization::getTranslation(zandrel::SharedText::UNSAVED));
    const rt::Rect text = popUp.displayText()->getBounds(nullptr);
    const rt::Rect panel = popUp.main()->getBounds(nullptr);
    EXPECT_GE(text.x, panel.x);
    EXPECT_LE(text.right(), panel.right());
    EXPECT_GE(text.y, panel.y);
    EXPECT_LE(text.y + text.height, panel.y + panel.height);
    h.screenshot(std::string("unsaved-") + language);
    EXPECT_TRUE(training(h)) << "still in the centre";
    // The price of 200 has not been taken: a training that cannot be stored costs nothing.
    EXPECT_EQ(PlayerData::instance().cash(), 1000);
}

TEST(Training, AnUnsavedTrainingIsToldEnglish960x640) { trainUnsaved(960, 640, "English"); }
TEST(Training, AnUnsavedTrainingIsToldKhmer1024x768) { trainUnsaved(1024, 768, "Khmer"); }
TEST(Training, AnUnsavedTrainingIsToldKorean1280x720) { trainUnsaved(1280, 720, "Korean"); }
TEST(Training, AnUnsavedTrainingIsToldThai960x640) { trainUnsaved(960, 640, "Thai"); }
