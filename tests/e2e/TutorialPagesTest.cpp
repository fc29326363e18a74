/*
 * Walks each tutorial listed in CLIPS page by page on a live app, checks that the panel's bounds
 * stay within the stage and takes a screenshot of each page. Each test builds a new Harness for
 * one language or one screen size, waits for the first screen switch and only then hands it to
 * photographEveryPage. Pages are turned by tapping the named arrow, so the tap handling is
 * exercised along with the drawing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Harness.hpp"
#include "quorvengine/Localization.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/geom/Rect.hpp"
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
