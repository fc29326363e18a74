// The loopback server's reading of form bodies and its test of UTF-8 text.
#include <gtest/gtest.h>

#include "FormBody.hpp"

namespace zandrel::testing {
namespace {

using testserver::FormBody;

TEST(FormBody, DecodesPairsAndRefusesBrokenEscapes) {
    struct Case {
        const char* body;
        std::optional<FormBody::Form> form;
    };
    const std::vector<Case> cases = {
        {"", FormBody::Form{}},
        {"a=1&b=x+y%2By", FormBody::Form{{"a", "1"}, {"b", "x y+y"}}},
        {"a=1&&a=2&", FormBody::Form{{"a", "1"}, {"a", "2"}}},
        {"flag&k=", FormBody::Form{{"flag", ""}, {"k", ""}}},
        {"k=a=b%3d", FormBody::Form{{"k", "a=b="}}},
        {"n%C3%A4me=%00%ff", FormBody::Form{{"n\xc3\xa4me", std::string("\0\xff", 2)}}},
        {"k=%", std::nullopt},
        {"k=%4", std::nullopt},
        {"k=%4g", std::nullopt},
        {"%zz=1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(FormBody::decode(c.body), c.form);
    }
}

TEST(FormBody, TellsWellFormedUtf8) {
    struct Case {
        std::string text;
        bool utf8;
    };
    const std::vector<Case> cases = {
        {"plain", true},
        {"B\xc3\xa0i h\xe1\xba\xa1t \xf0\x9f\x8e\xb8", true},
        {"\xf4\x8f\xbf\xbf", true},  // U+10FFFF
        {"\xef\xbf\xbd", true},      // U+FFFD
        {"\xff", false},
        {"\x80", false},  // a continuation with no lead
        {"\xc3", false},  // cut short
        {"\xe2\x82", false},
        {"\xc0\xaf", false},          // overlong "/"
        {"\xe0\x80\xaf", false},      // overlong
        {"\xed\xa0\x80", false},      // a surrogate
        {"\xf4\x90\x80\x80", false},  // past U+10FFFF
        {"\xc3\x28", false},          // a lead followed by no continuation
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        EXPECT_EQ(FormBody::isUtf8(c.text), c.utf8);
    }
}

}  // namespace
}  // namespace zandrel::testing
