// The request signature against digests that the openssl command computes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Crypt.hpp"
#include "TestSupport.hpp"

namespace zandrel {
namespace {

// Lower-case hex digest of `text` by `openssl dgst`, independent of our code.
std::string dgst(const char* algorithm, const std::string& text) {
    // The text goes through a file, so its quotes and backslashes never meet the shell; the
    // command holds only the algorithm and this path.
    char path[] = "/tmp/zandrel-dgst-XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
    const std::string command = std::string("openssl dgst -") + algorithm + " -r " + path;
    std::FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    std::remove(path);
    // Checked after the pipe and the file are gone, so a failure leaves neither behind.
    EXPECT_TRUE(read) << command;
    std::string out(line);
    // With -r openssl prints the digest, a space and then the file name, so the digest ends at the
    // first space.
    return out.substr(0, out.find(' '));
}

// Both return hex text, so nested calls digest the 32 or 40 hex characters and not the raw bytes.
std::string md5(const std::string& t) { return dgst("md5", t); }
std::string sha1(const std::string& t) { return dgst("sha1", t); }

// The signature built step by step from openssl's digests.
std::string expectedSignature(const std::string& key, const std::string& payload, const std::string& salt,
                              const std::string& separator) {
    // Without this an empty key would still give a digest, that of `d` alone.
    if (key.empty()) return "";
    const std::string s = md5(sha1(salt));
    const std::string d = md5(sha1(md5(payload)));
    std::string joined;
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (i) joined += separator;
        // Even positions take the data digest and odd ones the salt digest: "ab" joins
        // sha1(md5("a" + d)) and sha1(md5("b" + s)) with one separator between.
        joined += sha1(md5(std::string(1, key[i]) + (i % 2 == 0 ? d : s)));
    }
    return sha1(joined + d);
}

struct Vector {
    std::string key;
    std::string payload;
};

// Key lengths of 1, 2, 16 and 3 cover odd and even endings.
TEST(Crypt, MatchesIndependentlyComputedVectors) {
    const std::vector<Vector> vectors = {
        {"7", R"({"filter":"new","page":1})"},
        {"ab", R"({"zandrel_song_id":4241774})"},
        {"3f9c0e1d2b7a4c65", R"({"achievement":13})"},
        // A typed title beyond ASCII is digested as its UTF-8 bytes.
        {"k3y", "{\"data_str\":\"W10=\\n\",\"song_name\":\"B\xc3\xa0i h\xc3\xa1t\",\"local_song_id\":2}"},
    };
    for (const auto& v : vectors) {
        EXPECT_EQ(Crypt::encrypt(v.key, v.payload, testing::TEST_SALT, testing::TEST_SEPARATOR),
                  expectedSignature(v.key, v.payload, testing::TEST_SALT, testing::TEST_SEPARATOR))
            << "key " << v.key << " payload " << v.payload;
    }
}

TEST(Crypt, EmptySessionCodeGivesEmptySignature) {
    EXPECT_EQ(Crypt::encrypt("", R"({"filter":"new","page":1})", testing::TEST_SALT, testing::TEST_SEPARATOR), "");
}

TEST(Crypt, OneCharacterUsesTheDataDigestOnly) {
    // With one character the salt cannot matter; with two it must.
    const std::string payload = R"({"assignment":4})";
    // Position 0 uses the data digest and nothing is joined, so neither salt nor separator enters.
    // The next two checks change one of them at a time.
    EXPECT_EQ(Crypt::encrypt("x", payload, "saltA", "|"), Crypt::encrypt("x", payload, "saltB", "#"));
    EXPECT_NE(Crypt::encrypt("xy", payload, "saltA", "|"), Crypt::encrypt("xy", payload, "saltB", "|"));
    EXPECT_NE(Crypt::encrypt("xy", payload, "saltA", "|"), Crypt::encrypt("xy", payload, "saltA", "#"));
    // A SHA-1 digest is 20 bytes, hence 40 hex digits.
    EXPECT_EQ(Crypt::encrypt("x", payload, "s", "|").size(), 40u);
}

}  // namespace
}  // namespace zandrel
