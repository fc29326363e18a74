/*
 * Runs the mixer without an audio device: the tests render blocks by hand and look at the samples.
 * Most clips are ramps whose values tell their own position, so a block shows which frame was
 * played. A voice starts with play, moves on only through render, and once ended is reported by
 * takeFinished unless it was stopped first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runtime/audio/Mixer.hpp"

namespace {

// A clip whose left sample at frame i is i % 32000 + 1 (so positions can be
// read back) and whose right sample is its negative.
std::shared_ptr<const rt::AudioClip> ramp(size_t frames) {
    std::vector<int16_t> s(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        // Values run from 1 to 32000: they fit 16 bits, and none is 0, so silence can't be
        // mistaken for a frame.
        s[i * 2] = static_cast<int16_t>(i % 32000 + 1);
        s[i * 2 + 1] = static_cast<int16_t>(-static_cast<int>(i % 32000 + 1));
    }
    return rt::AudioClip::fromSamples(std::move(s));
}

// Undoes the mixer's scaling of 16-bit samples to floats, so 500 / 32768 reads as 500 again.
int leftAt(const std::vector<float>& out, size_t frame) { return static_cast<int>(std::lround(out[frame * 2] * 32768.0f)); }

std::vector<float> render(rt::Mixer& m, size_t frames) {
    std::vector<float> out(frames * 2);
    m.render(out.data(), frames);
    return out;
}

}  // namespace

TEST(Mixer, StartFrameIsHonouredToTheSample) {
    struct Case {
        int64_t start;
        int firstValue;
    } cases[] = {{0, 1}, {1, 2}, {66150, 2151}, {99, 100}};
    for (const auto& c : cases) {
        rt::Mixer m;
        auto id = m.play(ramp(100000), c.start, 1.0f);
        ASSERT_NE(id, 0u);
        auto out = render(m, 4);
        EXPECT_EQ(leftAt(out, 0), c.firstValue) << "start " << c.start;
        EXPECT_EQ(leftAt(out, 3), c.firstValue + 3) << "start " << c.start;
    }
}

TEST(Mixer, VolumeScalesAndZeroIsSilent) {
    rt::Mixer m;
    m.play(ramp(1000), 499, 0.5f);
    auto out = render(m, 1);
    // Frame 499 holds 500, halved by the volume.
    EXPECT_EQ(leftAt(out, 0), 250);
    rt::Mixer silent;
    silent.play(ramp(1000), 0, 0.0f);
    for (float v : render(silent, 512)) EXPECT_EQ(v, 0.0f);
}

TEST(Mixer, EndedVoicesAreReportedOnceAndStoppedOnesNever) {
    rt::Mixer m;
    auto a = m.play(ramp(100), 0, 1.0f);
    auto b = m.play(ramp(100), 0, 1.0f);
    auto c = m.play(ramp(1000), 0, 1.0f);
    EXPECT_TRUE(m.stop(b));
    render(m, 150);
    EXPECT_FALSE(m.isPlaying(a));
    EXPECT_TRUE(m.isPlaying(c));
    EXPECT_EQ(m.takeFinished(), std::vector<rt::Mixer::VoiceId>{a});
    EXPECT_TRUE(m.takeFinished().empty());
    // A voice that has ended but was not collected yet, then stopped: no report.
    render(m, 1000);
    // The voice had 850 frames left, so the last render ran past its end; stopping it now must
    // still withdraw the report.
    m.stop(c);
    EXPECT_TRUE(m.takeFinished().empty());
}

TEST(Mixer, PlaysRepeatAndAStartPastTheEndSoundsNothing) {
    rt::Mixer m;
    // The start applies to the first play alone: frames 8 and 9, then all ten again, make 12
    // frames before silence.
    auto id = m.play(ramp(10), 8, 1.0f, 2);
    auto out = render(m, 16);
    EXPECT_EQ(leftAt(out, 0), 9);
    EXPECT_EQ(leftAt(out, 2), 1);  // the second play starts from the beginning
    EXPECT_EQ(leftAt(out, 11), 10);
    EXPECT_EQ(leftAt(out, 12), 0);
    EXPECT_FALSE(m.isPlaying(id));

    rt::Mixer past;
    // Such a voice still gets an id and is reported as finished, so whoever waits for its end is
    // not left waiting.
    auto late = past.play(ramp(10), 5000, 1.0f);
    for (float v : render(past, 64)) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(past.takeFinished(), std::vector<rt::Mixer::VoiceId>{late});
}

TEST(Mixer, IdsAreNeverReusedSoAStaleIdStopsNothing) {
    // Room for a single voice, so the second play is refused with id 0 while the first one lasts.
    rt::Mixer m(1);
    auto first = m.play(ramp(10), 0, 1.0f);
    EXPECT_EQ(m.play(ramp(10), 0, 1.0f), 0u) << "no free voice";
    render(m, 20);
    m.takeFinished();
    auto second = m.play(ramp(1000), 0, 1.0f);
    EXPECT_NE(second, first);
    // Had the id been used again, this stop would silence the second voice.
    EXPECT_FALSE(m.stop(first));
    EXPECT_TRUE(m.isPlaying(second));
}

TEST(Mixer, SumIsClampedAndAForgottenClipStillPlays) {
    std::vector<int16_t> loud(200, 30000);
    rt::Mixer m;
    auto clip = rt::AudioClip::fromSamples(loud);
    m.play(clip, 0, 1.0f);
    m.play(clip, 0, 1.0f);
    clip.reset();  // the voices keep the audio alive
    auto out = render(m, 50);
    // Two voices of 30000 add up to about 1.83 and are cut to exactly 1.
    for (float v : out) EXPECT_EQ(v, 1.0f);
}
