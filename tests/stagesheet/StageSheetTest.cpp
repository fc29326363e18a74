/*
 * Renders the stages and the band's instruments headless, writes them as PNG pictures to look at,
 * and asserts what can be checked by number. Sheet prepares the text store and skips the tests
 * while stage art is missing; a test then calls open() with its own size before it touches app.
 * The stage test sets the area, builds a GigScene, steps app and scene together through the
 * opening notes, grabs the frame and hands its shots to tile() for one contact sheet. The
 * instrument test needs no scene: it poses a clip model by model and compares the pixels.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../runtime_store/TempDir.hpp"
#include "GigScene.hpp"
#include "instruments/InstrumentReference.hpp"
#include "quorvengine/Localization.hpp"
#include "runtime/app/Assets.hpp"
#include "runtime/store/KeyValueStore.hpp"

using zandrel::BackgroundReference;
using zandrel::GlobalUtil;

namespace {

std::string sheetPath(const std::string& file) {
    std::filesystem::create_directories(STAGE_SCREENSHOTS);
    return std::string(STAGE_SCREENSHOTS) + "/" + file;
}

class Sheet : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp before store exists, and TearDown runs all the same, so
        // nothing there may rely on store or app being set.
        std::string missing = zandrel::gigscene::missingArt();
        if (!missing.empty()) GTEST_SKIP() << "the stage art is not in assets/art yet; missing: " << missing;
        store = std::make_unique<rt::KeyValueStore>(dir.file("stores.sqlite"));
        zandrel::Localization::setStore(store.get());
        zandrel::Localization::loadFromFile(rt::Assets::path("text/localization.xml"));
        zandrel::Localization::setLanguage(zandrel::Localization::EN);
    }
    // The global stage pointer is cleared before app, which owns the stage, goes away; the
    // localization lets go of the store before the fixture destroys it. currentArea is static and
    // the stage test leaves it at its last area, so it is put back for later tests.
    void TearDown() override {
        GlobalUtil::instance().setStage(nullptr);
        app.reset();
        zandrel::Localization::setStore(nullptr);
        BackgroundReference::currentArea = BackgroundReference::DINER;
    }
    void open(int width, int height) {
        rt::AppOptions o;
        o.width = width;
        o.height = height;
        o.headless = true;
        o.clock = std::make_shared<rt::ManualClock>(0);
        app = std::make_unique<rt::App>(o);
        GlobalUtil::instance().setStage(&app->stage());
        GlobalUtil::instance().setScaleFactor();
    }

    // Members are destroyed in reverse order, so the store goes before the folder its file lies
    // in.
    TempDir dir;
    std::unique_ptr<rt::KeyValueStore> store;
    std::unique_ptr<rt::App> app;
};

// Notes in every lane at once, a chord now and then.
std::vector<zandrel::NoteChartEntry> sampleChart() {
    std::vector<zandrel::NoteChartEntry> chart;
    // Times lie 110 apart from 1000 to 3530 and the lanes cycle 1, 4, 3, 2. For i = 5 the time is
    // 1550, the lane 1 + 15 % 4 = 4, and the chord adds lane 1 + 17 % 4 = 2.
    for (int i = 0; i < 24; ++i) {
        chart.push_back({1000 + 110 * i, 1 + (i * 3) % 4});
        if (i % 4 == 1) chart.push_back({1000 + 110 * i, 1 + (i * 3 + 2) % 4});
    }
    std::sort(chart.begin(), chart.end(), [](auto& a, auto& b) { return a.st < b.st; });
    return chart;
}

// Three by three frames shrunk by three into one picture of the screen's size.
std::shared_ptr<rt::BitmapData> tile(const std::vector<std::shared_ptr<rt::BitmapData>>& shots, int w, int h) {
    auto sheet = std::make_shared<rt::BitmapData>(w, h, 0xFF000000u);
    // Whole-number division may leave a rim: 1024 / 3 gives 341, so the last pixel column stays
    // black. The grid holds nine shots; a tenth would start below the picture.
    int tw = w / 3, th = h / 3;
    for (size_t i = 0; i < shots.size(); ++i) {
        int ox = static_cast<int>(i % 3) * tw, oy = static_cast<int>(i / 3) * th;
        for (int y = 0; y < th; ++y)
            for (int x = 0; x < tw; ++x) {
                // The four bytes are summed apart, so none carries into the next; nine times 255
                // is 2295, well inside 32 bits.
                uint32_t sum[4] = {0, 0, 0, 0};
                for (int dy = 0; dy < 3; ++dy)
                    for (int dx = 0; dx < 3; ++dx) {
                        uint32_t p = shots[i]->getPixel32(3 * x + dx, 3 * y + dy);
                        for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
                    }
                uint32_t out = 0;
                for (int c = 0; c < 4; ++c) out |= (sum[c] / 9) << (8 * c);
                sheet->setPixel32(ox + x, oy + y, out | 0xFF000000u);
            }
    }
    return sheet;
}

class StageSheet : public Sheet, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(StageSheet, EveryStageWithItsBandAndNotesInTheLanes) {
    auto [w, h] = GetParam();
    open(w, h);
    std::vector<std::shared_ptr<rt::BitmapData>> shots;
    for (int area = BackgroundReference::DINER; area <= BackgroundReference::NETWORK; ++area) {
        SCOPED_TRACE(area);
        // The scene gets no area as an argument, so the static is set before the scene is built.
        BackgroundReference::currentArea = area;
        zandrel::gigscene::GigScene scene(*app);
        ASSERT_EQ(scene.members->size(), 6u);
        for (auto& m : *scene.members) m->play();
        scene.start(sampleChart());
        int t = -3500;
        scene.frame(t, 16);
        // Steps of 16 run from 0 to 1696. The two trigger times must be multiples of 16 (87 and 93
        // steps), or their lines would not run. At 1696, 21 of the chart's 30 notes still lie
        // ahead.
        for (t = 0; t <= 1700; t += 16) {
            app->step(16);
            scene.frame(t, 16);
            if (t == 1392) scene.controller->triggerChannel(2);
            if (t == 1488) scene.controller->triggerChannel(4);
        }
        EXPECT_GE(scene.liveNotes(), 8);
        auto shot = app->grabFrame();
        ASSERT_TRUE(shot);
        std::string name = std::to_string(w) + "x" + std::to_string(h);
        EXPECT_TRUE(shot->writePng(sheetPath("stage" + std::to_string(area) + "-" + name + ".png")));
        shots.push_back(shot);
    }
    auto sheet = tile(shots, w, h);
    EXPECT_TRUE(sheet->writePng(sheetPath("stages-" + std::to_string(w) + "x" + std::to_string(h) + ".png")));
}

// The test name carries the width alone, and gtest wants unique names, so two sizes of one width
// would clash.
INSTANTIATE_TEST_SUITE_P(Sizes, StageSheet, ::testing::Values(std::make_pair(1280, 720), std::make_pair(1024, 768)),
                         [](const auto& p) { return "Size" + std::to_string(p.param.first); });

TEST_F(Sheet, EachMembersInstrumentModelsSideBySideAllDifferent) {
    open(1600, 1000);
    const char* clips[] = {"GameKesh", "GameQuessa", "GameOrrik", "GameTev", "GameIldra", "GameYenna"};
    auto root = std::make_shared<rt::Container>();
    auto paper = std::make_shared<rt::Bitmap>(std::make_shared<rt::BitmapData>(1600, 1000, 0xFFF7F3E9u));
    root->addChild(paper);
    app->stage().addChild(root);
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(clips[row]);
        auto clip = rt::ArtLibrary::load(clips[row]);
        EXPECT_GE(clip->totalFrames(), 24);  // a loop of at least 24 frames at 30 a second
        auto instrument = clip->namedClip("instrument");
        ASSERT_TRUE(instrument);
        ASSERT_EQ(instrument->totalFrames(), zandrel::InstrumentReference::MODELS_PER_TYPE);
        // Equal pictures collapse in the set, so ten entries mean ten different models. The loop's
        // 10 has to follow MODELS_PER_TYPE if that changes.
        std::set<std::vector<uint32_t>> looks;
        for (int model = 1; model <= 10; ++model) {
            instrument->gotoAndStop(model);
            auto item = zandrel::BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*clip, 0.3, 0.3);
            ASSERT_TRUE(item);
            const auto* px = item->bitmapData->pixels();
            looks.insert(std::vector<uint32_t>(px, px + item->bitmapData->width() * item->bitmapData->height()));
            auto b = std::make_shared<rt::Bitmap>(item->bitmapData, true);
            // Taking off the origin puts that point of the bitmap on the grid: model 3 in row 2
            // stands at 380, 470, however large its picture is.
            b->x = 80 + 150 * (model - 1) - item->xOrigin;
            b->y = 150 + 160 * row - item->yOrigin;
            root->addChild(b);
        }
        EXPECT_EQ(looks.size(), 10u);  // every model looks different
    }
    EXPECT_TRUE(app->screenshot(sheetPath("instruments.png")));
}

}  // namespace
