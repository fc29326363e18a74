/*
 * Checks the Base64 codec in both directions against fixed vectors, then its line breaking, its
 * tolerance of foreign characters and its refusals. The table suite compares exact text and so
 * pins the output format. The random round trip needs just the two directions to agree, and so
 * reaches lengths the table leaves out. Malformed text must show as a thrown Base64Error rather
 * than an empty result, because empty text is itself valid.
 */
#include <random>

#include <gtest/gtest.h>

#include "runtime/crypto/Base64.hpp"

namespace {

struct Encoded {
    std::string bytes;
    std::string text;
};

void PrintTo(const Encoded& e, std::ostream* os) { *os << '"' << e.text << '"'; }

class Base64Vectors : public testing::TestWithParam<Encoded> {};

TEST_P(Base64Vectors, EncodesAndDecodes) {
    EXPECT_EQ(rt::Base64::encode(GetParam().bytes), GetParam().text);
    EXPECT_EQ(rt::Base64::decode(GetParam().text), GetParam().bytes);
}

std::string repeat(const std::string& part, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += part;
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Base64Vectors,
    testing::Values(Encoded{"", ""}, Encoded{"f", "Zg=="}, Encoded{"fo", "Zm8="}, Encoded{"foo", "Zm9v"},
                    Encoded{"foob", "Zm9vYg=="}, Encoded{"fooba", "Zm9vYmE="}, Encoded{"foobar", "Zm9vYmFy"},
                    Encoded{std::string("\0\xFF\xFE", 3), "AP/+"},
                    // 57 bytes fill one line exactly: the line feed still follows.
                    Encoded{std::string(57, 'a'), repeat("YWFh", 19) + "\n"},
                    Encoded{std::string(58, 'a'), repeat("YWFh", 19) + "\nYQ=="},
                    Encoded{"{\"cash\":500}", "eyJjYXNoIjo1MDB9"}));

// Three bytes become four characters, so 57 bytes fill a line: 57 / 3 * 4 = 76. For 115 bytes the
// lines are 76, 76 and 4 characters long, and no line feed follows the short last one.
TEST(Base64, LineBreaksAfterEvery76Characters) {
    struct Case {
        size_t bytes;
        std::vector<size_t> lineLengths;  // the last without a line feed when not full
        bool endsWithLineFeed;
    };
    const std::vector<Case> cases = {
        {56, {76}, true},       // 19 groups, the last padded: exactly one full line
        {57, {76}, true},
        {58, {76, 4}, false},
        {114, {76, 76}, true},
        {115, {76, 76, 4}, false},
        {1, {4}, false},
    };
    for (const auto& c : cases) {
        std::string text = rt::Base64::encode(std::string(c.bytes, '\x5B'));
        std::vector<size_t> got;
        size_t start = 0;
        while (start < text.size()) {
            // A closing line feed adds no empty entry: 114 bytes give 154 characters, the second
            // line feed is at index 153, and start becomes 154, which ends the loop.
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            got.push_back(end - start);
            start = end + 1;
        }
        EXPECT_EQ(got, c.lineLengths) << c.bytes << " bytes";
        EXPECT_EQ(!text.empty() && text.back() == '\n', c.endsWithLineFeed) << c.bytes << " bytes";
        EXPECT_EQ(text.find('\r'), std::string::npos);
    }
}

TEST(Base64, EveryLengthAndByteRoundTrips) {
    // The fixed seed repeats the same bytes on each run, so a failing length can be reproduced.
    std::mt19937 rng(7);
    for (size_t length = 0; length < 400; ++length) {
        std::string bytes(length, '\0');
        for (auto& b : bytes) b = static_cast<char>(rng());
        std::string text = rt::Base64::encode(bytes);
        ASSERT_EQ(rt::Base64::decode(text), bytes) << length;
    }
    std::string every;
    for (int b = 0; b < 256; ++b) every.push_back(static_cast<char>(b));
    EXPECT_EQ(rt::Base64::decode(rt::Base64::encode(every)), every);
}

TEST(Base64, SkipsWhatIsNotBase64AndStopsAfterThePad) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Zm9v\r\nYmFy\n", "foobar"},
        {" Zm 9v\tYm\nE= ", "fooba"},
        {"Zm9v\xC3\xA9YmFy", "foobar"},  // a non-ASCII character is skipped too
        {"Zg==this is ignored", "f"},
        {"Zm8=Zm9v", "fo"},
        {"Zg==%%%=", "f"},
        {"\n\n", ""},
    };
    for (const auto& [text, bytes] : cases) {
        EXPECT_EQ(rt::Base64::decode(text), bytes) << text;
    }
}

TEST(Base64, RefusesMalformedText) {
    // Among these are missing pads ("Zg", "QQ="), a pad too early in its group ("Z=g="), data
    // where the second pad is due ("Zg=v") and pads after a complete group ("Zm9v====").
    for (const std::string bad : {"Zg", "Zm9", "Zm9vY", "Zm9vYmE", "=Zg=", "Z=g=", "Zg=v", "Zm9v====", "QQ=", "A"}) {
        try {
            rt::Base64::decode(bad);
            ADD_FAILURE() << "accepted \"" << bad << "\"";
        } catch (const rt::Base64Error& e) {
            EXPECT_NE(std::string(e.what()).find("Base64"), std::string::npos);
        }
    }
}

}  // namespace
