/*
 * Pins down how text ids become shown text, together with the stored language choice, load errors,
 * number format, fonts and the shrinking of labels to fit. Many tests are tables of inputs and
 * expected results run in one loop, with the input printed on failure. The language is static and
 * carries over from one case to the next, so loops over languages set it for every case. The
 * FixAlignment tests need no text table and work only on the geometry of FitScene.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "LocalizationFixture.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/display/Shape.hpp"

using zandrel::DisplayableText;
using zandrel::Localization;

// Two kinds of gap are kept apart: the Thai cell of vtStr010 holds MISSING TEXT and falls back to
// the marked English, while Khmer has no cell and gives an empty string. Ids are trimmed as well
// as texts, which is why the padded vtStr011 counts as a repeat and its "second" wins.
TEST_F(LocalizationTest, LookupsAndFallbacks) {
    struct Case {
        const char* language;
        std::string key;
        std::string expected;
    } cases[] = {
        {Localization::EN, "5 ", "5 "},                   // literal pieces pass through
        {Localization::EN, "Nadia", "Nadia"},             // so do names
        {Localization::EN, "vtStr999", "vtStr999"},       // an id the table lacks shows as itself
        {Localization::KR, "vtStr000", "한국어"},
        {Localization::KR, "vtStr010", "안녕"},
        {Localization::TH, "vtStr010", "<Hello>"},        // untranslated: English in angle brackets
        {Localization::KH, "vtStr010", ""},               // no element for the language
        {Localization::EN, "vtStr011", "second"},         // an id given twice: the later record
        {Localization::EN, "vtStr012", "a\u200Bb & <c>"}, // trimmed; zero-width space kept
        {Localization::EN, "", ""},                       // records without an id were left out
        {Localization::EN, "orphan", "orphan"},
    };
    for (const Case& c : cases) {
        Localization::setLanguage(c.language);
        EXPECT_EQ(Localization::getTranslation(c.key), c.expected) << c.language << " / " << c.key;
    }
    // A blank id must not be stored under the empty key, or every empty piece of text would show
    // "blank id".
    EXPECT_FALSE(Localization::hasId(""));
}

// Each piece is looked up by itself and the results are joined. The lookup happens in
// getTranslation, not when the text is built, so the same object follows a change of language.
TEST_F(LocalizationTest, DisplayableTextJoinsTranslatedPieces) {
    DisplayableText text{"5 ", "vtStr010", "\n", "Nadia"};
    EXPECT_EQ(Localization::getTranslation(text), "5 Hello\nNadia");
    EXPECT_TRUE(text.hasLineFeed());
    Localization::setLanguage(Localization::TH);
    EXPECT_EQ(Localization::getTranslation(text), "5 <Hello>\nNadia");
    // A line feed counts only where it is written, never inside a translation.
    EXPECT_FALSE(DisplayableText("vtStr010").hasLineFeed());
    EXPECT_EQ(Localization::getTranslation(DisplayableText(std::vector<std::string>{})), "");
}

// A text that came from outside (the game server) is shown as written, even
// when it happens to be an id of the table.
TEST_F(LocalizationTest, LiteralTextIsNeverLookedUp) {
    EXPECT_EQ(Localization::getTranslation(DisplayableText("vtStr010")), "Hello");
    EXPECT_EQ(Localization::getTranslation(DisplayableText::literal("vtStr010")), "vtStr010");
    EXPECT_EQ(Localization::getTranslation(DisplayableText::literal("")), "");
    // Being literal takes part in the comparison, because equal strings can still show
    // differently: "vtStr010" here against "Hello".
    EXPECT_NE(DisplayableText::literal("vtStr010"), DisplayableText("vtStr010"));
}

TEST_F(LocalizationTest, BadTablesNameTheFileAndTheLine) {
    struct Case {
        std::string xml;
        std::string line;
    } cases[] = {
        {"<data-set>\n  <TranslationData>\n    <ID>vtStr000</ID>\n  </data-set>\n", "line 4"},
        {"<?xml version=\"1.0\"?>\n<data-set>\n<TranslationData><ID>a</ID><English>x</Englsh>"
         "</TranslationData>\n</data-set>",
         "line 3"},
        {"", "line 1"},
        {"not xml at all", "line 1"},
    };
    for (const Case& c : cases) {
        try {
            Localization::loadFromString(c.xml, "broken.xml");
            // Reached only if loading did not throw; the failure is recorded and the remaining
            // cases still run.
            ADD_FAILURE() << "accepted: " << c.xml;
        } catch (const zandrel::LocalizationError& e) {
            std::string message = e.what();
            EXPECT_NE(message.find("broken.xml"), std::string::npos) << message;
            EXPECT_NE(message.find(c.line), std::string::npos) << message;
        }
    }
    std::string missing = dir.file("nowhere/localization.xml");
    try {
        Localization::loadFromFile(missing);
        ADD_FAILURE() << "a missing table was accepted";
    } catch (const zandrel::LocalizationError& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
}

// Loads the real table over the fixture's. The names are in the order of
// Localization::languages(), so reordering the languages means reordering this list.
TEST_F(LocalizationTest, ShippedTableNamesEachLanguageInItself) {
    Localization::loadLocalizations();
    const char* names[] = {"English", "中文", "Bahasa Indonesia", "ភាសាខ្មែរ", "한국어", "Bahasa Melayu", "ไทย", "Tiếng Việt"};
    for (size_t i = 0; i < 8; ++i) {
        Localization::setLanguage(Localization::languages()[i]);
        EXPECT_EQ(Localization::getTranslation("vtStr000"), names[i]);
        // An id the table lacks comes back as itself, so a different result proves that vtStr001
        // exists in this language.
        EXPECT_NE(Localization::getTranslation("vtStr001"), "vtStr001");
    }
    Localization::setLanguage(Localization::EN);
    EXPECT_EQ(Localization::getTranslation("vtStr001"), "(mandatory if you are 13 years old or below)");
    EXPECT_EQ(Localization::getTranslation("vtStr007"), "A beginner's tambourine.");
}

TEST_F(LocalizationTest, StoredChoiceIsRestoredAndABadOneIgnored) {
    EXPECT_EQ(Localization::LANGUAGE(), "English");  // empty store
    Localization::setLanguage(Localization::VN);
    EXPECT_EQ(store->get("userLanguage", "current"), std::optional<std::string>("Vietnamese"));
    reload();
    EXPECT_EQ(Localization::LANGUAGE(), "Vietnamese");

    // Stored names must match exactly, including case and trailing spaces. The language is
    // Vietnamese before the first reload, so the fallback has to set English and not merely keep
    // what was there.
    for (const char* bad : {"Klingon", "", "english", "Thai "}) {
        store->set("userLanguage", "current", bad);
        reload();
        EXPECT_EQ(Localization::LANGUAGE(), "English") << "stored '" << bad << "'";
        EXPECT_EQ(Localization::getTranslation("vtStr010"), "Hello");
    }
}

TEST_F(LocalizationTest, NumbersInEachLanguage) {
    struct Case {
        const char* language;
        double number;
        std::string expected;
    } cases[] = {
        {Localization::EN, 12500, "12500"},
        {Localization::EN, -3, "-3"},
        {Localization::EN, 0.5, "0.5"},
        {Localization::EN, -0.0, "0"},
        {Localization::EN, 2147483647, "2147483647"},
        {Localization::EN, 1e21, "1e+21"},
        {Localization::EN, 0.000001, "0.000001"},
        {Localization::EN, 1.5e-7, "1.5e-7"},
        {Localization::KR, 1234567, "1234567"},
        {Localization::VN, 12500, "12.500"},
        {Localization::VN, 1234567, "1.234.567"},
        {Localization::VN, -12500, "-12.500"},
        {Localization::VN, 999, "999"},
        {Localization::VN, 0, "0"},
        {Localization::VN, 12500.4, "12.500"},  // no fraction digits
    };
    for (const Case& c : cases) {
        Localization::setLanguage(c.language);
        EXPECT_EQ(Localization::numberFormat(c.number), c.expected) << c.language << " " << c.number;
    }
}

// "Latin" is not in the table of languages, yet setLanguage takes it, and getFont then answers
// with a fixed text instead of failing.
TEST_F(LocalizationTest, FontFamilyOfEachLanguage) {
    std::pair<const char*, const char*> cases[] = {
        {"English", "Ackbar CFF"}, {"Cantonese", "Noto Sans CJK"}, {"Indonesian", "DokChampa"},
        {"Khmer", "Noto Sans Khmer Merged"}, {"Korean", "Gothic KR"}, {"Malaysian", "Tahoma"},
        {"Thai", "DokChampa"}, {"Vietnamese", "Tahoma"}, {"Latin", "No appropriate font"},
    };
    for (auto [language, font] : cases) {
        Localization::setLanguage(language);
        EXPECT_EQ(Localization::getFont(), font) << language;
    }
}

namespace {

// A container whose own art spans x from 0 to 200, and a label centred on its
// origin, 100 wide.
struct FitScene {
    std::shared_ptr<rt::Container> container = std::make_shared<rt::Container>();
    std::shared_ptr<rt::Shape> label = std::make_shared<rt::Shape>();
    FitScene() {
        auto art = std::make_shared<rt::Shape>();
        art->beginFill(0x336699);
        art->drawRect(0, 0, 200, 100);
        container->addChild(art);
        // Drawn from -50 to 50, so label->x is the label's centre: at x 30 it spans -20 to 80. It
        // is not added to the container, so a test can choose whether it is a child.
        label->beginFill(0xFFFFFF);
        label->drawRect(-50, -10, 100, 20);
        label->y = 50;
    }
};

}  // namespace

// Normally the overhang comes off the width once and the label moves flush with the edge: at x 30
// it sticks out by 20, so 100 becomes 80, scale 0.8, centre 40. With a margin of 10, x 55 is out
// by 5, giving 0.95 and 10 + 47.5 = 57.5. A centred label keeps its x and loses the overhang on
// both sides, so 20 out gives 0.6, and 60 out would go below zero and stops at 0.
TEST(FixAlignment, Cases) {
    struct Case {
        const char* what;
        double labelX;
        double margin;
        bool centred;
        double scale;
        double x;
    } cases[] = {
        {"fits", 100, 0, false, 1, 100},
        {"fits exactly", 50, 0, false, 1, 50},
        {"20 too wide on the left", 30, 0, false, 0.8, 40},
        {"20 too wide on the right", 170, 0, false, 0.8, 160},
        {"inside but not within the margin", 55, 10, false, 0.95, 57.5},
        {"centred, 20 out on the right", 170, 0, true, 0.6, 170},
        {"centred, out by more than half", -10, 0, true, 0, -10},
        {"entirely outside", 500, 0, false, 0, 500},
        {"entirely outside, centred", -300, 0, true, 0, -300},
    };
    for (const Case& c : cases) {
        // A new scene for each case, since fixAlignment changes the label's scale and position.
        FitScene s;
        s.label->x = c.labelX;
        Localization::fixAlignment(*s.label, *s.container, c.margin, c.centred);
        EXPECT_NEAR(s.label->scaleX, c.scale, 1e-9) << c.what;
        EXPECT_EQ(s.label->scaleX, s.label->scaleY) << c.what;
        EXPECT_NEAR(s.label->x, c.x, 1e-9) << c.what;
        EXPECT_GE(s.label->scaleX, 0) << c.what;  // never mirrored
        // At scale 0 the label has no width left to hold against the edges.
        if (c.scale > 0) {
            rt::Rect after = s.label->getBounds(s.container.get());
            EXPECT_GE(after.x, c.margin - 1e-9) << c.what;
            EXPECT_LE(after.right(), 200 - c.margin + 1e-9) << c.what;
        }
    }
}

// With no size on one side there is nothing to fit. The second half uses x 30, which shrinks the
// label to 0.8 when the container has art.
TEST(FixAlignment, EmptyLabelsAndContainersChangeNothing) {
    FitScene s;
    auto empty = std::make_shared<rt::Shape>();
    empty->x = -40;
    Localization::fixAlignment(*empty, *s.container);
    EXPECT_EQ(empty->scaleX, 1);
    EXPECT_EQ(empty->x, -40);

    auto bare = std::make_shared<rt::Container>();
    s.label->x = 30;
    Localization::fixAlignment(*s.label, *bare);
    EXPECT_EQ(s.label->scaleX, 1);
}

TEST(FixAlignment, LabelAlreadyInsideAPlacedContainer) {
    // The label is measured against the container's other art, not against
    // itself, and the container's place is kept.
    auto parent = std::make_shared<rt::Container>();
    parent->x = 300;
    FitScene s;
    parent->addChild(s.container);
    s.container->x = 120;
    s.container->y = 80;
    s.container->addChild(s.label);
    s.label->x = 30;
    Localization::fixAlignment(*s.label, *s.container);
    // The same result as for a free label at x 30. Offsets of 300 and 120 would change it if the
    // measuring were done in the coordinates of the parent or the stage.
    EXPECT_NEAR(s.label->scaleX, 0.8, 1e-9);
    EXPECT_NEAR(s.label->x, 40, 1e-9);
    EXPECT_EQ(s.container->x, 120);
    EXPECT_EQ(s.container->y, 80);
}
