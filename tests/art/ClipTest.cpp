#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "../runtime/AppFixture.hpp"
#include "ArtTestSupport.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/art/ComposedDocument.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/Shape.hpp"

using zandrel::BitmapSequenceConverter;

namespace {

void expectRect(const rt::Rect& r, double x, double y, double w, double h) {
    EXPECT_NEAR(r.x, x, 1e-6);
    EXPECT_NEAR(r.y, y, 1e-6);
    EXPECT_NEAR(r.width, w, 1e-6);
    EXPECT_NEAR(r.height, h, 1e-6);
}

struct PlacementCase {
    const char* name;
    double x, y, scaleX, scaleY, rotation;
    rt::Rect bounds;
};

// Named.svg, frame 1: a bare marker, a hit area under a translated group, a
// group with a rotated child, a mirrored square.
TEST(Clip, NamedChildrenReportTheirPlaceScaleAndBounds) {
    auto clip = loadFixture("Named.svg");
    const PlacementCase cases[] = {
        {"start1", 10, 20, 0.5, 0.5, 0, {}},
        {"tap1", -25, 6, 2, 3, 0, {-35, -9, 20, 30}},
        {"body", 40, 40, 1, 1, 0, {30, 30, 22, 30}},  // with the arm inside it
        {"arm", 50, 40, 1, 1, 90, {48, 40, 4, 20}},
        {"mirror", -20, -60, -1, 1, 0, {-30, -60, 10, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = clip->childPlacement(c.name);
        ASSERT_TRUE(p.has_value());
        EXPECT_NEAR(p->x, c.x, 1e-9);
        EXPECT_NEAR(p->y, c.y, 1e-9);
        EXPECT_NEAR(p->scaleX, c.scaleX, 1e-9);
        EXPECT_NEAR(p->scaleY, c.scaleY, 1e-9);
        EXPECT_NEAR(p->rotation, c.rotation, 1e-9);
        if (c.bounds.isEmpty())
            EXPECT_TRUE(p->bounds.isEmpty());
        else
            expectRect(p->bounds, c.bounds.x, c.bounds.y, c.bounds.width, c.bounds.height);
        // The display object sits in the same place, seen from the clip.
        auto child = clip->namedChild(c.name);
        ASSERT_TRUE(child);
        EXPECT_EQ(child->name, c.name);
        rt::Point origin = child->transformTo(clip.get()).apply(rt::Point{0, 0});
        EXPECT_NEAR(origin.x, c.x, 1e-9);
        EXPECT_NEAR(origin.y, c.y, 1e-9);
        if (!c.bounds.isEmpty()) {
            rt::Rect b = child->getBounds(clip.get());
            expectRect(b, c.bounds.x, c.bounds.y, c.bounds.width, c.bounds.height);
        }
    }
    EXPECT_FALSE(clip->childPlacement("nothing"));
    EXPECT_EQ(clip->namedChild("nothing"), nullptr);
    // Nested named children belong to the child that holds them.
    EXPECT_EQ(clip->namedChild("arm")->parent(), clip->namedChild("body").get());
    EXPECT_EQ(clip->childByName("tap1"), clip->namedChild("tap1"));
}

TEST(Clip, AFrameDrawsWithoutItsNamedChildrenWhichDrawThemselves) {
    auto clip = loadFixture("Named.svg");
    // The clip's own drawing is the frame without its named children.
    expectRect(clip->contentBounds(), -50, -50, 100, 100);
    expectRect(clip->getBounds(clip.get()), -50, -60, 102, 120);
    // The half-transparent mirror square is drawn once, not twice.
    auto item = BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*clip);
    ASSERT_TRUE(item);
    uint32_t mirror = item->bitmapData->getPixel32(item->xOrigin - 25, item->yOrigin - 55);
    EXPECT_NEAR(static_cast<double>(alphaOf(mirror)), 128, 2);
    // Named children are drawn above the rest of the frame.
    uint32_t body = item->bitmapData->getPixel32(item->xOrigin + 40, item->yOrigin + 40);
    EXPECT_EQ(body, 0xFF6BCB77u);
}

TEST(Clip, ANamedChildRasterisesOnItsOwnAboutItsOrigin) {
    auto clip = loadFixture("Named.svg");
    auto body = clip->namedChild("body");
    auto item = BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*body);
    ASSERT_TRUE(item);
    // The circle of radius 10 and the arm hanging down from (10, 0).
    EXPECT_EQ(item->xOrigin, 10);
    EXPECT_EQ(item->yOrigin, 10);
    EXPECT_EQ(item->bitmapData->width(), 22);
    EXPECT_EQ(item->bitmapData->height(), 30);
    EXPECT_EQ(item->bitmapData->getPixel32(10, 10), 0xFF6BCB77u);
    EXPECT_EQ(item->bitmapData->getPixel32(20, 25), 0xFF2B2140u);
}

TEST(Clip, FramesChangeTheNamedChildrenAndLeaveMovedOnesAlone) {
    auto clip = loadFixture("Named.svg");
    EXPECT_EQ(clip->totalFrames(), 3);
    EXPECT_EQ(clip->currentFrame(), 1);
    clip->gotoAndStop(2);
    EXPECT_EQ(clip->namedChild("tap1"), nullptr);
    EXPECT_FALSE(clip->childPlacement("tap1"));
    auto button = clip->namedChild("button");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->x, -10);
    EXPECT_EQ(clip->numChildren(), 1);

    // Taken out and used elsewhere, as a tab's hit area is.
    auto tabs = std::make_shared<rt::Container>();
    tabs->addChild(button);
    button->x *= 2;
    clip->gotoAndStop(3);
    EXPECT_EQ(button->parent(), tabs.get());
    EXPECT_EQ(button->x, -20);
    auto second = clip->namedChild("button");  // the same name in another frame
    ASSERT_TRUE(second);
    EXPECT_NE(second, button);
    EXPECT_EQ(second->x, 30);
    // The stroke counts for the bounds.
    expectRect(clip->childPlacement("button")->bounds, 28, 28, 24, 24);
    auto item = BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*clip);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->bitmapData->getPixel32(item->xOrigin + 40, item->yOrigin + 40), 0xFFFF6B6Bu);

    // Frames beyond either end are clamped.
    clip->gotoAndStop(99);
    EXPECT_EQ(clip->currentFrame(), 3);
    clip->gotoAndStop(-1);
    EXPECT_EQ(clip->currentFrame(), 1);
    // Children that code added stay on top of the frame's own.
    auto extra = std::make_shared<rt::Shape>();
    clip->addChild(extra);
    clip->gotoAndStop(2);
    EXPECT_EQ(clip->childAt(clip->numChildren() - 1), extra);
    EXPECT_EQ(clip->childAt(0), clip->namedChild("button"));
}

TEST(Clip, EachLoadIsAFreshClipOverOneDocument) {
    auto a = loadFixture("ThreeFrames.svg");
    auto b = loadFixture("ThreeFrames.svg");
    ASSERT_NE(a, b);
    a->gotoAndStop(3);
    EXPECT_EQ(b->currentFrame(), 1);
    EXPECT_EQ(a->artFile(), b->artFile());
}

TEST(ComposedClip, PartsFollowTheirKeysAndANestedClipKeepsTheFrameCodeChose) {
    auto member = loadFixture("Member.clip.json");
    ASSERT_EQ(member->totalFrames(), 4);
    auto instrument = member->namedClip("instrument");
    ASSERT_TRUE(instrument);
    EXPECT_EQ(instrument->totalFrames(), 3);
    instrument->gotoAndStop(2);  // the equipped model

    auto items = BitmapSequenceConverter::convertMovieClipToBitmapSequence(*member);
    ASSERT_EQ(items.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const auto& it = items[static_cast<size_t>(k)];
        double x = 10.0 * k;  // the keys move both parts from 0 to 30
        // The model in every frame, at (x, 10); the body's head at (x, -30).
        EXPECT_EQ(it->bitmapData->getPixel32(it->xOrigin + static_cast<int>(x), it->yOrigin + 10), 0xFF00FF00u);
        EXPECT_EQ(it->bitmapData->getPixel32(it->xOrigin + static_cast<int>(x), it->yOrigin - 30), 0xFFFF6B6Bu);
    }
    EXPECT_EQ(instrument->currentFrame(), 2);
    EXPECT_EQ(member->currentFrame(), 4);
    member->gotoAndStop(2);
    auto p = member->childPlacement("instrument");
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->x, 10, 1e-9);
    EXPECT_NEAR(p->y, 10, 1e-9);
    expectRect(p->bounds, 5, 5, 10, 10);
}

TEST(ComposedClip, KeysInterpolateRotationAndAlphaAndHoldTheShownFrame) {
    auto scene = loadFixture("Scene.clip.json");
    // The hero appears on frame 2.
    EXPECT_FALSE(scene->childPlacement("hero"));
    EXPECT_EQ(scene->namedChild("hero"), nullptr);
    auto still = std::dynamic_pointer_cast<rt::Clip>(scene->childAt(0));
    ASSERT_TRUE(still);
    EXPECT_EQ(still->currentFrame(), 1);
    scene->gotoAndStop(2);
    EXPECT_EQ(still->currentFrame(), 1);  // "show" is held, not blended
    scene->gotoAndStop(3);
    EXPECT_EQ(still->currentFrame(), 3);
    auto p = scene->childPlacement("hero");
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->x, 10, 1e-9);
    EXPECT_NEAR(p->rotation, 30, 1e-9);
    EXPECT_NEAR(scene->namedChild("hero")->alpha, 1 - 0.5 / 3, 1e-9);
    // The hero is the ThreeFrames clip; its frame 1 is a 20 × 20 square about its origin.
    auto hero = scene->namedClip("hero");
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->currentFrame(), 1);
    double diag = 10 * (std::cos(M_PI / 6) + std::sin(M_PI / 6));
    expectRect(p->bounds, 10 - diag, -diag, 2 * diag, 2 * diag);
}

// Between two keys every placement lies between their values, however far
// apart they are: a blend never overflows to infinity.
TEST(ComposedClip, KeysFarApartBlendToFiniteValues) {
    auto doc = rt::detail::ComposedDocument::fromText(
        R"({"frames": 5, "parts": [{"art": "Named", "keys": [
            {"at": 1, "x": 1e308, "y": -1.7e308, "scale": 1e308, "rotation": 1e308},
            {"at": 5, "x": -1e308, "y": 1.7e308, "scale": -1e308, "rotation": -1e308, "ease": "inOut"}]}]})",
        fixture("Far.clip.json"));
    const auto& part = doc->parts().at(0);
    for (int frame = 1; frame <= 5; ++frame) {
        rt::detail::PartState s = part.stateAt(frame);
        for (double v : {s.x, s.y, s.scaleX, s.scaleY, s.rotation}) {
            EXPECT_TRUE(std::isfinite(v)) << "frame " << frame;
            EXPECT_LE(std::fabs(v), 1.7e308) << "frame " << frame;
        }
    }
    EXPECT_EQ(part.stateAt(1).x, 1e308);
    EXPECT_EQ(part.stateAt(5).x, -1e308);
    EXPECT_NEAR(part.stateAt(3).x, 0, 1e293) << "halfway";
}

TEST(ComposedClip, FindsPartsByDottedPath) {
    // Member holds the instrument; a path reaches into a nested composed clip.
    auto scene = loadFixture("Member.clip.json");
    EXPECT_TRUE(scene->namedChild("instrument"));
    EXPECT_EQ(scene->namedChild("instrument.nothing"), nullptr);
    EXPECT_FALSE(scene->childPlacement("nothing.instrument"));
}

class PlayingClip : public AppFixture {};

TEST_F(PlayingClip, PlaysOnTheStageRunsActionsAndScriptsAndStopsAll) {
    auto scene = loadFixture("Scene.clip.json");
    stage().addChild(scene);
    std::vector<int> scripted;
    scene->addFrameScript(4, [&] { scripted.push_back(scene->currentFrame()); });
    scene->gotoAndPlay(1);
    stepFrames(1);
    EXPECT_EQ(scene->currentFrame(), 2);
    auto hero = scene->namedClip("hero");
    ASSERT_TRUE(hero);
    EXPECT_TRUE(hero->isPlaying());  // it starts when it appears
    stepFrames(2);
    EXPECT_EQ(scene->currentFrame(), 4);
    EXPECT_EQ(hero->currentFrame(), 3);
    EXPECT_EQ(scripted, std::vector<int>{4});
    stepFrames(1);
    // Frame 5's actions: the scene stops, the hero goes to its frame 2 and stops.
    EXPECT_EQ(scene->currentFrame(), 5);
    EXPECT_FALSE(scene->isPlaying());
    EXPECT_EQ(hero->currentFrame(), 2);
    EXPECT_FALSE(hero->isPlaying());
    stepFrames(3);
    EXPECT_EQ(scene->currentFrame(), 5);

    // Played again: the loop wraps and the hero starts again when it reappears.
    scene->gotoAndPlay(5);
    hero->play();
    stepFrames(1);
    EXPECT_EQ(scene->currentFrame(), 1);
    EXPECT_EQ(scene->namedClip("hero"), nullptr);
    stepFrames(1);
    EXPECT_EQ(hero->currentFrame(), 1);
    scene->stopAll();
    EXPECT_FALSE(scene->isPlaying());
    EXPECT_FALSE(hero->isPlaying());
    stepFrames(2);
    EXPECT_EQ(scene->currentFrame(), 2);
    EXPECT_EQ(hero->currentFrame(), 1);
}

TEST_F(PlayingClip, AClipOffTheStageDoesNotAdvance) {
    auto clip = loadFixture("ThreeFrames.svg");
    clip->play();
    stepFrames(3);
    EXPECT_EQ(clip->currentFrame(), 1);
    stage().addChild(clip);
    stepFrames(1);
    EXPECT_EQ(clip->currentFrame(), 2);
}

TEST_F(PlayingClip, ClipsDrawOnTheScreenAndTheirNamedChildrenTakeThePointer) {
    auto clip = loadFixture("Named.svg");
    clip->x = 200;
    clip->y = 200;
    clip->scaleX = clip->scaleY = 2;
    stage().addChild(clip);
    auto shot = app->grabFrame();
    ASSERT_TRUE(shot);
    // The paper square of the frame and the body circle of a named child.
    EXPECT_EQ(rgbOf(shot->getPixel32(200 - 80, 200 - 80)), 0xF7F3E9u);
    EXPECT_EQ(rgbOf(shot->getPixel32(200 + 80, 200 + 80)), 0x6BCB77u);
    EXPECT_EQ(rgbOf(shot->getPixel32(200 + 150, 200 + 150)), 0x000000u);

    // The transparent hit area takes the press; outside it the clip itself does.
    auto tap = clip->namedChild("tap1");
    EXPECT_EQ(input().hitTest(200 + 2 * -25, 200 + 2 * 6), tap);
    EXPECT_EQ(input().hitTest(200 + 2 * 20, 200 + 2 * -20), clip);

    // A composed clip turns its parts.
    auto scene = loadFixture("Scene.clip.json");
    scene->x = 600;
    scene->y = 300;
    scene->scaleX = scene->scaleY = 4;
    stage().addChild(scene);
    scene->gotoAndStop(5);  // the hero at x 30, turned 90°, at half opacity; its frame 2 is empty
    scene->namedClip("hero")->gotoAndStop(3);  // a 10 × 30 bar, lying on its side once turned
    std::filesystem::create_directories(ART_SCREENSHOTS);
    app->screenshot(std::string(ART_SCREENSHOTS) + "/art_clips_on_stage.png");
    shot = app->grabFrame();
    uint32_t bar = shot->getPixel32(600 + 4 * (30 + 12), 300);
    EXPECT_NEAR(static_cast<double>((bar >> 0) & 255), (0x4D96FF & 255) * 0.5, 3);
    EXPECT_EQ(rgbOf(shot->getPixel32(600 + 4 * 30, 300 + 4 * 12)), 0x000000u);
}

}  // namespace
