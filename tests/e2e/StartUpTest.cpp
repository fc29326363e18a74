/*
 * Boots the game at several screen sizes and in several languages and checks what the player meets
 * first: the title, its language selector, the loading text and the notices about stored data that
 * could not be used. Each case builds its own Harness inside the loop, so one game ends before the
 * next begins. The state is then read from shared places such as Localization, Notification,
 * KeyValueStore and PlayerData. Order matters: most checks wait for the first screen switch, and a
 * toast is measured only once its tween has ended.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Harness.hpp"
#include "MapWalk.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "server/LZW.hpp"
#include "runtime/store/KeyValueStore.hpp"
#include "screens/Notification.hpp"
#include "screens/start/StartScreen.hpp"
#include "runtime/app/Settings.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/text/TextField.hpp"
#include "runtime/tween/Tween.hpp"

using zandrel::e2e::Harness;

TEST(StartUp, TitleScreenAtEverySize) {
    struct Case {
        int w, h;
    } cases[] = {{960, 640}, {1280, 720}, {1024, 768}};
    for (const auto& c : cases) {
        Harness h({.width = c.w, .height = c.h, .name = "startup"});
        ASSERT_TRUE(h.waitForSwitch()) << c.w << "x" << c.h;
        EXPECT_TRUE(std::dynamic_pointer_cast<zandrel::StartScreen>(h.currentScreen()));
        // A count of one means that the title was reached directly, with no other screen before
        // it.
        EXPECT_EQ(h.screensVisited(), 1);
        h.frames(120);
        EXPECT_TRUE(std::filesystem::exists(h.screenshot("title")));
    }
}

// Each row holds two neighbours in the selector's order, so one tap must lead from the first to
// the second: Thai gives Vietnamese, and Vietnamese gives English.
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
        // Read from the store and not from Localization, to show that the choice was written down
        // as well as put into effect.
        EXPECT_EQ(rt::KeyValueStore::instance().get(zandrel::Localization::USER_LANG, "current"), c.next);
        h.frames(10);
        h.screenshot("title-after-change");
    }
}

TEST(StartUp, ALanguageOutsideTheEightIsIgnored) {
    // The stored name matches no language the game has, so the title must come up in English
    // instead of failing or keeping the name.
    Harness h({.width = 960, .height = 640, .language = "Klingon", .name = "title-unknown-language"});
    ASSERT_TRUE(h.waitForSwitch());
    EXPECT_EQ(zandrel::Localization::LANGUAGE(), "English");
}

// A stores database that could not be read was set aside at start: the title
// tells the player once, in the stored language, inside the screen and clear
// of the language selector; the old file is beside the fresh one.
TEST(StartUp, AStoreSetAsideIsToldOnTheTitleOnce) {
    struct Case {
        int w, h;
        const char* language;
    } cases[] = {{960, 640, "English"}, {1280, 720, "Khmer"}, {1024, 768, "Thai"}, {960, 640, "Korean"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The game is started on a store of 16384 zero bytes, which cannot be opened as a
        // database, so that the start has to set it aside and make a fresh one.
        Harness h({.width = c.w, .height = c.h, .language = c.language,
                   .name = std::string("title-store-set-aside-") + c.language, .storeBytes = std::string(16384, '\0')});
        ASSERT_TRUE(h.waitForSwitch());
        ASSERT_TRUE(zandrel::Notification::isProcessing()) << "a toast on the title";
        // The toast moves while its tween runs, so its bounds would mean little before the tween
        // ends. The check above comes first because there must be a notice to ask about.
        ASSERT_TRUE(h.runUntil([] { return !rt::Tween::isTweening(zandrel::Notification::noticeBack().get()); }));
        EXPECT_EQ(zandrel::Notification::noticeText()->text(),
                  zandrel::Localization::getTranslation(zandrel::StartScreen::LOC_STORE_SET_ASIDE));
        const rt::Rect toast = zandrel::Notification::noticeBack()->getBounds(nullptr);
        EXPECT_GE(toast.x, 0);
        EXPECT_LE(toast.x + toast.width, c.w);
        EXPECT_LE(toast.y + toast.height, c.h);
        auto selector = h.app().stage().descendantByName(zandrel::StartScreen::NAME.selector);
        ASSERT_TRUE(selector);
        EXPECT_TRUE(toast.intersected(selector->getBounds(nullptr)).isEmpty());
        h.frames(60);
        h.screenshot("notice");
        // A false answer shows that the title has already taken the mark, so no later screen can
        // tell the player again.
        EXPECT_FALSE(rt::KeyValueStore::takeSetAside()) << "told once";
        // rfind with position 0 matches at the start of the name only, so this counts the files
        // that begin with the prefix; each match adds 1.
        int kept = 0;
        for (const auto& entry : std::filesystem::directory_iterator(rt::Settings::current().dataDir))
            kept += entry.path().filename().string().rfind("stores-unreadable-", 0) == 0;
        EXPECT_EQ(kept, 1);
        // Notification is shared between the cases, so the toast is left to finish before the next
        // game starts.
        ASSERT_TRUE(h.runUntil([] { return !zandrel::Notification::isProcessing(); }, 30000));
    }
}

// An account whose stored profile holds an impossible value, started as the
// offline login does: the toast says it was kept aside and a new one begun,
// and it reads on the map below the top bar.
TEST(StartUp, AProfileKeptAsideIsToldOnTheMap) {
    using zandrel::PlayerData;
    struct Case {
        int w, h;
        const char* language;
    } cases[] = {{960, 640, "English"}, {1280, 720, "Khmer"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        Harness h({.width = c.w, .height = c.h, .language = c.language,
                   .name = std::string("profile-kept-aside-") + c.language});
        ASSERT_TRUE(h.waitForSwitch());
        // Begins with a valid default record and spoils a single field, so that the negative cash
        // is the one reason to refuse it.
        auto record = PlayerData::Json::parse(zandrel::ProfileRecord{}.toText());
        record["cash"] = -5;
        rt::KeyValueStore& kv = rt::KeyValueStore::instance();
        // Compressed and turned into bytes as a stored profile is, so that the record unpacks
        // properly and is refused for its value. It must be in place before init reads the
        // account.
        ASSERT_TRUE(kv.set("kim", PlayerData::INFO_STRING, zandrel::LZW::toBytes(zandrel::LZW::compress(record.dump()))));
        PlayerData::instance().init("kim");
        // 500 is the cash of a new profile, so neither the -5 nor a corrected form of it was taken
        // over. The refused record must still be found under its own key.
        EXPECT_EQ(PlayerData::instance().cash(), 500) << "a new profile";
        EXPECT_TRUE(kv.has("kim", PlayerData::UNREADABLE_INFO_STRING));
        auto map = zandrel::e2e::startMap(h);
        ASSERT_TRUE(map);
        ASSERT_TRUE(zandrel::Notification::isProcessing());
        ASSERT_TRUE(h.runUntil([] { return !rt::Tween::isTweening(zandrel::Notification::noticeBack().get()); }));
        EXPECT_EQ(zandrel::Notification::noticeText()->text(),
                  zandrel::Localization::getTranslation(PlayerData::LOC_PROFILE_KEPT_ASIDE));
        const rt::Rect toast = zandrel::Notification::noticeBack()->getBounds(nullptr);
        // An empty intersection means that the toast and the top bar share no area.
        EXPECT_TRUE(toast.intersected(h.app().stage().descendantByName(zandrel::MapScreen::ART.bar)->getBounds(nullptr))
                        .isEmpty());
        EXPECT_LE(toast.x + toast.width, c.w);
        h.screenshot("toast");
        ASSERT_TRUE(h.runUntil([] { return !zandrel::Notification::isProcessing(); }, 30000));
    }
}

// The first switch's circle closed almost to black with the loading text at
// full strength, photographed (and so layout-checked: inside the screen) in
// the tallest scripts at every screen shape.
TEST(StartUp, TheLoadingTextReadsInEveryScriptAndShape) {
    for (const char* language : {"English", "Khmer", "Thai", "Korean"})
        for (auto [w, ht] : {std::pair{960, 640}, {1280, 720}, {1024, 768}}) {
            Harness h({.width = w, .height = ht, .language = language, .name = std::string("loading-") + language});
            // There is deliberately no wait for the switch here: 61 frames in, the first switch is
            // still under way and its loading text is on show.
            h.frames(61);
            h.screenshot("closing");
            // Guards against an empty pass: the layout check made with the screenshot proves
            // nothing unless it found at least one text.
            EXPECT_GE(h.textsChecked(), 1) << language << " " << w << "x" << ht << ": the loading text was looked at";
        }
}
