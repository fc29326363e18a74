/*
 * Plants text, plates and a button in a layer over a running title screen and checks which faults
 * LayoutCheck reports for them. The helpers build the pieces, and the filtered fault list is taken
 * again after each change to the same objects, so the steps of the first test depend on their
 * order. The second test needs no screen: it parses allowance text and matches one hand-made fault
 * against it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "Harness.hpp"
#include "LayoutAllowances.hpp"
#include "LayoutCheck.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/misc/Button.hpp"
#include "screens/misc/TextDisplay.hpp"

using zandrel::e2e::Harness;
using zandrel::e2e::LayoutAllowances;
using zandrel::e2e::LayoutCheck;
using zandrel::e2e::LayoutFault;

namespace {

std::shared_ptr<rt::TextField> text(const std::string& s, double x, double y) {
    auto t = std::make_shared<rt::TextField>();
    t->setFontSize(24);
    // The width follows the text, which the test relies on when it centres a label by its width().
    t->setAutoSize(rt::AutoSize::Left);
    t->setText(s);
    t->x = x;
    t->y = y;
    return t;
}

std::shared_ptr<rt::Shape> plate(const std::string& name, double x, double y, double w, double h) {
    auto p = std::make_shared<rt::Shape>();
    p->name = name;
    p->beginFill(0x336699);
    p->drawRect(0, 0, w, h);
    p->endFill();
    p->x = x;
    p->y = y;
    return p;
}

// The faults of the planted pieces alone (the title beneath has its own list).
std::vector<LayoutFault> planted(const rt::Stage& stage) {
    std::vector<LayoutFault> faults;
    const LayoutCheck check(stage);
    for (const LayoutFault& f : check.faults())
        if (f.what.find("planted") != std::string::npos) faults.push_back(f);
    return faults;
}

// Matches by substring, so a short name is enough. With other left out, the empty string is found
// in each f.other and only kind and what decide.
bool has(const std::vector<LayoutFault>& faults, LayoutFault::Kind kind, const std::string& what,
         const std::string& other = {}) {
    return std::any_of(faults.begin(), faults.end(), [&](const LayoutFault& f) {
        return f.kind == kind && f.what.find(what) != std::string::npos && f.other.find(other) != std::string::npos;
    });
}

}  // namespace

// Each kind of fault, planted over the title screen, is found and named; the
// same pieces set right are not.
TEST(LayoutCheck, FindsEveryPlantedFaultAndNoneOnceMended) {
    Harness h({.width = 960, .height = 640, .name = "layout-planted"});
    ASSERT_TRUE(h.waitForSwitch());
    h.frames(120);
    rt::Stage& stage = h.app().stage();
    auto layer = std::make_shared<rt::Container>();
    // planted() keeps only faults whose what contains this name, so renaming the layer would empty
    // its list.
    layer->name = "planted";
    stage.addChild(layer);

    const double right = stage.stageWidth();
    auto edge = text("Past the edge", right - 60, 300);
    auto board = plate("board", 100, 100, 120, 40);
    // Centred on its board, as a button's label is, and wider than it.
    auto onBoard = text("Wider than its board", 0, 106);
    // The board spans x 100 to 220, so 160 is its middle; a label wider than 120 sticks out
    // equally on both sides.
    onBoard->x = 160 - onBoard->width() / 2;
    auto first = text("First", 300, 400);
    auto second = text("Second", 330, 405);
    auto button = std::make_shared<zandrel::Button>(
        zandrel::TextDisplay::generateBitmapSequenceItem("Tap me", 30, 0xFFFFFF, 1),
        zandrel::TextDisplay::generateBitmapSequenceItem("Tap me", 30, 0xFFFFFF, 1), [](zandrel::Button&) {});
    button->name = "tapMe";
    button->x = 600;
    button->y = 500;
    button->activate();
    // Spans 560 to 760 by 480 to 540, around the button's corner at 600, 500. It is added to the
    // layer after the button and therefore lies on top of it.
    auto banner = plate("dayBanner", 560, 480, 200, 60);
    // Rasterised labels are judged by their pixels.
    auto third = std::make_shared<zandrel::TextDisplay>("Third", 30, 0xFFFFFF, 1);
    auto fourth = std::make_shared<zandrel::TextDisplay>("Fourth", 30, 0xFFFFFF, 1);
    third->x = 600;
    third->y = 420;
    fourth->x = 620;
    fourth->y = 425;
    for (const rt::DisplayObjectPtr& o :
         std::vector<rt::DisplayObjectPtr>{edge, board, onBoard, first, second, button, banner, third, fourth})
        layer->addChild(o);

    std::vector<LayoutFault> faults = planted(stage);
    EXPECT_TRUE(has(faults, LayoutFault::Kind::OffScreen, "Past the edge"));
    EXPECT_TRUE(has(faults, LayoutFault::Kind::OutsidePiece, "Wider than its board", "board"));
    EXPECT_TRUE(has(faults, LayoutFault::Kind::Overlap, "First", "Second"));
    EXPECT_TRUE(has(faults, LayoutFault::Kind::Covers, "dayBanner", "tapMe"));
    EXPECT_TRUE(has(faults, LayoutFault::Kind::Overlap, "Third", "Fourth"));
    // The exact count catches extra faults that the five lookups would miss. The message is
    // evaluated only on failure, which may happen with an empty list, hence the guard before
    // faults[0].
    EXPECT_EQ(faults.size(), 5u) << (faults.empty() ? "" : faults[0].describe());

    edge->x = right - 260;
    board->clear();
    board->beginFill(0x336699);
    // Twelve wider than the label and, with x set 6 to its left, leaves a margin of 6 on each
    // side.
    board->drawRect(0, 0, onBoard->width() + 12, 40);
    board->x = onBoard->x - 6;
    board->endFill();
    second->y = 450;
    banner->x = 100;
    banner->y = 560;
    fourth->x = 800;
    faults = planted(stage);
    EXPECT_TRUE(faults.empty()) << faults[0].describe();

    // Hidden, transparent or clipped away, a text is not looked at.
    edge->x = right - 60;
    // The text is back where it was reported as OffScreen, so alpha alone accounts for the empty
    // list.
    edge->alpha = 0;
    faults = planted(stage);
    EXPECT_TRUE(faults.empty()) << faults[0].describe();
}

// A kept fault needs its reason and matches only its own screen, texts,
// languages and sizes.
TEST(LayoutCheck, AnAllowanceKeepsOnlyWhatItNames) {
    EXPECT_THROW(LayoutAllowances::fromText("overlap | Map | a | b | * | * |"), std::runtime_error);
    EXPECT_THROW(LayoutAllowances::fromText("overlap | Map | a | b | * | reason"), std::runtime_error);
    EXPECT_THROW(LayoutAllowances::fromText("squint | Map | a | b | * | * | reason"), std::runtime_error);
    // The fields are kind, screen, the two pieces, languages, sizes and reason; * is a wildcard
    // and a comma separates alternatives.
    const LayoutAllowances a = LayoutAllowances::fromText(
        "# a comment\n\noverlap | MapScreen | *\"Day 1\"* | *fame* | Thai,Khmer | 960x640 | the banner's art\n");
    const LayoutFault f{LayoutFault::Kind::Overlap, "map/banner \"Day 1\"", "bar/fame \"3\"", {}, {}};
    ASSERT_NE(a.find(f, "MapScreen", "Thai", "960x640"), nullptr);
    EXPECT_EQ(a.find(f, "MapScreen", "Thai", "960x640")->line, 3);
    EXPECT_EQ(a.find(f, "MapScreen", "Korean", "960x640"), nullptr);
    EXPECT_EQ(a.find(f, "MapScreen", "Thai", "1280x720"), nullptr);
    EXPECT_EQ(a.find(f, "TitleScreen", "Thai", "960x640"), nullptr);
    // Only the kind differs from f, so the missing match is due to it.
    LayoutFault other = f;
    other.kind = LayoutFault::Kind::Covers;
    EXPECT_EQ(a.find(other, "MapScreen", "Thai", "960x640"), nullptr);
}
