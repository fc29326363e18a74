/*
 * Checks that LZW turns byte strings into 16-bit codes and back without loss, from fixed tables up
 * to texts of several million bytes. Codes up to 255 stand for single bytes, and 256 is the first
 * one built from the text. The codes are also taken through their byte form, toBytes and
 * fromBytes, and through a real database file. Input that breaks the rules must throw LZWError.
 */
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "server/LZW.hpp"
#include "runtime/store/KeyValueStore.hpp"

namespace zandrel {
namespace {

struct Vector {
    const char* label;
    std::string plain;
    std::u16string codes;
};

// GoogleTest finds this by its name and argument type and prints the label instead of the raw
// bytes.
void PrintTo(const Vector& v, std::ostream* os) { *os << v.label; }

class LZWVectors : public testing::TestWithParam<Vector> {};

TEST_P(LZWVectors, CompressesToTheCodesAndBack) {
    const Vector& v = GetParam();
    EXPECT_EQ(LZW::compress(v.plain), v.codes);
    EXPECT_EQ(LZW::decompress(v.codes), v.plain);
}

// In "run", 97 is a, 256 is aa and 257 is aaa, six letters in all, and both built codes are read
// just as they become the next code. The labels serve as test names, so they must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, LZWVectors,
    testing::Values(Vector{"empty", "", u""}, Vector{"oneChar", "x", {u'x'}},
                    Vector{"nulByte", std::string(1, '\0'), std::u16string(1, u'\0')},
                    Vector{"highByte", "\xFF", {char16_t{0xFF}}},
                    // 258 is read while it is the next code, not yet defined.
                    Vector{"abababab", "abababab", {97, 98, 256, 258, 98}},
                    Vector{"tobeornot", "TOBEORNOTTOBEORTOBEORNOT",
                           {84, 79, 66, 69, 79, 82, 78, 79, 84, 256, 258, 260, 265, 259, 261, 263}},
                    Vector{"run", "aaaaaa", {97, 256, 257}}),
    [](const auto& p) { return p.param.label; });

TEST(LZW, CodeAbove255IsOneUnit) {
    std::u16string codes = LZW::compress("abab");
    ASSERT_EQ(codes.size(), 3u);
    EXPECT_EQ(codes[2], char16_t{0x0100});
    // Each unit is stored low byte first, so 0x0100 becomes 00 01. The length 6 is given because
    // the literal contains zero bytes.
    EXPECT_EQ(LZW::toBytes(codes), std::string("a\0b\0\0\x01", 6));
}

// Texts as the profile hands them over: its JSON, either escaped to ASCII or
// as the UTF-8 bytes of every script the interface offers.
TEST(LZW, EveryScriptRoundTrips) {
    const std::vector<std::string> titles = {
        "Rock the Diner!",       "我哋嘅歌 廣東話", "Lagu Kita Bersama", "បទចម្រៀងរបស់យើង", "우리들의 노래",
        "Muzik Kita Semua",      "เพลงของพวกเรา",  "Bài hát của chúng ta – Đêm nhạc", "\\u6211\\u54cb 🎸",
        std::string("\0\x01\x7F\x80\xFF", 5)};
    for (const auto& title : titles) {
        std::string record;
        // Forty near-equal records give the dictionary long repeats, which a title alone may not
        // have.
        for (int i = 0; i < 40; ++i) record += "{\"name\":\"" + title + "\",\"id\":" + std::to_string(i) + "},";
        for (const std::string& text : {title, record}) {
            std::u16string codes = LZW::compress(text);
            EXPECT_EQ(LZW::decompress(codes), text) << title;
            EXPECT_EQ(LZW::decompress(LZW::fromBytes(LZW::toBytes(codes))), text) << title;
        }
    }
}

// Draws bytes from 0 to alphabet - 1. The fixed seed repeats the same text on each run; a small
// alphabet gives longer repeats.
std::string randomText(size_t length, int alphabet, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pick(0, alphabet - 1);
    std::string text(length, '\0');
    for (auto& c : text) c = static_cast<char>(pick(rng));
    return text;
}

// Far past the point where all 65,536 codes exist: no code may wrap, and the
// whole text, its last byte included, must come back.
TEST(LZW, LongTextsPastTheCodeLimit) {
    std::string json;
    for (int i = 0; json.size() < 3'000'000; ++i) {
        json += "{\"name\":\"Song " + std::to_string(i * 7919 % 100003) + " ដំណើរ\",\"st\":" +
                std::to_string(i * 125) + "},";
    }
    // Random bytes, a seven-letter alphabet, and JSON each fill the dictionary in their own way;
    // the run of q ends in another letter so that a lost last byte shows.
    const std::vector<std::string> texts = {randomText(1'500'000, 256, 1), randomText(2'000'000, 7, 2), json,
                                            std::string(5'000'000, 'q') + "!"};
    for (const auto& text : texts) {
        std::u16string codes = LZW::compress(text);
        std::set<char16_t> distinct(codes.begin(), codes.end());
        // Leaves out the run of q: its codes cover 1, 2, 3 and more letters, so about 3,162 of
        // them span five million and the dictionary stays far from full.
        if (text.size() < 4'000'000) {
            EXPECT_GE(*distinct.rbegin(), char16_t{0xFF00}) << "the dictionary should have filled up";
        }
        std::string back = LZW::decompress(codes);
        ASSERT_EQ(back.size(), text.size());
        // Compared inside EXPECT_TRUE so that a failure doesn't print megabytes of text.
        EXPECT_TRUE(back == text);
    }
}

TEST(LZW, RefusesWhatCompressCannotHaveWritten) {
    // In the fourth entry, reading 98 defines 256 and reading 256 defines 257. The next code is
    // then 258, so 260 is out of reach.
    const std::vector<std::u16string> bad = {
        {256},            // first code must be a single byte
        {0x1234, 97},     // likewise
        {97, 257},        // 256 is the next code, 257 does not exist yet
        {97, 98, 256, 260},
        {97, 0xFFFF},
    };
    for (const auto& codes : bad) EXPECT_THROW(LZW::decompress(codes), LZWError);
    // 97 gives a; 256 is the next code and stands for the previous text plus its first letter, aa.
    EXPECT_EQ(LZW::decompress(u"\x61\x100"), "aaa") << "the next code itself is allowed";
}

TEST(LZW, StoredFormKeepsEveryUnit) {
    std::u16string every;
    // Covers zero and the surrogate range, which a conversion through UTF-16 text could alter.
    for (uint32_t u = 0; u < 65536; ++u) every.push_back(static_cast<char16_t>(u));
    std::string bytes = LZW::toBytes(every);
    ASSERT_EQ(bytes.size(), every.size() * 2);
    EXPECT_EQ(bytes.substr(0, 6), std::string("\x00\x00\x01\x00\x02\x00", 6));
    EXPECT_EQ(LZW::fromBytes(bytes), every);
    // Three bytes can't be split into two-byte units.
    EXPECT_THROW(LZW::fromBytes("abc"), LZWError);
    EXPECT_EQ(LZW::fromBytes(""), u"");
}

// The compressed profile goes into the store as bytes, through the real
// database; codes that are unpaired surrogates or zero survive it.
TEST(LZW, CompressedTextSurvivesTheStore) {
    // The process id keeps test programs running at the same time out of each other's folder.
    std::string dir = std::string(std::getenv("ZANDREL_DATA_DIR") ? std::getenv("ZANDREL_DATA_DIR") : "/tmp") +
                      "/lzw-store-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    std::string text = randomText(400'000, 256, 3);
    std::u16string codes = LZW::compress(text);
    std::set<char16_t> distinct(codes.begin(), codes.end());
    auto surrogate = distinct.lower_bound(0xD800);
    // Makes sure the text gives the codes this test is about: zero, and at least one from 0xD800
    // to 0xDFFF.
    ASSERT_TRUE(distinct.count(0) && surrogate != distinct.end() && *surrogate <= 0xDFFF) << "want awkward units";
    {
        // This store is closed at the end of the block, so the value read below comes from the
        // file through a new one.
        rt::KeyValueStore store(dir + "/stores.sqlite");
        ASSERT_TRUE(store.set("kim", "infoString", LZW::toBytes(codes))) << store.lastError();
    }
    rt::KeyValueStore store(dir + "/stores.sqlite");
    auto stored = store.get("kim", "infoString");
    ASSERT_TRUE(stored);
    EXPECT_TRUE(LZW::decompress(LZW::fromBytes(*stored)) == text);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zandrel
