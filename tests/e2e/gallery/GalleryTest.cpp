/*
 * Runs the app once for each combination of size and language and photographs each registered page
 * in its listed moments. A page's name is passed as screen data, from which GalleryScreen builds
 * the page, and it also prefixes the screenshot names. Each shot's action runs first and its
 * picture is taken straight afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "GalleryPages.hpp"
#include "GalleryScreen.hpp"
#include "Harness.hpp"
#include "quorvengine/Localization.hpp"
#include "screens/TransitionScreen.hpp"

using zandrel::Localization;
using zandrel::TransitionScreen;
using zandrel::e2e::GalleryPages;
using zandrel::e2e::GalleryScreen;
using zandrel::e2e::Harness;

namespace {

struct Setting {
    int width, height;
    const char* language;
};

class Gallery : public ::testing::TestWithParam<Setting> {};

// Every registered page, opened through the screen switcher like any screen,
// photographed in each of its moments.
TEST_P(Gallery, EveryPageInItsStates) {
    const Setting& s = GetParam();
    Harness h({.width = s.width, .height = s.height, .language = s.language,
               .name = std::string("gallery-") + s.language});
    ASSERT_TRUE(h.waitForSwitch());
    ASSERT_EQ(Localization::LANGUAGE(), s.language);
    // With an empty registry the loop below would run no checks and the test would pass without
    // having tested a page.
    ASSERT_FALSE(GalleryPages::names().empty());
    for (const std::string& name : GalleryPages::names()) {
        SCOPED_TRACE(name);
        auto screen = std::make_shared<GalleryScreen>();
        TransitionScreen::instance().loadNextScreen(screen, name);
        ASSERT_TRUE(h.waitForSwitch());
        ASSERT_NE(screen->page(), nullptr);
        // The shots run in order because later ones start from the state earlier ones leave, such
        // as a held press. Their actions may capture the page, so they must finish before the next
        // screen replaces this one.
        for (const auto& shot : screen->page()->shots()) {
            shot.action(h);
            EXPECT_TRUE(std::filesystem::exists(h.screenshot(name + "-" + shot.label))) << shot.label;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SizesAndLanguages, Gallery,
                         ::testing::Values(Setting{960, 640, Localization::EN}, Setting{1024, 768, Localization::EN},
                                           Setting{960, 640, Localization::TH}, Setting{1024, 768, Localization::TH},
                                           Setting{960, 640, Localization::KR}, Setting{1024, 768, Localization::KR}),
                         [](const ::testing::TestParamInfo<Setting>& param) {
                             // Test names must be unique and may hold only letters, digits and
                             // underscores, so the parts are joined as in "_1024x768" after the
                             // language.
                             return std::string(param.param.language) + "_" + std::to_string(param.param.width) + "x" +
                                    std::to_string(param.param.height);
                         });

}  // namespace
