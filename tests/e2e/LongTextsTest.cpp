/*
 * Starts the game once per language, ranks all its translations by length and lays the longest out
 * in two columns on a sheet of its own. Each field reports how many characters its font could not
 * draw, and the screenshot shows the wrapping.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Harness.hpp"
#include "quorvengine/Localization.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/misc/TextDisplay.hpp"

using zandrel::Localization;
using zandrel::e2e::Harness;

namespace {

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx). A Thai letter takes three
// bytes but counts as one, so byte length does not distort the ranking.
size_t characters(const std::string& s) {
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

// The twenty longest texts of each language, laid out as the pop-ups and
// tutorial pages lay them out (wrapped in a field about a pop-up wide), on one
// picture per language. Every glyph must exist in the language's font.
TEST(LongTexts, TheLongestTextsOfEveryLanguageAreDrawnWithEveryGlyph) {
    for (const std::string& language : Localization::languages()) {
        Harness h({.width = 1280, .height = 1000, .language = language, .name = "long-texts-" + language});
        ASSERT_TRUE(h.waitForSwitch());
        std::vector<std::string> texts;
        for (const std::string& id : Localization::ids()) texts.push_back(Localization::getTranslation(id));
        std::sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return characters(a) > characters(b); });
        // The minimum matters for a short list, which resize would otherwise fill up with empty
        // texts.
        texts.resize(std::min<size_t>(20, texts.size()));

        auto sheet = std::make_shared<rt::Container>();
        auto paper = std::make_shared<rt::Shape>();
        paper->beginFill(0xF7F3E9);
        paper->drawRect(0, 0, 1280, 1000);
        sheet->addChild(paper);
        double y[2] = {10, 10};
        for (size_t i = 0; i < texts.size(); ++i) {
            // Even entries go left at x = 15, odd ones right at x = 650. With a width of 610 the
            // right column ends at 1260, inside the 1280 sheet.
            int column = static_cast<int>(i % 2);
            auto field = zandrel::TextDisplay::getTLFTextField(17, 0x2B2140, rt::AutoSize::None, true, 610, 0,
                                                               rt::TextAlign::Left);
            field->setText(texts[i]);
            field->setFieldHeight(field->textHeight() + 4);
            field->x = 15 + column * 635;
            field->y = y[column];
            y[column] += field->textHeight() + 14;
            sheet->addChild(field);
            EXPECT_EQ(field->unknownGlyphCount(), 0) << language << ": " << texts[i];
        }
        // Added last, so the opaque paper covers the game's screen.
        h.app().stage().addChild(sheet);
        h.screenshot("sheet");
    }
}
