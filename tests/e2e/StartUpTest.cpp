/*
 * Boots the game through the Harness at several window sizes and with several stored languages,
 * and checks that the title screen comes up in the right one. Each case builds its own Harness,
 * and waitForSwitch has to succeed before the screen or the language is read.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Harness.hpp"
#include "quorvengine/Localization.hpp"
#include "runtime/store/KeyValueStore.hpp"
#include "screens/start/StartScreen.hpp"

using zandrel::e2e::Harness;

TEST(StartUp, TitleScreenAtEverySize) {
    struct Case {
        int w, h;
    } cases[] = {{960, 640}, {1280, 720}, {1024, 768}};
    for (const auto& c : cases) {
        Harness h({.width = c.w, .height = c.h, .name = "startup"});
        ASSERT_TRUE(h.waitForSwitch()) << c.w << "x" << c.h;
        EXPECT_TRUE(std::dynamic_pointer_cast<zandrel::StartScreen>(h.currentScreen()));
        // One awaited switch must mean exactly one screen visited, so a detour through some other
        // screen on the way fails here.
        EXPECT_EQ(h.screensVisited(), 1);
        h.frames(120);
        EXPECT_TRUE(std::filesystem::exists(h.screenshot("title")));
    }
}

TEST(StartUp, TitleInTheStoredLanguageAndTheSelectorStepsOn) {
    struct Case {
        const char* stored;
        const char* next;
    } cases[] = {{"Khmer", "Korean"}, {"Thai", "Vietnamese"}, {"Korean", "Malaysian"}, {"Vietnamese", "English"}};
    for (const auto& c : cases) {
        Harness h({.width = 1280, .height = 720, .language = c.stored, .name = std::string("title-") + c.stored});
        ASSERT_TRUE(h.waitForSwitch());
        EXPECT_EQ(zandrel::Localization::LANGUAGE(), c.stored);
        h.frames(90);
        h.screenshot("title");
        // The selector sits in the top left corner.
        h.tap({30, 30});
        EXPECT_EQ(zandrel::Localization::LANGUAGE(), c.next) << "after " << c.stored;
        // The tap must reach the store too, not just the language in memory: stored "Khmer" has to
        // read back as "Korean".
        EXPECT_EQ(rt::KeyValueStore::instance().get(zandrel::Localization::USER_LANG, "current"), c.next);
        h.frames(10);
        h.screenshot("title-after-change");
    }
}

TEST(StartUp, ALanguageOutsideTheEightIsIgnored) {
    Harness h({.width = 960, .height = 640, .language = "Klingon", .name = "title-unknown-language"});
    ASSERT_TRUE(h.waitForSwitch());
    // The unknown name is not taken over; the game falls back to English.
    EXPECT_EQ(zandrel::Localization::LANGUAGE(), "English");
}
