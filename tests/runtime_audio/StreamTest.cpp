#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "runtime/app/Assets.hpp"
#include "runtime/audio/AudioStream.hpp"
#include "runtime/audio/Mixer.hpp"
#include "runtime/audio/StreamDecoder.hpp"

namespace {

using rt::AudioStream;

// The hub music decoded whole, once: what every stream must reproduce.
struct Hub {
    std::string path = rt::Assets::path("music/BGMHub.ogg");
    std::shared_ptr<const rt::AudioClip> whole = rt::AudioClip::load(path).clip;
    int64_t frames() const { return static_cast<int64_t>(whole->frames()); }
    // Left or right sample of frame f of the music played over and over, as the mixer scales it.
    float at(int64_t f, int side) const { return whole->data()[(f % frames()) * 2 + side] / 32768.0f; }
};

const Hub& hub() {
    static const Hub h;
    return h;
}

std::vector<float> render(rt::Mixer& m, size_t frames) {
    std::vector<float> out(frames * 2);
    m.render(out.data(), frames);
    return out;
}

// Frames [from, from + out.size() / 2) of the music are in `out`, sample for sample.
void expectMusic(const std::vector<float>& out, int64_t from, const char* what) {
    for (size_t i = 0; i < out.size(); ++i) {
        int64_t f = from + static_cast<int64_t>(i / 2);
        ASSERT_EQ(out[i], hub().at(f, static_cast<int>(i % 2))) << what << ": frame " << f;
    }
}

}  // namespace

// Decoded in pieces, from any start (seeking to it), the stream gives the
// very samples of the whole decoding: across the pieces, round the ring,
// and from the last frame of one play into the next.
TEST(AudioStream, PiecesAreTheWholeDecodingToTheSample) {
    ASSERT_TRUE(hub().whole);
    const int64_t n = hub().frames();
    ASSERT_GT(n, static_cast<int64_t>(AudioStream::RING_FRAMES) * 3);
    const int64_t piece = AudioStream::PIECE_FRAMES;
    struct Case {
        const char* what;
        int64_t start;
    } cases[] = {
        {"from the start", 0},
        {"from an odd frame", 1},
        {"from just before a piece ends", piece - 1},
        {"from a minute in", 60 * 44100 + 17},
        {"into the next play", n - 3000},
    };
    for (const auto& c : cases) {
        auto stream = std::make_shared<AudioStream>(hub().path, n, c.start, 2);
        rt::Mixer m;
        ASSERT_NE(m.play(stream, c.start, 1.0f), 0u);
        int64_t pos = c.start;
        // Uneven blocks, each decoded just in time: boundaries of blocks,
        // pieces and the ring never fall together.
        for (int block = 0; block < 200; ++block) {
            size_t size = 333 + static_cast<size_t>(block % 7) * 101;
            while (!stream->ready(pos, size)) ASSERT_TRUE(stream->decodeAhead()) << c.what;
            auto out = render(m, size);
            expectMusic(out, pos, c.what);
            if (HasFatalFailure()) return;
            pos += static_cast<int64_t>(size);
        }
        EXPECT_GT(pos - c.start, static_cast<int64_t>(AudioStream::RING_FRAMES) * 2) << "round the ring twice";
    }
}

// The audio thread never waits: with nothing decoded it hears silence and
// its position runs on with the output. The decoder then skips to where the
// play is, and what follows is exactly the music at that position.
TEST(AudioStream, ANotYetFilledStreamIsSilentAndThePositionRunsOn) {
    const int64_t start = 44100 * 10;
    auto stream = std::make_shared<AudioStream>(hub().path, hub().frames(), start, 1);
    rt::Mixer m;
    auto id = m.play(stream, start, 1.0f);
    for (float v : render(m, 2000)) ASSERT_EQ(v, 0.0f);  // there is no decoder to wait for
    EXPECT_TRUE(m.isPlaying(id));
    while (!stream->ready(start + 2000, 512)) ASSERT_TRUE(stream->decodeAhead());
    expectMusic(render(m, 512), start + 2000, "after the gap");
    // A full ring waits for the play to move on.
    while (stream->decodeAhead()) {}
    EXPECT_TRUE(stream->ready(start + 2512, AudioStream::RING_FRAMES - AudioStream::PIECE_FRAMES));
    EXPECT_FALSE(stream->ready(start + 2512, AudioStream::RING_FRAMES + 1));
}

// A streamed voice ends on its last frame of its last play and is reported once.
TEST(AudioStream, TheVoiceEndsWithItsLastPlay) {
    const int64_t n = hub().frames();
    auto stream = std::make_shared<AudioStream>(hub().path, n, n - 100, 1);
    rt::Mixer m;
    auto id = m.play(stream, n - 100, 1.0f);
    while (!stream->ready(n - 100, 100)) ASSERT_TRUE(stream->decodeAhead());
    EXPECT_FALSE(stream->decodeAhead()) << "nothing past the end";
    auto out = render(m, 512);
    expectMusic(std::vector<float>(out.begin(), out.begin() + 200), n - 100, "the last frames");
    for (size_t i = 200; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i;
    EXPECT_FALSE(m.isPlaying(id));
    EXPECT_EQ(m.takeFinished(), std::vector<rt::Mixer::VoiceId>{id});
    EXPECT_TRUE(m.takeFinished().empty());
}

TEST(AudioStream, AnUnreadableFileFailsSilently) {
    auto stream = std::make_shared<AudioStream>("/nonexistent/zandrel/none.ogg", 44100 * 60, 0, 1);
    rt::Mixer m;
    m.play(stream, 0, 1.0f);
    EXPECT_FALSE(stream->decodeAhead());
    EXPECT_TRUE(stream->failed());
    EXPECT_TRUE(stream->waitReady(0, 512, 10)) << "nobody waits for a stream that failed";
    for (float v : render(m, 512)) ASSERT_EQ(v, 0.0f);
}

// The decoder thread fills what is played or made ready, lets go of a
// stream nobody holds, and is joined by stop(); a later stream starts it again.
TEST(AudioStream, TheDecoderThreadFillsLetsGoAndIsJoined) {
    rt::StreamDecoder decoder;
    for (int round = 0; round < 2; ++round) {
        auto stream = std::make_shared<AudioStream>(hub().path, hub().frames(), 44100 * 30, 1);
        decoder.add(stream);
        EXPECT_TRUE(stream->waitReady(44100 * 30, AudioStream::RING_FRAMES / 2, 5000)) << "round " << round;
        std::weak_ptr<AudioStream> weak = stream;
        stream.reset();
        for (int i = 0; i < 500 && !weak.expired(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_TRUE(weak.expired()) << "round " << round;
        decoder.stop();
    }
}

// Audio that ends before the length it was given is followed by silence up
// to that length; the next play starts from the first sample again.
TEST(AudioStream, AudioShorterThanItsLengthIsPaddedWithSilence) {
    std::string path = rt::Assets::path("music/SFXDrum5.ogg");
    auto whole = rt::AudioClip::load(path).clip;
    ASSERT_TRUE(whole);
    const int64_t real = static_cast<int64_t>(whole->frames());
    const int64_t said = real + 5000;
    auto stream = std::make_shared<AudioStream>(path, said, real - 100, 2);
    rt::Mixer m;
    m.play(stream, real - 100, 1.0f);
    const size_t count = 5300;
    while (!stream->ready(real - 100, count)) ASSERT_TRUE(stream->decodeAhead());
    auto out = render(m, count);
    for (size_t i = 0; i < out.size(); ++i) {
        int64_t f = real - 100 + static_cast<int64_t>(i / 2);
        float expected = f < real ? whole->data()[f * 2 + i % 2] / 32768.0f
                         : f < said ? 0.0f
                                    : whole->data()[(f - said) * 2 + i % 2] / 32768.0f;
        ASSERT_EQ(out[i], expected) << "frame " << f;
    }
}
