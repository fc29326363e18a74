/*
 * Checks two ways of learning how long an Ogg file plays: oggPlayingLength, and a full decoding by
 * AudioClip::load. They must agree on good files, and on bad ones both must fail with a message
 * containing the path. The bad files are written to a temporary folder, two of them cut from a
 * good asset.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runtime/app/Assets.hpp"
#include "runtime/audio/AudioClip.hpp"

namespace fs = std::filesystem;

namespace {

// The process id in the folder name keeps test runs at the same time apart. An existing file of
// that name is overwritten.
std::string tempFile(const std::string& name, const std::string& bytes) {
    fs::path dir = fs::temp_directory_path() / ("zandrel-audio-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path p = dir / name;
    // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
    // closed before its path is returned.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

// The length read from the last page agrees with the decoded audio, for a
// short loop, a long loop and a song.
TEST(AudioFile, PlayingLengthFromTheLastPageMatchesTheDecodedLength) {
    for (const char* name : {"SFXAcousticGuitar11", "SFXKeyboard1", "TallimoSong4"}) {
        std::string path = rt::Assets::path(std::string("music/") + name + ".ogg");
        auto length = rt::oggPlayingLength(path);
        ASSERT_TRUE(length.error.empty()) << length.error;
        auto decoded = rt::AudioClip::load(path);
        ASSERT_TRUE(decoded.clip) << decoded.error;
        EXPECT_DOUBLE_EQ(length.ms, decoded.clip->durationMs()) << name;
    }
}

TEST(AudioFile, BadFilesGiveAnErrorNamingTheFile) {
    std::string good = readAll(rt::Assets::path("music/SFXDrum5.ogg"));
    // readAll gives an empty string for a file it can't open, which would make the cut files below
    // meaningless.
    ASSERT_GT(good.size(), 1000u);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty.ogg", ""},
        {"text.ogg", "this is not a sound at all, just some words"},
        {"headers.ogg", good.substr(0, 4000)},   // the headers and little else
        {"half.ogg", good.substr(0, good.size() / 2)},  // cut in the middle: no last page
    };
    for (const auto& c : cases) {
        std::string path = tempFile(c.name, c.bytes);
        auto length = rt::oggPlayingLength(path);
        // A negative length marks failure, so it can't be mistaken for an empty sound.
        EXPECT_LT(length.ms, 0) << c.name;
        EXPECT_NE(length.error.find(path), std::string::npos) << length.error;
        auto decoded = rt::AudioClip::load(path);
        EXPECT_FALSE(decoded.clip) << c.name;
        EXPECT_NE(decoded.error.find(path), std::string::npos) << decoded.error;
    }
    std::string missing = "/nonexistent/zandrel/none.ogg";
    EXPECT_NE(rt::oggPlayingLength(missing).error.find(missing), std::string::npos);
    EXPECT_NE(rt::AudioClip::load(missing).error.find(missing), std::string::npos);
}
