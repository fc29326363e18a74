/*
 * Lays out labels as a shadow field under a text field and checks their offsets, colours, wrapping
 * and centring, then the pictures rendered from them. The first group needs only the localization
 * fixture and a fixed screen size, and reads the fields back through fieldsOf. The second runs on
 * an application's stage with a store and the loaded localizations, to test pointer hits and look
 * for glyphs that the fonts lack. Screen size, language, store and stage are set through shared
 * objects, so the fixtures set them up before each test.
 */
#include "screens/misc/TextDisplay.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "../localization/LocalizationFixture.hpp"
#include "../runtime/AppFixture.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/Shape.hpp"

using zandrel::DisplayableText;
using zandrel::Localization;
using zandrel::TextDisplay;

namespace {

// The two fields of a laid-out label: the shadow and the text on top.
struct Fields {
    std::shared_ptr<rt::TextField> shadow, text;
};

// Takes the last two children, so the container must have at least two. A child that is no
// TextField comes back as null. The shared pointers keep the fields alive after a temporary
// container from layOut is gone.
Fields fieldsOf(const rt::Container& box) {
    int n = box.numChildren();
    return {std::dynamic_pointer_cast<rt::TextField>(box.childAt(n - 2)),
            std::dynamic_pointer_cast<rt::TextField>(box.childAt(n - 1))};
}

class TextDisplayTest : public LocalizationTest {
protected:
    // Set anew for each test because GlobalUtil is shared and one test switches to 1920 by 1080.
    // The size goes in before setScaleFactor, which takes no arguments.
    void SetUp() override {
        LocalizationTest::SetUp();
        auto& g = zandrel::GlobalUtil::instance();
        g.setFullScreenSize(960, 640);
        g.setScaleFactor();
    }
};

}  // namespace

TEST_F(TextDisplayTest, ShadowOffsets) {
    // The horizontal offset is half a unit less than the vertical one in each case, such as 2.85
    // and 3.35 at size 50. Sizes 0.5 and 10 share the same offset.
    struct Case {
        double size, dx, dy;
    } cases[] = {{10, 0.5, 1}, {30, 1.51, 2.01}, {50, 2.85, 3.35}, {100, 3.5, 4}, {0.5, 0.5, 1}};
    for (const Case& c : cases) {
        auto box = TextDisplay::layOut("Shadow", c.size, 0xFFFFFF);
        auto [shadow, text] = fieldsOf(*box);
        ASSERT_TRUE(shadow && text);
        EXPECT_NEAR(shadow->x - text->x, c.dx, 1e-9) << c.size;
        EXPECT_NEAR(shadow->y - text->y, c.dy, 1e-9) << c.size;
    }
}

TEST_F(TextDisplayTest, ShadowColours) {
    // With the flag set the shadow is the complement of the colour: 0xFFFFFF - 0x51C7EA =
    // 0xAE3815. Without it the shadow is black, whatever the colour.
    struct Case {
        uint32_t colour;
        bool flag;
        uint32_t shadow;
    } cases[] = {{0xFFFFFF, true, 0x000000}, {0x000000, true, 0xFFFFFF}, {0x51C7EA, true, 0xAE3815},
                 {0x51C7EA, false, 0x000000}, {0xFFFFFF, false, 0x000000}};
    for (const Case& c : cases) {
        auto [shadow, text] = fieldsOf(*TextDisplay::layOut("Colour", 30, c.colour, c.flag));
        EXPECT_EQ(text->color(), c.colour);
        EXPECT_EQ(shadow->color(), c.shadow) << std::hex << c.colour << " " << c.flag;
    }
}

TEST_F(TextDisplayTest, PiecesAreTranslatedAndJoined) {
    // "5 " is no id and stays as it is, while the id is replaced by its text. The shadow must
    // carry the same string or it would not lie under the text.
    auto [shadow, text] = fieldsOf(*TextDisplay::layOut(DisplayableText{"5 ", "vtStr010"}, 30, 0xFFFFFF));
    EXPECT_EQ(text->text(), "5 Hello");
    EXPECT_EQ(shadow->text(), "5 Hello");
    EXPECT_EQ(text->fontFamily(), "Ackbar CFF");
}

TEST_F(TextDisplayTest, OnlyAnExplicitLineFeedWraps) {
    const std::string words = "A sentence long enough to run far past two thirds of the screen at this size";
    auto one = fieldsOf(*TextDisplay::layOut(words, 40, 0xFFFFFF)).text;
    EXPECT_EQ(one->numLines(), 1);
    // Two thirds of the screen is 0.66 * 960 = 633.6 here. Going past it without a line feed must
    // not wrap the text.
    EXPECT_GT(one->width(), 0.66 * 960);

    // A line feed anywhere gives the whole field the fixed width of 633.6, so the long first part
    // wraps as well.
    auto fed = fieldsOf(*TextDisplay::layOut(DisplayableText{words, "\n", "end"}, 40, 0xFFFFFF)).text;
    EXPECT_GE(fed->numLines(), 3);  // the long line wraps, then the line feed
    EXPECT_DOUBLE_EQ(fed->width(), 0.66 * 960);
    EXPECT_LE(fed->textWidth(), 0.66 * 960);
    EXPECT_EQ(fed->align(), rt::TextAlign::Center);
    // Centred on the origin either way.
    for (const auto& f : {one, fed}) {
        EXPECT_NEAR(f->x + f->width() / 2, 0, 1e-9);
        EXPECT_NEAR(f->y + f->height() / 2, 0, 1e-9);
    }
}

TEST_F(TextDisplayTest, PictureIsCentredOnTheText) {
    const double scale = 1.5;
    TextDisplay label("Centre me", 50, 0xFFFFFF, scale);
    // Laid out without the scale as a reference, which is why its sizes are multiplied by scale
    // below.
    auto box = TextDisplay::layOut("Centre me", 50, 0xFFFFFF);
    auto text = fieldsOf(*box).text;
    const auto& item = label.item();
    ASSERT_TRUE(item && item->bitmapData);
    // The text's centre is the registration point, so the picture spreads
    // about the origin by half the text, plus the shadow on the right and below.
    double halfW = text->width() / 2 * scale, halfH = text->height() / 2 * scale;
    // At size 50 the shadow adds 2.85 * 1.5 = 4.275 to the right and 3.35 * 1.5 = 5.025 below.
    double shadowX = (TextDisplay::shadowOffset(50) - 0.5) * scale, shadowY = TextDisplay::shadowOffset(50) * scale;
    rt::Rect b = label.getBounds(&label);
    EXPECT_NEAR(b.x, -halfW, 0.1 * halfW);
    EXPECT_LT(b.right(), halfW + shadowX + 0.1 * halfW);
    // Reaching past half the text's width shows that the picture includes the shadow and is not
    // centred on text and shadow together.
    EXPECT_GT(b.right(), halfW);
    EXPECT_LT(b.bottom(), halfH + shadowY + 2);
    EXPECT_GT(b.y, -halfH - 1);
    // Shown at (-xOrigin, -yOrigin).
    ASSERT_EQ(label.numChildren(), 1);
    // Placing the picture at minus its origin puts the registration point on the label's own
    // origin.
    EXPECT_EQ(label.childAt(0)->x, -item->xOrigin);
    EXPECT_EQ(label.childAt(0)->y, -item->yOrigin);
    EXPECT_FALSE(label.pointerEnabled);
    EXPECT_FALSE(label.pointerChildren);
}

TEST_F(TextDisplayTest, LargestWidthMakesTheTextExactlyThatWide) {
    auto& g = zandrel::GlobalUtil::instance();
    g.setFullScreenSize(1920, 1080);
    g.setScaleFactor();
    const double sf = g.scaleFactor;
    const std::string longText = "This is a long caption that does not fit";
    // The limit is given in unscaled units, so the 350 wanted on screen is divided by the scale
    // factor here and multiplied back in the check.
    auto text = fieldsOf(*TextDisplay::layOut(longText, 50, 0xFFFFFF, true, 350 / sf)).text;
    EXPECT_NEAR(text->width() * sf, 350, 1e-9);
    auto item = TextDisplay::generateBitmapSequenceItem(longText, 50, 0xFFFFFF, sf, 0.7, true, 350 / sf);
    // The shadow shrinks with the text, hence scaleX as well as the screen's factor.
    double shadow = (TextDisplay::shadowOffset(50) - 0.5) * text->scaleX * sf;
    EXPECT_GE(item->bitmapData->width(), 345);
    EXPECT_LE(item->bitmapData->width(), 350 + shadow + 4);

    // A text that is narrower keeps its size.
    auto small = fieldsOf(*TextDisplay::layOut("Short", 50, 0xFFFFFF, true, 350 / sf)).text;
    // The limit only shrinks a text that is too wide; it does not stretch a short one.
    EXPECT_EQ(small->scaleX, 1);
}

TEST_F(TextDisplayTest, EmptyTextGivesAnInvisiblePicture) {
    // One empty piece and no pieces at all are different inputs, and both must still give an item
    // with a bitmap, only without opaque pixels.
    for (const DisplayableText& empty : {DisplayableText(""), DisplayableText(std::vector<std::string>{})}) {
        auto item = TextDisplay::generateBitmapSequenceItem(empty, 40, 0xFFFFFF, 1);
        ASSERT_TRUE(item && item->bitmapData);
        EXPECT_TRUE(item->bitmapData->opaqueBounds().isEmpty());
    }
}

TEST_F(TextDisplayTest, FieldFactory) {
    // The language is chosen before the field is made, because the font family and language tag
    // come from the current one.
    Localization::setLanguage(Localization::KR);
    auto f = TextDisplay::getTLFTextField(24, 0x112233);
    EXPECT_EQ(f->fontFamily(), "Gothic KR");
    EXPECT_EQ(f->language(), "ko");
    EXPECT_EQ(f->fontSize(), 24);
    EXPECT_EQ(f->color(), 0x112233u);
    EXPECT_EQ(f->autoSize(), rt::AutoSize::Center);
    EXPECT_EQ(f->align(), rt::TextAlign::Center);
    EXPECT_FALSE(f->multiline());
    EXPECT_FALSE(f->wordWrap());
    EXPECT_FALSE(f->pointerEnabled);
    EXPECT_TRUE(f->text().empty());

    // The multiline argument turns on word wrap too, and the given width and height become the
    // field's size.
    auto m = TextDisplay::getTLFTextField(24, 0, rt::AutoSize::None, true, 300, 120, rt::TextAlign::Right);
    EXPECT_TRUE(m->multiline());
    EXPECT_TRUE(m->wordWrap());
    EXPECT_EQ(m->fieldWidth(), 300);
    EXPECT_EQ(m->fieldHeight(), 120);
    EXPECT_EQ(m->align(), rt::TextAlign::Right);
}

namespace {

class TextDisplayOnStage : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        store = std::make_unique<rt::KeyValueStore>(dir.file("stores.sqlite"));
        // Localization receives a raw pointer while the fixture keeps ownership, so TearDown must
        // clear it before the store is destroyed.
        Localization::setStore(store.get());
        Localization::loadLocalizations();
        zandrel::GlobalUtil::instance().setStage(&stage());
        zandrel::GlobalUtil::instance().setScaleFactor();
    }
    // The shared objects let go of the store and the stage before the base class takes the
    // application down.
    void TearDown() override {
        Localization::setStore(nullptr);
        Localization::reset();
        zandrel::GlobalUtil::instance().setStage(nullptr);
        AppFixture::TearDown();
    }
    // Declared before the store, so it is destroyed after it and the directory outlasts the open
    // database.
    TempDir dir;
    std::unique_ptr<rt::KeyValueStore> store;
};

}  // namespace

TEST_F(TextDisplayOnStage, TakesNoPointer) {
    auto below = std::make_shared<rt::Container>();
    auto art = std::make_shared<rt::Shape>();
    art->beginFill(0x336699);
    art->drawRect(0, 0, 960, 640);
    below->addChild(art);
    stage().addChild(below);
    auto label = std::make_shared<TextDisplay>("Over the art", 50, 0xFFFFFF, 1);
    label->x = 480;
    label->y = 320;
    stage().addChild(label);
    // The label is centred on this very point and lies on top, yet the hit goes to the container
    // below it. The container is returned, not the shape inside it.
    EXPECT_EQ(input().hitTest(480, 320).get(), below.get());
}

TEST_F(TextDisplayOnStage, EveryLanguageShapesWithoutMissingGlyphs) {
    auto background = std::make_shared<rt::Shape>();
    background->beginFill(0x4D96FF);
    background->drawRect(0, 0, 960, 640);
    stage().addChild(background);
    double y = 40;
    for (const std::string& language : Localization::languages()) {
        Localization::setLanguage(language);
        for (const char* id : {"vtStr000", "vtStr001"}) {
            auto text = fieldsOf(*TextDisplay::layOut(id, 26, 0xFFFFFF)).text;
            EXPECT_EQ(text->unknownGlyphCount(), 0) << language << " " << id << ": " << text->text();
            EXPECT_EQ(text->language(), Localization::languageTag());
        }
        auto name = std::make_shared<TextDisplay>("vtStr000", 26, 0xFFD93D, 1);
        name->x = 120;
        name->y = y;
        // The width limit of 680 around x = 600 keeps the sentence between 260 and 940, inside the
        // 960 wide stage.
        auto sentence = std::make_shared<TextDisplay>("vtStr001", 26, 0xFFFFFF, 1, 0.7, true, 680);
        sentence->x = 600;
        sentence->y = y;
        stage().addChild(name);
        stage().addChild(sentence);
        // Starting at 40, eight rows would end at 40 + 7 * 74 = 558, within the height of 640.
        y += 74;
    }
    ASSERT_TRUE(app->screenshot(std::string(ZANDREL_SCREENSHOT_DIR) + "/text-languages.png"));
}

TEST_F(TextDisplayOnStage, EveryTextOfTheTableHasItsGlyphs) {
    // Guards against a table that did not load, for which the loops would pass without testing a
    // text.
    ASSERT_GT(Localization::ids().size(), 8u);
    for (const std::string& language : Localization::languages()) {
        Localization::setLanguage(language);
        // A new field for each language, made after the switch so that it gets that language's
        // font, then reused for all ids.
        auto field = TextDisplay::getTLFTextField(20, 0xFFFFFF, rt::AutoSize::Left);
        int missing = 0;
        for (const std::string& id : Localization::ids()) {
            field->setText(Localization::getTranslation(id));
            if (field->unknownGlyphCount() > 0) {
                ++missing;
                ADD_FAILURE() << language << " " << id << ": " << field->text();
            }
        }
        EXPECT_EQ(missing, 0) << language;
    }
}
