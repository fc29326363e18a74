/*
 * Checks a tabbed panel whose pages and header buttons come from the frames of a drawing. Test
 * pages write each build and reset to a shared journal and report their index through the callback
 * while in front, so a test can see which page is live and in which order the pages were set up. A
 * helper builds the panel from a fixture drawing with two page classes; header taps, reset and
 * remove then drive it, and the last test repeats the geometry on a larger stage.
 */
#include "screens/misc/TabHandler.hpp"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "ModalFixture.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/display/Shape.hpp"

using zandrel::TabHandler;
using zandrel::TabItem;

namespace {

// One static log shared by the tests of a process; SetUp empties it, or entries from an earlier
// test would upset the comparisons of order.
std::vector<std::string>& journal() {
    static std::vector<std::string> log;
    return log;
}

// A page with one button that reports its index, but only while the page is in front.
template <int N>
class Page : public TabItem {
public:
    void reset() override { journal().push_back("reset" + std::to_string(N)); }
    void press() {
        if (_active && _callback) _callback(N);
    }

protected:
    void generateTab() override {
        journal().push_back("generate" + std::to_string(N));
        auto button = std::make_shared<rt::Shape>();
        button->beginFill(0x6BCB77);
        button->drawRect(-40, -20, 80, 40);
        addChild(button);
    }
};

class TabHandlerTest : public ModalFixture {
protected:
    void SetUp() override {
        ModalFixture::SetUp();
        journal().clear();
    }
    std::shared_ptr<TabHandler> make(const std::string& fixture) {
        std::string path = std::string(ZANDREL_MODAL_FIXTURES) + "/" + fixture;
        // The path is captured by value so the loader does not depend on this function's local.
        // The callback captures the fixture and expects an int, which is what Page::press passes.
        // The two classes cover the first two frames.
        auto tabs = std::make_shared<TabHandler>(
            [path] { return rt::ArtLibrary::loadFile(path); },
            std::vector<TabHandler::PageClass>{TabHandler::pageClass<Page<0>>(), TabHandler::pageClass<Page<1>>()},
            [this](const std::any& v) { reported.push_back(std::any_cast<int>(v)); });
        tabs->x = 480;
        tabs->y = 320;
        screen->addChild(tabs);
        return tabs;
    }
    std::vector<int> reported;
};

}  // namespace

TEST_F(TabHandlerTest, PagesAndHeadersFromTheFramesOfTheArt) {
    auto tabs = std::make_shared<TabHandler>("AlbumCreateTabs", std::vector<TabHandler::PageClass>{},
                                             [](const std::any&) {});
    tabs->x = 480;
    tabs->y = 320;
    screen->addChild(tabs);
    ASSERT_EQ(tabs->numTabs(), 3);
    EXPECT_EQ(tabs->currentTab(), 0);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(tabs->hitArea(i)) << "button" << i + 1;
    // The headers lie left, middle and right along the top of the panel.
    auto centreX = [&](int i) {
        // Null asks for bounds on the stage, hence the panel's own x of 480 in the expected
        // centres: 314, 480 and 646.
        rt::Rect b = tabs->hitArea(i)->getBounds(nullptr);
        return b.x + b.width / 2;
    };
    EXPECT_NEAR(centreX(0), 480 - 166, 1);
    EXPECT_NEAR(centreX(1), 480, 1);
    EXPECT_NEAR(centreX(2), 480 + 166, 1);

    // A click on a header brings its page to the front.
    rt::Rect header = tabs->hitArea(2)->getBounds(nullptr);
    tap(header.x + header.width / 2, header.y + header.height / 2);
    EXPECT_EQ(tabs->currentTab(), 2);
    EXPECT_TRUE(tabs->tab(2)->isActive());
    EXPECT_FALSE(tabs->tab(0)->isActive());
    tabs->remove();
}

TEST_F(TabHandlerTest, HeadersSwitchPagesAndOnlyTheFrontPageReports) {
    auto tabs = make("GapTabs.svg");
    ASSERT_EQ(tabs->numTabs(), 3);
    EXPECT_EQ(journal(), (std::vector<std::string>{"generate0", "generate1", "reset0", "reset1"}))
        << "built in frame order, then reset from the front page on";
    EXPECT_TRUE(tabs->hitArea(0));
    EXPECT_FALSE(tabs->hitArea(1)) << "its frame has no button2";
    EXPECT_TRUE(tabs->hitArea(2));
    EXPECT_TRUE(std::dynamic_pointer_cast<Page<0>>(tabs->tab(0)));
    EXPECT_TRUE(std::dynamic_pointer_cast<Page<1>>(tabs->tab(1)));
    EXPECT_FALSE(std::dynamic_pointer_cast<Page<1>>(tabs->tab(2))) << "a plain page where no class is given";

    auto page0 = std::static_pointer_cast<Page<0>>(tabs->tab(0));
    auto page1 = std::static_pointer_cast<Page<1>>(tabs->tab(1));
    page0->press();
    page1->press();
    // Page 1 was pressed too but lies behind page 0, so its index is missing.
    EXPECT_EQ(reported, (std::vector<int>{0}));

    tap(480 + 130, 320 - 125);  // button3
    EXPECT_EQ(tabs->currentTab(), 2);
    int activeCount = 0;
    for (int i = 0; i < tabs->numTabs(); ++i) activeCount += tabs->tab(i)->isActive();
    EXPECT_EQ(activeCount, 1);
    const auto& layer = *tabs->tab(2)->parent();
    EXPECT_EQ(layer.childIndex(tabs->tab(2).get()), layer.numChildren() - 1) << "on top of the pages";
    page0->press();
    EXPECT_EQ(reported, (std::vector<int>{0}));

    tap(480 + 130, 320 - 125);  // the front page's own header: nothing changes
    EXPECT_EQ(tabs->currentTab(), 2);

    journal().clear();
    tabs->reset();
    EXPECT_EQ(tabs->currentTab(), 0);
    EXPECT_TRUE(page0->isActive());
    // No generate entries here: a reset works on the pages already built.
    EXPECT_EQ(journal(), (std::vector<std::string>{"reset0", "reset1"}));
    tabs->remove();
    EXPECT_EQ(tabs->parent(), nullptr);
    EXPECT_EQ(page0->parent(), nullptr);
}

TEST_F(TabHandlerTest, HeadersFollowTheScale) {
    // The old application goes first, and the scale is set for the new stage before make builds
    // the tabs, as the expected sizes depend on it.
    app.reset();
    rt::AppOptions o;
    o.width = 1024;
    o.height = 768;
    o.headless = true;
    o.clock = clock;
    app = std::make_unique<rt::App>(o);
    auto& g = zandrel::GlobalUtil::instance();
    g.setStage(&app->stage());
    g.setScaleFactor();
    screen = std::make_shared<rt::Container>();
    app->stage().addChild(screen);
    auto tabs = make("GapTabs.svg");
    // 1024 / 960 is about 1.067, so a header 120 wide and centred at 130 now starts at 74.67 and
    // is 128 wide.
    double s = 1024.0 / 960;
    rt::Rect b = tabs->hitArea(2)->getBounds(tabs.get());
    EXPECT_NEAR(b.x, (130 - 60) * s, 1e-6);
    EXPECT_NEAR(b.width, 120 * s, 1e-6);
    EXPECT_NEAR(b.height, 50 * s, 1e-6);
    EXPECT_NEAR(tabs->tab(0)->getBounds(tabs.get()).width, 400 * s, 2);
    // The tap lands 32 right of the scaled centre, still inside the half width of 64.
    tap(480 + 130 * s + 32, 320 - 125 * s);
    EXPECT_EQ(tabs->currentTab(), 2);
    tabs->remove();
}
