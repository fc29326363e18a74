/*
 * Drives the language selector on a headless stage and checks what a click sets off: the next
 * language becomes current and is stored, the label changes to it, and hooks and listeners run.
 * The selector sits on a title container that counts the taps reaching it. Language, store and
 * scale factor are global, so they are set before a selector is made and put back afterwards.
 */
#include "quorvengine/LanguageSelector.hpp"

#include <gtest/gtest.h>

#include "../runtime/AppFixture.hpp"
#include "LocalizationFixture.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/text/TextField.hpp"

using zandrel::LanguageSelector;
using zandrel::Localization;

namespace {

// A headless stage with the selector on a title screen that counts its taps.
class LanguageSelectorTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        store = std::make_unique<rt::KeyValueStore>(dir.file("stores.sqlite"));
        Localization::setStore(store.get());
        Localization::loadFromString(kFixtureTable, "fixture.xml");
        zandrel::GlobalUtil::instance().scaleFactor = 1;
        title = std::make_shared<rt::Container>();
        auto art = std::make_shared<rt::Shape>();
        // The art covers the whole stage, so the title can be hit at the click point even when no
        // selector is there.
        art->beginFill(0x224466);
        art->drawRect(0, 0, 960, 640);
        title->addChild(art);
        // Press and click are counted separately, so a selector that held back just one of them
        // would still raise titleTaps.
        titleListeners.push_back(title->addEventListener(rt::EventType::Click, [this](rt::Event&) { ++titleTaps; }));
        titleListeners.push_back(
            title->addEventListener(rt::EventType::PointerDown, [this](rt::Event&) { ++titleTaps; }));
        stage().addChild(title);
    }
    void TearDown() override {
        selector.reset();
        // Localization was given a raw pointer, and the store itself is destroyed only after
        // TearDown.
        Localization::setStore(nullptr);
        Localization::reset();
        zandrel::GlobalUtil::instance().scaleFactor = 1;
        AppFixture::TearDown();
    }
    // Set the language and scale factor before calling this. Tests that call it in a loop remove()
    // the previous selector first, so that one selector at a time lies under the click.
    void makeSelector() {
        selector = std::make_shared<LanguageSelector>();
        title->addChild(selector);
    }
    // The point lies over both the selector and the title's art, so the same click shows which of
    // them takes it.
    void click() {
        input().pointerDown(10, 10);
        input().pointerUp(10, 10);
    }

    TempDir dir;
    std::unique_ptr<rt::KeyValueStore> store;
    std::shared_ptr<rt::Container> title;
    std::vector<rt::Connection> titleListeners;
    std::shared_ptr<LanguageSelector> selector;
    int titleTaps = 0;
};

}  // namespace

TEST_F(LanguageSelectorTest, ClicksCycleThroughTheLanguagesAndStoreEach) {
    makeSelector();
    EXPECT_EQ(selector->currentIndex(), 0);
    EXPECT_EQ(selector->label()->text(), " English ");
    // The order after English, index 0. The eighth click wraps from Vietnamese, index 7, back to
    // English.
    const std::vector<std::string> order = {"Cantonese", "Indonesian", "Khmer",      "Korean",
                                            "Malaysian", "Thai",       "Vietnamese", "English"};
    for (const std::string& expected : order) {
        click();
        EXPECT_EQ(Localization::LANGUAGE(), expected);
        // Read back after every click, so each step must write its own choice.
        EXPECT_EQ(store->get("userLanguage", "current"), std::optional<std::string>(expected));
        EXPECT_EQ(selector->label()->text(), " " + Localization::getTranslation("vtStr000") + " ");
        EXPECT_EQ(selector->label()->fontFamily(), Localization::getFont());
    }
    EXPECT_EQ(titleTaps, 0);  // no click reached the title screen
}

TEST_F(LanguageSelectorTest, StartsFromTheCurrentLanguage) {
    struct Case {
        const char* current;
        int index;
        const char* next;
    } cases[] = {{"Vietnamese", 7, "English"}, {"Korean", 4, "Malaysian"}, {"Latin", -1, "English"}};
    // Korean at 4 moves to Malaysian at 5, and Vietnamese at 7 wraps to 0. Latin is not in the
    // list and gives -1, from which one step forward lands on English at 0.
    for (const Case& c : cases) {
        Localization::setLanguage(c.current);
        makeSelector();
        EXPECT_EQ(selector->currentIndex(), c.index) << c.current;
        click();
        EXPECT_EQ(Localization::LANGUAGE(), c.next) << c.current;
        selector->remove();
    }
}

TEST_F(LanguageSelectorTest, LabelSitsOnABarAsWideAsItself) {
    for (double sf : {1.0, 1.5}) {
        zandrel::GlobalUtil::instance().scaleFactor = sf;
        makeSelector();
        const auto& label = selector->label();
        EXPECT_DOUBLE_EQ(label->fontSize(), 40 * sf);
        EXPECT_EQ(label->color(), 0xFFFFFFu);
        EXPECT_EQ(label->align(), rt::TextAlign::Left);
        EXPECT_FALSE(label->pointerEnabled);
        EXPECT_DOUBLE_EQ(label->fieldWidth(), label->textWidth());
        EXPECT_DOUBLE_EQ(label->fieldHeight(), 80 * sf);
        EXPECT_EQ(label->y, 20);  // pixels, not scaled
        // The bar as wide as the label and 80 units high, inside a rim of 3.
        rt::Rect bar = selector->bar()->getBounds(selector.get());
        // In the selector's own coordinates. At a scale of 1.5 the bar starts at -4.5 and is 129
        // high: 120 for the label and 4.5 of rim on either side.
        EXPECT_EQ(bar, (rt::Rect{-3 * sf, -3 * sf, label->fieldWidth() + 6 * sf, 86 * sf}));
        selector->remove();
    }
}

TEST_F(LanguageSelectorTest, HooksThenListenersRunOncePerChange) {
    std::vector<std::string> calls;
    // Hooks are registered on the class and run in the order they were added, ahead of the
    // selector's own listeners. The recorded name shows that the language has already changed when
    // the first one runs.
    auto popUps = LanguageSelector::addLanguageChangeHook([&] { calls.push_back("popups:" + Localization::LANGUAGE()); });
    auto toasts = LanguageSelector::addLanguageChangeHook([&] { calls.push_back("toasts"); });
    makeSelector();
    auto title = selector->onChange([&] { calls.push_back("title"); });
    click();
    EXPECT_EQ(calls, (std::vector<std::string>{"popups:Cantonese", "toasts", "title"}));

    toasts.disconnect();
    calls.clear();
    click();
    EXPECT_EQ(calls, (std::vector<std::string>{"popups:Indonesian", "title"}));
    // This hook is not tied to the selector and captures the local calls, so it is disconnected
    // explicitly.
    popUps.disconnect();

    calls.clear();
    selector->remove();
    EXPECT_EQ(selector->parent(), nullptr);
    EXPECT_EQ(selector->label(), nullptr);
    // Detached and deaf: a click there is the title screen's again.
    click();
    EXPECT_TRUE(calls.empty());
    // Still the language set by the second click, so the removed selector did not act on the last
    // one.
    EXPECT_EQ(Localization::LANGUAGE(), "Indonesian");
    EXPECT_GT(titleTaps, 0);
}
