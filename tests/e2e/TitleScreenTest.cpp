#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Harness.hpp"
#include "quorvengine/LanguageSelector.hpp"
#include "quorvengine/Localization.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/misc/TextDisplay.hpp"
#include "screens/start/StartScreen.hpp"

using zandrel::StartScreen;
using zandrel::e2e::Harness;

namespace {

std::shared_ptr<StartScreen> title(const Harness& h) { return std::dynamic_pointer_cast<StartScreen>(h.currentScreen()); }

// Boots to the title and returns once its show has run, with the clock at that frame.
std::shared_ptr<StartScreen> bootToShow(Harness& h) {
    EXPECT_TRUE(h.runUntil([&] { return title(h) && title(h)->state() == StartScreen::State::Entering; }));
    return title(h);
}

// Steps the clock until `ms` have passed since `from`, in frames of at most 16 ms.
void stepTo(Harness& h, int64_t from, int64_t ms) {
    while (h.app().timer() - from < ms) h.step(std::min<int64_t>(16, ms - (h.app().timer() - from)));
}

rt::Rect bounds(const rt::DisplayObject& o) { return o.getBounds(nullptr); }

bool inside(const rt::Rect& r, double w, double h) { return r.x >= 0 && r.y >= 0 && r.right() <= w && r.bottom() <= h; }

std::string str(const rt::Rect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + " x " +
           std::to_string(r.height) + ")";
}

}  // namespace

// After the entrance every piece stands whole on the screen, at full opacity,
// clear of the others, in every language shown here and on every screen shape.
TEST(TitleScreen, PiecesRestOnTheScreenAfterTheEntrance) {
    struct Case {
        int w, h;
        const char* language;
    };
    std::vector<Case> cases;
    for (auto [w, hgt] : {std::pair{960, 640}, {1280, 720}, {1024, 768}})
        for (const char* lang : {"English", "Khmer", "Thai", "Korean"}) cases.push_back({w, hgt, lang});

    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " " + c.language);
        Harness h({.width = c.w, .height = c.h, .language = c.language, .name = std::string("title-") + c.language});
        auto screen = bootToShow(h);
        ASSERT_TRUE(screen);
        stepTo(h, h.app().timer(), 5100);
        h.screenshot("entered");

        const rt::Rect bg = bounds(*screen->background());
        EXPECT_LE(bg.x, 0);
        EXPECT_LE(bg.y, 0);
        EXPECT_GE(bg.right(), c.w);
        EXPECT_GE(bg.bottom(), c.h);
        // Centred: what is cut off is cut evenly on both sides.
        EXPECT_NEAR(bg.x + bg.right(), c.w, 1.5);
        EXPECT_NEAR(bg.y + bg.bottom(), c.h, 1.5);

        struct Piece {
            const char* name;
            const rt::DisplayObject* object;
        } pieces[] = {{"logo", screen->logo().get()},
                      {"band", screen->band().get()},
                      {"manager", screen->manager().get()},
                      {"tap text", screen->tapText().get()},
                      {"selector", screen->selector().get()}};
        for (const Piece& p : pieces) {
            ASSERT_TRUE(p.object) << p.name;
            ASSERT_NE(p.object->stage(), nullptr) << p.name;
            const rt::Rect r = bounds(*p.object);
            EXPECT_FALSE(r.isEmpty()) << p.name;
            EXPECT_TRUE(inside(r, c.w, c.h)) << p.name << " " << str(r);
            EXPECT_DOUBLE_EQ(p.object->alpha, 1) << p.name;
            EXPECT_DOUBLE_EQ(p.object->scaleX, 1) << p.name;
            EXPECT_FALSE(rt::Tween::isTweening(p.object)) << p.name;
        }
        // Every piece of the table is found by its name and rests where the table puts it.
        for (const zandrel::LayoutPiece& piece : StartScreen::LAYOUT) {
            auto found = h.app().stage().descendantByName(piece.name);
            ASSERT_TRUE(found) << piece.name;
            const rt::Point at = zandrel::ScreenLayout::position(piece);
            EXPECT_DOUBLE_EQ(found->x, at.x) << piece.name;
            EXPECT_DOUBLE_EQ(found->y, at.y) << piece.name;
        }
        EXPECT_EQ(h.app().stage().descendantByName(StartScreen::NAME.tapText), screen->tapText());
        // The manager may stand in front of the stage's edge; nothing else meets.
        const std::pair<int, int> apart[] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 3}, {2, 3}, {1, 4}, {2, 4}, {3, 4}};
        for (auto [a, b] : apart) {
            rt::Rect overlap = bounds(*pieces[a].object).intersected(bounds(*pieces[b].object));
            EXPECT_TRUE(overlap.isEmpty()) << pieces[a].name << " and " << pieces[b].name << " overlap by " << str(overlap);
        }
        // The prompt is at the bottom centre (its shadow reaches a little further
        // right), 10 design units above the edge, its plate reaching into that margin.
        const rt::Rect tap = bounds(*screen->tapText());
        EXPECT_NEAR(tap.x + tap.right(), c.w, 5);
        const double sf = std::min(c.w / 960.0, c.h / 640.0);
        EXPECT_NEAR(tap.bottom(), c.h - (10 - StartScreen::TAP_PLATE_PAD) * sf, 1.5);
        // The selector keeps the top left corner, a margin in.
        const rt::Rect sel = bounds(*screen->selector());
        EXPECT_NEAR(sel.x, 0, StartScreen::SELECTOR_MARGIN * sf);
        EXPECT_NEAR(sel.y, 0, StartScreen::SELECTOR_MARGIN * sf);
        EXPECT_GT(sel.x, 0);
        EXPECT_GT(sel.y, 0);
    }
}

// The pieces wait off the screen and arrive on the entrance's schedule; the
// tap counts only from 2.7 s after show.
TEST(TitleScreen, EntranceFollowsItsSchedule) {
    Harness h({.width = 1280, .height = 720, .name = "title-entrance"});
    auto screen = bootToShow(h);
    ASSERT_TRUE(screen);
    const int64_t shown = h.app().timer();
    const double w = 1280, hgt = 720;

    // The band's centre waits half its height below the bottom edge, the
    // manager's half its width beyond the right edge, both unseen.
    EXPECT_NEAR(screen->band()->y, hgt + screen->band()->height() / 2, 0.5);
    EXPECT_NEAR(screen->manager()->x, w + screen->manager()->width() / 2, 0.5);
    EXPECT_DOUBLE_EQ(screen->band()->alpha, 0);
    EXPECT_DOUBLE_EQ(screen->manager()->alpha, 0);
    EXPECT_DOUBLE_EQ(screen->logo()->scaleX, 0);
    EXPECT_DOUBLE_EQ(screen->logo()->alpha, 0);
    EXPECT_DOUBLE_EQ(screen->tapText()->alpha, 0);

    // Each row: a moment after show, and what has or has not moved by then.
    struct Moment {
        int64_t ms;
        bool logoMoving, logoDone, bandMoving, bandDone, managerMoving, managerDone, tapTextShowing;
    } moments[] = {
        {990, false, false, false, false, false, false, false},
        {1500, true, false, false, false, false, false, false},
        {2010, false, true, true, false, false, false, false},
        {2400, false, true, true, false, true, false, false},
        {2610, false, true, false, true, true, false, false},
        {3100, false, true, false, true, false, true, true},
    };
    const double bandStartY = screen->band()->y, managerStartX = screen->manager()->x;
    for (const Moment& m : moments) {
        SCOPED_TRACE(std::to_string(m.ms) + " ms after show");
        stepTo(h, shown, m.ms);
        h.screenshot("at-" + std::to_string(m.ms) + "ms");
        const double logo = screen->logo()->scaleX;
        EXPECT_EQ(logo > 0 && logo != 1, m.logoMoving) << logo;
        EXPECT_EQ(logo == 1 && screen->logo()->alpha == 1, m.logoDone) << logo;
        const bool bandMoved = screen->band()->y != bandStartY;
        EXPECT_EQ(bandMoved && rt::Tween::isTweening(screen->band().get()) && screen->band()->alpha < 1, m.bandMoving);
        EXPECT_EQ(bandMoved && screen->band()->alpha == 1, m.bandDone);
        const bool managerMoved = screen->manager()->x != managerStartX;
        EXPECT_EQ(managerMoved && screen->manager()->alpha < 1, m.managerMoving);
        EXPECT_EQ(managerMoved && screen->manager()->alpha == 1, m.managerDone);
        EXPECT_EQ(screen->tapText()->alpha > 0, m.tapTextShowing);
        EXPECT_EQ(screen->state(), m.ms < 2700 ? StartScreen::State::Entering : StartScreen::State::WaitingForTap);
    }
}

// A tap on the stage just before 2.7 s is ignored; the tap is accepted from then on.
TEST(TitleScreen, ATapDuringTheEntranceIsIgnored) {
    Harness h({.width = 960, .height = 640, .name = "title-early-tap"});
    auto screen = bootToShow(h);
    ASSERT_TRUE(screen);
    const int64_t shown = h.app().timer();
    stepTo(h, shown, 2650);
    ASSERT_TRUE(h.tapNamed(StartScreen::NAME.logo));
    EXPECT_EQ(screen->state(), StartScreen::State::Entering);
    EXPECT_EQ(zandrel::Localization::LANGUAGE(), "English");
    stepTo(h, shown, 2716);
    EXPECT_EQ(screen->state(), StartScreen::State::WaitingForTap);
}

// A language change during the entrance rebuilds the prompt at once, whole
// and at full opacity, on the same line; the old one is gone and still.
TEST(TitleScreen, LanguageChangeRebuildsThePromptInPlace) {
    Harness h({.width = 1024, .height = 768, .name = "title-change"});
    auto screen = bootToShow(h);
    ASSERT_TRUE(screen);
    const int64_t shown = h.app().timer();
    stepTo(h, shown, 1200);  // the input is back; the prompt has not yet faded in
    auto before = screen->tapText();
    const rt::Rect old = bounds(*before);
    ASSERT_DOUBLE_EQ(before->alpha, 0);

    ASSERT_TRUE(h.tapNamed(StartScreen::NAME.selector));
    ASSERT_EQ(zandrel::Localization::LANGUAGE(), "Cantonese");
    auto after = screen->tapText();
    ASSERT_NE(after, before);
    EXPECT_EQ(before->stage(), nullptr);
    EXPECT_FALSE(rt::Tween::isTweening(before.get()));
    EXPECT_DOUBLE_EQ(after->alpha, 1);
    EXPECT_NE(after->stage(), nullptr);
    const rt::Rect now = bounds(*after);
    EXPECT_NEAR(now.bottom(), old.bottom(), 1);
    EXPECT_NEAR(now.x + now.right(), old.x + old.right(), 1);
    EXPECT_NE(now.width, old.width);
    EXPECT_EQ(screen->state(), StartScreen::State::Entering) << "the selector's click is not the tap";
    stepTo(h, shown, 5100);
    EXPECT_DOUBLE_EQ(screen->tapText()->alpha, 1);
    h.screenshot("cantonese");
}

// remove in the middle of the entrance takes everything off the display,
// stops every tween and the pending acceptance of the tap, and lets every
// picture go.
TEST(TitleScreen, RemoveLeavesNothingBehind) {
    Harness h({.width = 960, .height = 640, .name = "title-remove"});
    auto screen = bootToShow(h);
    ASSERT_TRUE(screen);
    const int64_t shown = h.app().timer();
    stepTo(h, shown, 2000);  // logo done, band moving, manager and prompt waiting

    std::vector<std::weak_ptr<rt::DisplayObject>> pieces = {screen->background(), screen->logo(), screen->band(),
                                                            screen->manager(), screen->tapText(), screen->selector()};
    // Tweens are kept by their owner's address: a tween left running would
    // still answer to it once the picture is gone.
    std::vector<const void*> owners;
    for (const auto& p : pieces) owners.push_back(p.lock().get());
    const rt::Container* parent = screen->logo()->parent()->parent();
    ASSERT_NE(parent, nullptr);
    const int parentChildren = parent->numChildren();
    EXPECT_TRUE(rt::Tween::isTweening(screen->band().get()));

    screen->remove();
    EXPECT_EQ(screen->state(), StartScreen::State::Removed);
    EXPECT_EQ(parent->numChildren(), parentChildren - 1);
    EXPECT_FALSE(screen->logo());
    EXPECT_FALSE(screen->selector());
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_TRUE(pieces[i].expired()) << "piece " << i << " is still held";
        if (auto p = pieces[i].lock()) {
            EXPECT_EQ(p->stage(), nullptr) << "piece " << i;
            EXPECT_FALSE(rt::Tween::isTweening(p.get())) << "piece " << i;
        }
    }
    for (size_t i = 0; i < owners.size(); ++i) EXPECT_FALSE(rt::Tween::isTweening(owners[i])) << "piece " << i;
    EXPECT_FALSE(rt::Tween::isTweening(screen.get()));
    stepTo(h, shown, 3500);
    EXPECT_EQ(screen->state(), StartScreen::State::Removed) << "the tap's acceptance must not arrive after remove";
}
