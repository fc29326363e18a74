/*
 * Checks templates filled in two ways: named placeholders from an LValues map and positional ones
 * from a list of numbers. In the named form the first argument is translated before anything is
 * filled in, so an id yields the template of the current language. Those tests therefore run on
 * the localization fixture, while the positional ones need no table.
 */
#include "lprintf.hpp"

#include <gtest/gtest.h>

#include "LocalizationFixture.hpp"

using zandrel::Localization;
using zandrel::lprintf;
using zandrel::LValues;

// A %d cuts towards zero, so 7.9 gives 7 and -7.9 gives -7. An absent value leaves nothing at all,
// while text that is no number gives 0. A width counts the sign, so -7 in three places is -07.
TEST_F(LocalizationTest, NamedPlaceholders) {
    // A key that is no id is its own text, so templates can be given directly.
    struct Case {
        std::string text;
        LValues values;
        std::string expected;
    } cases[] = {
        {"Day %(day)d", {{"day", 7}}, "Day 7"},
        {"Day %(day)d", {}, "Day "},
        {"Day %(day)d", {{"month", 7}}, "Day "},
        {"Day %(day)d", {{"day", 7.9}}, "Day 7"},
        {"Day %(day)d", {{"day", -7.9}}, "Day -7"},
        {"Day %(day)d", {{"day", "12"}}, "Day 12"},
        {"Day %(day)d", {{"day", "twelve"}}, "Day 0"},
        {"Sell %(item)s for $%(price)s?", {{"item", "Guitar"}, {"price", "1.500"}}, "Sell Guitar for $1.500?"},
        {"%(count)dx %(item)s", {{"count", 3}}, "3x "},
        {"%(earning)s", {{"earning", 12500}}, "12500"},
        {"%(rate)s", {{"rate", 0.5}}, "0.5"},
        {"%(rate).2f%%", {{"rate", 3.14159}}, "3.14%%"},
        {"[%(nn)5d]", {{"nn", 42}}, "[   42]"},
        {"[%(nn)02d]", {{"nn", 7}}, "[07]"},
        {"[%(nn)03d]", {{"nn", -7}}, "[-07]"},
        {"%(a)s %(a_2)s", {{"a", "x"}, {"a_2", "y"}}, "%(a)s y"},  // a name needs two characters
        {"%(aa)s and %d", {{"aa", "x"}}, "x and "},                // named text: no positional values
        {"%d and %s", {{"aa", "x"}}, " and "},
        {"100% sure, %(bad)q", {{"bad", "x"}}, "100% sure, %(bad)q"},
        {"No placeholders", {{"day", 7}}, "No placeholders"},
        {"%(money)s", {{"money", "$" + std::string("5")}}, "$5"},
    };
    for (const Case& c : cases) EXPECT_EQ(lprintf(c.text, c.values), c.expected) << c.text;
}

TEST_F(LocalizationTest, LprintfTranslatesTheId) {
    EXPECT_EQ(lprintf("vtStr123", {{"day", 7}}), "Day 7");
    // Without values the placeholder is still removed, not shown raw.
    EXPECT_EQ(lprintf("vtStr123"), "Day ");
    Localization::setLanguage(Localization::KR);
    // Korean puts the number first, so its place must come from the translated template.
    EXPECT_EQ(lprintf("vtStr123", {{"day", 7}}), "7일째");
    EXPECT_EQ(lprintf("vtStr000"), "한국어");
}

// Values are used up in order, and a placeholder with none left becomes empty. 2.25 lies exactly
// half way between two results, and the expected 2.2 is the one with the even digit.
TEST(Lprintf, PositionalTemplate) {
    EXPECT_EQ(lprintf("%d/%d/%d %d:%d:%d", std::vector<double>{27, 12, 2026, 9, 5, 30}), "27/12/2026 9:5:30");
    EXPECT_EQ(lprintf("%d/%d/%d", std::vector<double>{27.9, 12}), "27/12/");
    EXPECT_EQ(lprintf("%s and %.1f", std::vector<double>{1.5, 2.25}), "1.5 and 2.2");
    EXPECT_EQ(lprintf("%(day)d", std::vector<double>{3}), "");
    EXPECT_EQ(lprintf("plain", std::vector<double>{3}), "plain");
}
