#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "Harness.hpp"
#include "quorvengine/Localization.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/art/Clip.hpp"
#include "runtime/geom/Rect.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/Tutorial.hpp"

using zandrel::ClickableObject;
using zandrel::Localization;
using zandrel::Tutorial;
using zandrel::e2e::Harness;

namespace {

const char* const CLIPS[] = {
    "TutorialScreenMap",        "TutorialScreenHQ",         "TutorialScreenBank",
    "TutorialScreenCandyStore", "TutorialScreenMusicStore", "TutorialScreenTraining",
    "TutorialScreenMixer",      "TutorialScreenSongSelectMixer",
};

// Every page of every tutorial, opened over the title screen as a host opens
// it and turned with its arrow, photographed once it has come to rest. The
// panel with its close button and arrows stays on the screen.
void photographEveryPage(Harness& h) {
    const double w = h.app().stage().stageWidth(), ht = h.app().stage().stageHeight();
    for (const char* clip : CLIPS) {
        SCOPED_TRACE(clip);
        auto host = std::make_shared<rt::Container>();
        h.app().stage().addChild(host);
        Tutorial tutorial(clip, [](ClickableObject&) {});
        host->addChild(tutorial.tutorialButton());
        tutorial.showTutorial([] {});
        h.frames(40);
        for (int page = 0; page < tutorial.pageCount(); ++page) {
            // The bounds are taken in the stage's coordinates so that they can be compared with w
            // and ht directly.
            rt::Rect bounds = tutorial.panel()->getBounds(&h.app().stage());
            EXPECT_GE(bounds.x, 0) << "page " << page + 1;
            EXPECT_GE(bounds.y, 0) << "page " << page + 1;
            EXPECT_LE(bounds.x + bounds.width, w) << "page " << page + 1;
            EXPECT_LE(bounds.y + bounds.height, ht) << "page " << page + 1;
            h.screenshot(std::string(clip) + "-" + std::to_string(page + 1));
            // The last page is photographed but not turned: a tutorial of three pages gives three
            // pictures and two taps.
            if (page + 1 == tutorial.pageCount()) break;
            // A failed ASSERT returns from this helper only, so the remaining clips are skipped
            // while the calling test goes on to its next language or size.
            ASSERT_TRUE(h.tapNamed(Tutorial::RIGHT_ARROW.name));
            h.frames(40);
            ASSERT_EQ(tutorial.currentPage(), page + 1);
        }
        tutorial.remove();
        host->removeFromParent();
        h.frames(40);
    }
}

// Whether `inner` lies inside `outer` at least `margin` from each of its edges.
bool inside(const rt::Rect& inner, const rt::Rect& outer, double margin) {
    return inner.x >= outer.x + margin && inner.y >= outer.y + margin &&
           inner.x + inner.width <= outer.x + outer.width - margin &&
           inner.y + inner.height <= outer.y + outer.height - margin;
}

std::string describe(const rt::Rect& r) {
    std::ostringstream out;
    out << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
    return out.str();
}

}  // namespace

TEST(TutorialPages, EveryPageInEveryLanguage) {
    for (const std::string& language : Localization::languages()) {
        SCOPED_TRACE(language);
        Harness h({.width = 960, .height = 640, .language = language, .name = "tutorial-" + language});
        ASSERT_TRUE(h.waitForSwitch());
        photographEveryPage(h);
    }
}

TEST(TutorialPages, EveryPageOnWideAndSquarerScreens) {
    for (auto [width, height] : {std::pair{1280, 720}, std::pair{1024, 768}}) {
        Harness h({.width = width, .height = height, .language = Localization::EN, .name = "tutorial-English"});
        ASSERT_TRUE(h.waitForSwitch());
        photographEveryPage(h);
    }
}

// The texts are drawn into the page pictures, where the layout check of the
// screenshots cannot see them: every text of every page, in every language,
// keeps its ink inside the box the page art draws for it ("textBox…"), clear
// of the box's outline, and every box keeps off the page's coloured frame.
TEST(TutorialPages, EveryTextKeepsInsideItsBoxInEveryLanguage) {
    constexpr double CLEAR = 8;   // clip units inside a box's outer edge: its 3-unit outline and some air
    constexpr double FRAME = 20;  // clip units inside the page's outer edge: the 14-unit frame, its outline and air
    for (const std::string& language : Localization::languages()) {
        Harness h({.width = 960, .height = 640, .language = language, .name = "tutorial-boxes"});
        ASSERT_TRUE(h.waitForSwitch());
        for (const char* clip : CLIPS) {
            Tutorial tutorial(clip, [](ClickableObject&) {});
            const int pages = rt::ArtLibrary::load(clip)->totalFrames();
            for (int page = 0; page < pages; ++page) {
                auto composed = tutorial.composePage(page);
                const rt::Rect sheet = composed->contentBounds();
                std::vector<rt::Rect> boxes;
                for (const auto& child : composed->children()) {
                    if (!child->name.starts_with("textBox")) continue;
                    boxes.push_back(child->getBounds(composed.get()));
                    EXPECT_TRUE(inside(boxes.back(), sheet, FRAME)) << clip << " page " << page + 1 << ": " << child->name
                                                                    << " " << describe(boxes.back())
                                                                    << " on the frame of the page " << describe(sheet);
                }
                for (const auto& child : composed->children()) {
                    auto field = std::dynamic_pointer_cast<rt::TextField>(child);
                    if (!field) continue;
                    const rt::Rect b = field->textBounds();
                    const rt::Rect ink{field->x + b.x, field->y + b.y, b.width, b.height};
                    const rt::Rect* box = nullptr;
                    for (const rt::Rect& r : boxes)
                        if (r.contains({field->x + 1, field->y + 1})) box = &r;
                    ASSERT_TRUE(box) << language << " " << clip << " page " << page + 1 << ": no box under \""
                                     << field->text() << "\"";
                    EXPECT_TRUE(inside(ink, *box, CLEAR)) << language << " " << clip << " page " << page + 1 << ": \""
                                                          << field->text() << "\" ink " << describe(ink)
                                                          << " in its box " << describe(*box);
                }
            }
            tutorial.remove();
        }
    }
}
