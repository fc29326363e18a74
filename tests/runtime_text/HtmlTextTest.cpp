#include "runtime/text/HtmlText.hpp"

#include <gtest/gtest.h>

#include "runtime/text/TextField.hpp"

namespace {

using Spans = std::vector<rt::TextSpan>;

// What a reader of a page of rich text sees: line breaks, bold, italic and
// plain text; nothing else of the markup has any effect.
TEST(HtmlText, ShowsLineBreaksBoldAndItalicAndDropsEverythingElse) {
    struct Case {
        const char* html;
        Spans spans;
    } cases[] = {
        {"plain", {{"plain"}}},
        {"a<br />b<br/>c<BR>d", {{"a\nb\nc\nd"}}},
        {"<b>Bold</b> and <i>it</i>", {{"Bold", true, false}, {" and "}, {"it", false, true}}},
        {"<strong><em>both</em></strong>", {{"both", true, true}}},
        {"<b>outer <b>inner</b> still</b> off", {{"outer inner still", true, false}, {" off"}}},
        // Links, pictures, scripts and styles are shown as their text only.
        {"<a href=\"https://example.org/x\">site</a>", {{"site"}}},
        {"<img src=\"http://example.org/p.png\">x", {{"x"}}},
        {"<script>alert(1)</script>", {{"alert(1)"}}},
        {"<font color=\"#ff0000\" size=\"90\">big</font>", {{"big"}}},
        {"</privacy_policy>", {}},
        {"<!-- hidden -->seen", {{"seen"}}},
        // Character references stand for their characters; unknown ones stay.
        {"&lt;b&gt; &amp; &quot;&#65;&#x42;&apos;", {{"<b> & \"AB'"}}},
        {"&bogus; & alone", {{"&bogus; & alone"}}},
        {"&#0;&#xD800;", {{"\uFFFD\uFFFD"}}},
        // What is not a tag is text: a lone "<", an unclosed tag, the CDATA end.
        {"1 < 2", {{"1 < 2"}}},
        {"end]]>", {{"end]]>"}}},
        {"open <b", {{"open <b"}}},
        // Stray closing tags do not make the count negative.
        {"</b></i>x<b>y</b>", {{"x"}, {"y", true, false}}},
        {"bad \xFF byte", {{"bad \uFFFD byte"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(rt::HtmlText::parse(c.html), c.spans) << c.html;
}

// Styled runs lay out as one text; a styled run changes the glyphs (every
// game face is bold already, so italic shows it), and plain text afterwards
// ends it.
TEST(HtmlText, StyledRunsChangeTheLayoutAndPlainTextEndsThem) {
    rt::TextField f;
    f.setFontSize(30);
    f.setAutoSize(rt::AutoSize::Left);
    f.setText("Policy text");
    const double plain = f.textWidth();
    f.setStyledText({{"Policy ", false, false}, {"text", false, true}});
    EXPECT_EQ(f.text(), "Policy text");
    EXPECT_NE(f.textWidth(), plain) << "italic glyphs differ";
    f.setText("Policy text");
    EXPECT_DOUBLE_EQ(f.textWidth(), plain) << "setText ends the styled run";
    f.setStyledText(rt::HtmlText::parse("a<br />b<br />c"));
    EXPECT_EQ(f.numLines(), 3);
}

}  // namespace
