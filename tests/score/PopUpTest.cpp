/*
 * Checks the words that a ScoreDisplayHandler pops up for score grades: the pixels of their
 * pictures, the motion and fading of a word, and the reuse of the pop-ups behind them. The fixture
 * builds a handler on a container of the stage, and the tests step it by calling update() once per
 * frame, so no clock is involved. Results are read from the layer's children and from the
 * handler's live, idle and made counts.
 */
#include <gtest/gtest.h>

#include <memory>

#include "../runtime/AppFixture.hpp"
#include "../runtime_store/TempDir.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/app/Assets.hpp"
#include "runtime/store/KeyValueStore.hpp"
#include "score/ScoreDisplay.hpp"
#include "score/ScoreDisplayHandler.hpp"

using zandrel::ScoreDisplay;
using zandrel::ScoreDisplayHandler;
using zandrel::ScoreReference;

namespace {

class PopUps : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        auto& g = zandrel::GlobalUtil::instance();
        g.setFullScreenSize(1440, 960);  // scaleFactor 1.5
        g.setScaleFactor();
        store = std::make_unique<rt::KeyValueStore>(dir.file("stores.sqlite"));
        zandrel::Localization::setStore(store.get());
        zandrel::Localization::loadFromFile(rt::Assets::path("text/localization.xml"));
        zandrel::Localization::setLanguage(zandrel::Localization::EN);
        layer = std::make_shared<rt::Container>();
        stage().addChild(layer);
        handler = std::make_unique<ScoreDisplayHandler>(layer);
    }
    // The store outlives this method as a member, so Localization must drop its raw pointer here,
    // before the fixture's members are destroyed.
    void TearDown() override {
        handler.reset();
        zandrel::Localization::setStore(nullptr);
        AppFixture::TearDown();
    }
    // The index is the stacking order, 0 at the bottom; the result is null if that child is not a
    // ScoreDisplay.
    std::shared_ptr<ScoreDisplay> popUp(int i) { return std::dynamic_pointer_cast<ScoreDisplay>(layer->childAt(i)); }

    // Declared before the store, so it is destroyed after it and the database is closed while its
    // directory still exists.
    TempDir dir;
    std::unique_ptr<rt::KeyValueStore> store;
    std::shared_ptr<rt::Container> layer;
    std::unique_ptr<ScoreDisplayHandler> handler;
};

TEST_F(PopUps, EachGradeWordIsItsColourInARimThatStandsOffItOnABlackGlow) {
    // Paper around the dark words, ink around the light ones.
    const uint32_t rims[ScoreReference::GRADE_COUNT] = {0xF7F3E9, 0x2B2140, 0x2B2140, 0xF7F3E9, 0x2B2140};
    for (int g = 0; g < ScoreReference::GRADE_COUNT; ++g) {
        SCOPED_TRACE(g);
        const auto& item = handler->picture(g);
        ASSERT_TRUE(item);
        const rt::BitmapData& b = *item->bitmapData;
        // The registration point is the bottom centre of the word's rim: a
        // word put on the bottom edge stands above it, only its glow below.
        EXPECT_NEAR(item->xOrigin, b.width() / 2.0, b.width() * 0.1);
        EXPECT_GT(item->yOrigin, b.height() * 0.8);
        EXPECT_LT(item->yOrigin, b.height());
        uint32_t want = ScoreReference::getColour(g);
        int inColour = 0, inRim = 0, black = 0;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x) {
                uint32_t p = b.getPixel32(x, y);
                // The top byte is alpha: skipping what is not nearly opaque keeps blended edges
                // and the faint part of the glow out of the three counts.
                if ((p >> 24) < 250) continue;
                if ((p & 0xFFFFFF) == want) ++inColour;
                if ((p & 0xFFFFFF) == rims[g]) ++inRim;
                if ((p & 0xFFFFFF) == 0) ++black;
            }
        EXPECT_GT(inColour, 50);
        EXPECT_GT(inRim, 50);
        EXPECT_GT(black, 50);
        // The corners lie outside the glow's reach.
        EXPECT_EQ(b.getPixel32(0, 0) >> 24, 0u);
    }
}

TEST_F(PopUps, AWordStartsOnItsPointRisesFadesAndLeavesAfter149Frames) {
    handler->showScore(ScoreReference::GREAT, 100, -200);
    ASSERT_EQ(layer->numChildren(), 1);
    auto p = popUp(0);
    const auto& item = handler->picture(ScoreReference::GREAT);
    EXPECT_EQ(p->bitmapData(), item->bitmapData);
    // The picture's registration point, not its top left corner, lands on the requested point.
    EXPECT_EQ(p->x, 100 - item->xOrigin);
    EXPECT_EQ(p->y, -200 - item->yOrigin);
    EXPECT_EQ(p->alpha, 1);
    double y = p->y;
    double alpha = 1;
    for (int frame = 1; frame <= 148; ++frame) {
        handler->update();
        // Alpha after n frames is 0.98^n: about 0.0503 after 148 and 0.0493 after 149, so the word
        // is still there on one side of 0.05 and gone on the other.
        alpha *= 0.98;
        // The rise speeds up as the word fades: the first step is 0.02 * 2.5 * 1.5 = 0.075 pixels,
        // the last ones over 3.5. The 1.5 is the scale factor from SetUp, and alpha must be
        // updated first.
        y -= (1 - alpha) * 2.5 * 1.5;
        ASSERT_EQ(layer->numChildren(), 1) << frame;
        ASSERT_NEAR(p->alpha, alpha, 1e-12);
        ASSERT_NEAR(p->y, y, 1e-9);
    }
    handler->update();
    EXPECT_EQ(layer->numChildren(), 0);
    EXPECT_EQ(handler->liveCount(), 0);
    // The finished word is back among the idle ones, and 20 is the whole pool when no more are
    // needed at once.
    EXPECT_EQ(handler->idleCount(), 20);
}

TEST_F(PopUps, ManyWordsAtOnceGrowThePoolAndLeaveInAnyOrderWithoutDisturbingTheRest) {
    // One update follows each word, so their ages are staggered: after the loop word 0 has had 26
    // updates and word 25 only one.
    for (int i = 0; i < 26; ++i) {
        handler->showScore(i % 5, i, 0);
        handler->update();
    }
    EXPECT_EQ(handler->liveCount(), 26);
    EXPECT_EQ(handler->popUpsMade(), 26);
    // Newest on top.
    EXPECT_EQ(popUp(25)->x, 25 - handler->picture(0)->xOrigin);
    // The oldest leave one a frame, each after exactly 149 updates.
    for (int i = 0; i < 149 - 26; ++i) handler->update();
    EXPECT_EQ(handler->liveCount(), 25);
    handler->update();
    EXPECT_EQ(handler->liveCount(), 24);
    // Word 25 has had 125 updates by now and needs 24 more, so 30 empties the layer.
    for (int i = 0; i < 30; ++i) handler->update();
    EXPECT_EQ(handler->liveCount(), 0);
    EXPECT_EQ(handler->idleCount(), 26);
    EXPECT_EQ(layer->numChildren(), 0);
    // All 26 are shown again from the idle ones, so the made count must not move.
    for (int i = 0; i < 26; ++i) handler->showScore(ScoreReference::MISS, 0, 0);
    EXPECT_EQ(handler->popUpsMade(), 26);
}

TEST_F(PopUps, RemoveFreesLiveAndIdlePopUpsAndThePictures) {
    handler->showScore(ScoreReference::BAD, 0, 0);
    handler->remove();
    EXPECT_EQ(layer->numChildren(), 0);
    EXPECT_EQ(handler->liveCount(), 0);
    EXPECT_EQ(handler->idleCount(), 0);
    EXPECT_FALSE(handler->picture(ScoreReference::BAD));
}

}  // namespace
