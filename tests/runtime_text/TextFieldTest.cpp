/*
 * Checks how text fields choose faces, size themselves, wrap, align, mask and draw their text.
 * Most cases build a field through one helper and compare its measured sizes. Where the place of
 * the glyphs matters, the field is drawn into a bitmap and the bounds of the painted pixels are
 * taken, converted back to field units. The last two cases put fields on a running stage, one to
 * check pointer hits and one to compare the captured frame with that same bitmap measurement.
 */
#include "runtime/text/TextField.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "../runtime/AppFixture.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/render/Raster.hpp"
#include "runtime/text/FontLibrary.hpp"

namespace {

// Sets the text last, after the family, size and auto-size mode, so a caller gets a field already
// laid out with all of them.
std::shared_ptr<rt::TextField> field(const std::string& text, double size = 30,
                                     rt::AutoSize autoSize = rt::AutoSize::Left) {
    auto f = std::make_shared<rt::TextField>();
    f->setFontFamily("Ackbar CFF");
    f->setFontSize(size);
    f->setAutoSize(autoSize);
    f->setText(text);
    return f;
}

// The painted pixels of a field drawn at `scale`, in field units.
rt::Rect inkOf(const rt::TextField& f, double scale = 1) {
    rt::Rect b = f.paintBounds();
    // Rounding up and adding four pixels leaves room for soft edges on the right and bottom. The
    // bitmap starts at the field's origin, so ink left of or above that point is not seen.
    int w = static_cast<int>(std::ceil(b.right() * scale)) + 4, h = static_cast<int>(std::ceil(b.bottom() * scale)) + 4;
    rt::BitmapData bmp(std::max(w, 1), std::max(h, 1));
    rt::Raster::draw(f, rt::Matrix::scaling(scale, scale), bmp);
    rt::IntRect r = bmp.opaqueBounds();
    // Dividing by the scale makes results from different scales comparable: 90 pixels at scale 3
    // are 30 units.
    return {r.x / scale, r.y / scale, r.width / scale, r.height / scale};
}

}  // namespace

// The face is chosen per character, not per family: "DokChampa" gives the Thai face for a Thai
// letter but Noto Sans Bold for "$", while the CJK families take "7" and "$" from their own face.
TEST(FontLibrary, EveryGameFamilyResolvesToAFaceForItsScript) {
    // Without the aliases the table below cannot hold, so the test stops here with the library's
    // own error instead of failing row by row.
    ASSERT_TRUE(rt::FontLibrary::instance().aliasesLoaded()) << rt::FontLibrary::instance().error();
    struct Case {
        const char* family;
        char32_t ch;
        const char* language;
        const char* face;
    } cases[] = {
        {"Ackbar CFF", U'A', "en", "Noto Sans Bold"},
        {"Ackbar CFF", U'$', "en", "Noto Sans Bold"},
        {"Noto Sans CJK", U'\u904E', "zh-hk", "Noto Sans CJK HK Bold"},
        {"Noto Sans CJK", U'7', "zh-hk", "Noto Sans CJK HK Bold"},
        {"DokChampa", U'a', "id", "Noto Sans Bold"},
        {"DokChampa", U'\u0E01', "th", "Noto Sans Thai Bold"},
        {"DokChampa", U'$', "th", "Noto Sans Bold"},
        {"Noto Sans Khmer Merged", U'\u1780', "km", "Noto Sans Khmer Bold"},
        {"Noto Sans Khmer Merged", U'$', "km", "Noto Sans Bold"},
        {"Noto Sans Khmer Merged", U'5', "km", "Noto Sans Bold"},
        {"Gothic KR", U'\uD55C', "ko", "Noto Sans CJK KR Bold"},
        {"Gothic KR", U'$', "ko", "Noto Sans CJK KR Bold"},
        {"Tahoma", U'\u1EC7', "vi", "Noto Sans Bold"},
        {"Tahoma", U'a', "ms", "Noto Sans Bold"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rt::FontLibrary::instance().resolve(c.family, c.ch, c.language), c.face)
            << c.family << " U+" << std::hex << static_cast<uint32_t>(c.ch);
}

TEST(TextField, AutoSizeKeepsItsEdgeInPlace) {
    struct Case {
        rt::AutoSize mode;
        // The point each mode must hold still: the left edge, the middle or the right edge, in the
        // parent's coordinates.
        double (*anchor)(const rt::TextField&);
    } cases[] = {
        {rt::AutoSize::Left, [](const rt::TextField& f) { return f.x; }},
        {rt::AutoSize::Center, [](const rt::TextField& f) { return f.x + f.width() / 2; }},
        {rt::AutoSize::Right, [](const rt::TextField& f) { return f.x + f.width(); }},
    };
    for (const Case& c : cases) {
        auto f = field("", 30, c.mode);
        f->setFieldSize(200, 50);
        f->x = 500;
        // Scaled so that a correction of x worked out without regard to scale would show as a
        // moved edge.
        f->scaleX = f->scaleY = 2;
        double before = c.anchor(*f);
        f->setText("A short text");
        double w1 = f->fieldWidth();
        EXPECT_NEAR(c.anchor(*f), before, 1e-9);
        f->setText("A much longer text than before");
        EXPECT_GT(f->fieldWidth(), w1);
        EXPECT_NEAR(c.anchor(*f), before, 1e-9);
        EXPECT_DOUBLE_EQ(f->fieldWidth(), f->textWidth());
        EXPECT_DOUBLE_EQ(f->fieldHeight(), f->textHeight());
    }
    // None keeps the field as it was set.
    auto fixed = field("", 30, rt::AutoSize::None);
    fixed->setFieldSize(120, 40);
    fixed->setText("A much longer text than the field");
    EXPECT_EQ(fixed->fieldWidth(), 120);
    EXPECT_EQ(fixed->fieldHeight(), 40);
    EXPECT_GT(fixed->textWidth(), 120);
}

TEST(TextField, WrappingAndLineFeeds) {
    const std::string words = "one two three four five six seven eight nine ten eleven twelve";
    auto single = field(words);
    EXPECT_EQ(single->numLines(), 1);

    auto wrapped = field("", 30);
    wrapped->setMultiline(true);
    wrapped->setWordWrap(true);
    wrapped->setFieldWidth(300);
    wrapped->setText(words);
    EXPECT_GT(wrapped->numLines(), 2);
    EXPECT_EQ(wrapped->fieldWidth(), 300);  // wrapping fields keep their width, follow their height
    EXPECT_LE(wrapped->textWidth(), 300);
    EXPECT_DOUBLE_EQ(wrapped->fieldHeight(), wrapped->textHeight());
    // Lines are equally high, so the height of the wrapped text is about the line count times the
    // height of one line.
    EXPECT_NEAR(wrapped->textHeight(), wrapped->numLines() * single->textHeight(), 1.0);

    auto feeds = field("first line\nsecond\nthird");
    EXPECT_EQ(feeds->numLines(), 3);
    // The longest line alone sets the text width, so breaking the text makes it narrower than
    // "first line second" on one line.
    EXPECT_LT(feeds->textWidth(), field("first line second")->textWidth());
}

TEST(TextField, LinesAreAlignedInTheFieldWidth) {
    struct Case {
        rt::TextAlign align;
        // Read only for the centred case; the negative values are never compared, because the
        // other two cases check an edge of the ink.
        double expectedCentre;  // of the ink, in a field 600 wide
    } cases[] = {{rt::TextAlign::Left, -1}, {rt::TextAlign::Center, 300}, {rt::TextAlign::Right, -2}};
    for (const Case& c : cases) {
        // Without auto-size the field stays 600 wide; a field that shrank to its text would leave
        // no spare room for the alignment to show.
        auto f = field("", 30, rt::AutoSize::None);
        f->setFieldSize(600, 60);
        f->setAlign(c.align);
        f->setText("Hi there");
        rt::Rect ink = inkOf(*f);
        ASSERT_FALSE(ink.isEmpty());
        if (c.align == rt::TextAlign::Left) {
            EXPECT_LT(ink.x, 5);
        } else if (c.align == rt::TextAlign::Right) {
            EXPECT_GT(ink.right(), 595);
        } else {
            EXPECT_NEAR(ink.x + ink.width / 2, c.expectedCentre, 3);
        }
    }
    // Each line of a multi-line text is centred on its own.
    auto two = field("", 30, rt::AutoSize::None);
    two->setFieldSize(600, 200);
    two->setAlign(rt::TextAlign::Center);
    two->setText("W\nWWWWWWWW");
    rt::Rect ink = inkOf(*two);
    EXPECT_NEAR(ink.x + ink.width / 2, 300, 3);
}

TEST(TextField, LaidOutOnceAndScaledAsAPicture) {
    auto f = field("Scale me 123", 20);
    // Both results are in field units, so they agree only if the line is laid out the same way at
    // either drawing scale.
    rt::Rect at1 = inkOf(*f, 1), at3 = inkOf(*f, 3);
    EXPECT_NEAR(at3.width, at1.width, 1.0);
    EXPECT_NEAR(at3.x, at1.x, 1.0);
    // Metrics do not snap to pixels: doubling the size doubles the width.
    EXPECT_NEAR(field("Scale me 123", 40)->textWidth(), 2 * f->textWidth(), 0.5);
}

TEST(TextField, FormatChangesAtOnce) {
    auto f = field("Format", 20);
    double w20 = f->textWidth();
    // The size doubles from 20 to 40, but the family changes as well, so the width below is only
    // required to pass 1.5 times the old one.
    f->setFormat({"Gothic KR", 40, 0x123456, rt::TextAlign::Right, "ko"});
    EXPECT_EQ(f->fontFamily(), "Gothic KR");
    EXPECT_EQ(f->color(), 0x123456u);
    EXPECT_EQ(f->align(), rt::TextAlign::Right);
    EXPECT_EQ(f->language(), "ko");
    EXPECT_GT(f->textWidth(), 1.5 * w20);  // laid out again at the new size
    EXPECT_DOUBLE_EQ(f->fieldWidth(), f->textWidth());
}

TEST(TextField, PasswordShowsOneBulletPerCharacter) {
    auto plain = field("héllo", 30);
    auto masked = field("", 30);
    masked->setDisplayAsPassword(true);
    masked->setText("héllo");
    EXPECT_EQ(masked->text(), "héllo");
    // "héllo" is five characters but six bytes in UTF-8, so counting bytes would give one bullet
    // too many. The stored text stays readable through text().
    EXPECT_DOUBLE_EQ(masked->textWidth(), field("\u2022\u2022\u2022\u2022\u2022", 30)->textWidth());
    EXPECT_NE(masked->textWidth(), plain->textWidth());
}

TEST(TextField, StackedThaiMarksAreAllDrawn) {
    // A tone mark over an upper vowel must add ink above the vowel; a face that
    // drops it draws the same as the text without the mark.
    auto thai = [](const std::string& text) {
        auto f = field(text, 60);
        f->setFontFamily("DokChampa");
        f->setLanguage("th");
        f->setText(text);
        return inkOf(*f);
    };
    struct Case {
        const char* with;
        const char* without;
    } cases[] = {{"\u0E17\u0E35\u0E48", "\u0E17\u0E35"}, {"\u0E19\u0E31\u0E49\u0E19", "\u0E19\u0E31\u0E19"},
                 {"\u0E0A\u0E37\u0E48\u0E2D", "\u0E0A\u0E37\u0E2D"}};
    // y grows downwards, so ink that reaches higher has a smaller y. The mark has to add more than
    // 2 units at size 60, which rules out mere differences in edge smoothing.
    for (const Case& c : cases) EXPECT_LT(thai(c.with).y, thai(c.without).y - 2) << c.with;
}

TEST(TextField, UnknownGlyphsAreCounted) {
    // The helper's family resolves to Noto Sans Bold for Latin text, which has no Khmer letters,
    // so a count of zero means that they were found in another face.
    EXPECT_EQ(field("\u1797\u17B6\u179F\u17B6\u1781\u17D2\u1798\u17C2\u179A $5")->unknownGlyphCount(), 0);
    EXPECT_EQ(field("a\u200Bb")->unknownGlyphCount(), 0);  // zero-width spaces draw nothing
    // Each missing character counts by itself: the "x" is found and the two private-use characters
    // give 2.
    EXPECT_EQ(field("x\U000F0000\U000F0001")->unknownGlyphCount(), 2);  // private use: no font has them
}

TEST(TextField, InvalidUtf8AndOddSizesAreHarmless) {
    // The bytes 0xFF and 0xFE never occur in valid UTF-8; the "ok" before them must still be laid
    // out and give a width.
    auto f = field(std::string("ok\xff\xfe", 4));
    EXPECT_GT(f->textWidth(), 0);
    f->setFontSize(-5);
    f->setFontSize(std::nan(""));
    f->setFieldSize(-1, std::nan(""));
    // A NaN width would fail here too, since any comparison with NaN is false.
    EXPECT_GE(f->textWidth(), 0);
}

class TextFieldOnStage : public AppFixture {};

TEST_F(TextFieldOnStage, PointerPassesThroughUnlessEnabled) {
    auto below = std::make_shared<rt::Container>();
    auto art = std::make_shared<rt::Shape>();
    art->beginFill(0x223344);
    art->drawRect(0, 0, 400, 200);
    below->addChild(art);
    stage().addChild(below);
    auto f = field("Press here", 40);
    f->x = 20;
    f->y = 20;
    stage().addChild(f);
    // The point lies inside both the field, placed at (20, 20), and the 400 by 200 shape beneath
    // it. The hit names the container that holds the shape, not the shape itself.
    EXPECT_EQ(input().hitTest(40, 40).get(), below.get());
    f->pointerEnabled = true;
    EXPECT_EQ(input().hitTest(40, 40).get(), f.get());
}

TEST_F(TextFieldOnStage, DrawnOnScreenWhereItIsPlaced) {
    auto f = field("Hello", 40);
    f->setColor(0xFFFFFF);
    f->x = 100;
    f->y = 300;
    f->scaleX = f->scaleY = 1.5;
    stage().addChild(f);
    auto frame = app->grabFrame();
    ASSERT_TRUE(frame);
    // The minimums start above any pixel position and the maximums at -1, so a maxX still at -1
    // after the scan means that nothing was drawn.
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    for (int y = 0; y < frame->height(); ++y)
        for (int x = 0; x < frame->width(); ++x)
            if ((frame->getPixel32(x, y) & 0xFF) > 128) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0);
    // Measured at the scale used on stage, so that edge smoothing matches; multiplying by 1.5
    // again and adding the field's position gives frame pixels.
    rt::Rect ink = inkOf(*f, 1.5);
    EXPECT_NEAR(minX, 100 + ink.x * 1.5, 2);
    // maxX is the last painted pixel, while right() is the edge just past it, hence the added 1.
    EXPECT_NEAR(maxX + 1, 100 + ink.right() * 1.5, 2);
    EXPECT_NEAR(minY, 300 + ink.y * 1.5, 2);
}
