/*
 * Tests the playing of music and effects by rendering the audio by hand and examining the samples,
 * the number of active voices and the callbacks. Time passes only when a test renders, and the
 * callback of an effect that ran out comes only when completions are delivered, so a test has to
 * do both in that order. SoundUtil and the audio output are shared by all tests, so the fixture
 * resets them before each one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "quorvengine/utils/SoundUtil.hpp"
#include "runtime/app/Assets.hpp"
#include "runtime/audio/Audio.hpp"

using zandrel::SoundUtil;

namespace {

class SoundUtilTest : public ::testing::Test {
protected:
    // The order matters. Switching muted music back on can start a remembered track, so the music
    // is stopped a second time before cleanUp forgets it and stopAll silences whatever is left.
    void SetUp() override {
        rt::Audio::instance().useManualOutput();
        SoundUtil::stopAllSFX(false);
        SoundUtil::stopBGM();
        if (SoundUtil::muteBGM()) SoundUtil::bgmOn();
        SoundUtil::stopBGM();
        SoundUtil::cleanUp();
        rt::Audio::instance().stopAll();
    }

    // Renders the next `ms` of output (as the audio thread would).
    static std::vector<float> renderMs(double ms) {
        // 44.1 frames per millisecond, rounded, with two samples per frame: 10 ms gives 441 frames
        // and 882 floats.
        std::vector<float> out(static_cast<size_t>(std::llround(ms * 44.1)) * 2);
        rt::Audio::instance().render(out.data(), out.size() / 2);
        return out;
    }
    // Root mean square over both channels together; 0 means that each sample is exactly 0, or that
    // there are none.
    static double rms(const std::vector<float>& v) {
        double sum = 0;
        for (float x : v) sum += static_cast<double>(x) * x;
        return v.empty() ? 0 : std::sqrt(sum / static_cast<double>(v.size()));
    }
    static int voices() { return rt::Audio::instance().mixer().activeVoices(); }
};

}  // namespace

TEST_F(SoundUtilTest, TheSameTrackPlaysOnAndAnotherReplacesIt) {
    SoundUtil::playBGM("BGMHub");
    ASSERT_EQ(voices(), 1);
    renderMs(100);
    // A second voice here would mean that the same track was started over itself.
    SoundUtil::playBGM("BGMHub");  // a hub screen asking again: no restart
    EXPECT_EQ(voices(), 1);
    SoundUtil::playBGM("TallimoSong1");
    EXPECT_EQ(voices(), 1) << "the first track stopped";
    SoundUtil::stopBGM();
    EXPECT_EQ(voices(), 0);
}

// The hub music, decoded while it plays, runs from its last sample into its
// first again: the whole decoding, sample for sample, at the seam.
TEST_F(SoundUtilTest, TheHubMusicLoopsWithoutAGap) {
    auto clip = rt::AudioClip::load(rt::Assets::path("music/BGMHub.ogg")).clip;
    ASSERT_TRUE(clip);
    const size_t n = clip->frames();
    SoundUtil::playBGM("BGMHub");
    // Plays up to 1000 frames before the end, at most one second at a time. The division by 44.1
    // turns frames into the milliseconds that renderMs rounds back to the same number of frames.
    for (size_t done = 0; done < n - 1000; done += 44100) renderMs(std::min<size_t>(44100, n - 1000 - done) / 44.1);
    // 2000 frames, half before the seam and half after it. The index below wraps by the total
    // number of samples, so output sample 2000 must equal the first sample of the clip.
    auto out = renderMs(2000 / 44.1);
    ASSERT_EQ(out.size(), 4000u);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_FLOAT_EQ(out[i], clip->data()[((n - 1000) * 2 + i) % (n * 2)] / 32768.0f) << "sample " << i;
}

TEST_F(SoundUtilTest, SwitchedOffMusicIsRememberedAndReturnsAtFullVolume) {
    SoundUtil::bgmOff();
    EXPECT_TRUE(SoundUtil::muteBGM());
    // Asked for while music is off, and at volume 0: nothing may sound, but the track has to be
    // remembered for bgmOn.
    SoundUtil::playBGM("BGMHub", 0.0);
    EXPECT_EQ(voices(), 0);
    SoundUtil::bgmOn();
    EXPECT_FALSE(SoundUtil::muteBGM());
    EXPECT_EQ(voices(), 1);
    EXPECT_GT(rms(renderMs(2000)), 0.01) << "full volume, whatever the earlier call said";
    SoundUtil::bgmOn();  // again while playing: restarts, never doubles
    EXPECT_EQ(voices(), 1);
    SoundUtil::bgmOff();
    EXPECT_EQ(voices(), 0);
}

TEST_F(SoundUtilTest, AnOffsetStartsThatFarIntoTheSoundAndVolumeZeroIsSilent) {
    auto clip = rt::AudioClip::load(rt::Assets::path("music/SFXKeyboard1.ogg")).clip;
    ASSERT_TRUE(clip);
    ASSERT_NE(SoundUtil::playSFX("SFXKeyboard1", 1500), SoundUtil::NO_CHANNEL);
    auto out = renderMs(10);
    // The offset is in milliseconds; this is the matching frame, doubled below to index stereo
    // samples.
    const size_t from = 1500 * 44100 / 1000;  // 66150: exactly 1.5 s in
    for (size_t i = 0; i < out.size(); ++i) ASSERT_FLOAT_EQ(out[i], clip->data()[from * 2 + i] / 32768.0f) << i;
    SoundUtil::stopAllSFX(false);
    // Silence is still a real play with a channel of its own, unlike a sound that could not be
    // loaded.
    ASSERT_NE(SoundUtil::playSFX("SFXKeyboard1", 0, 0.0), SoundUtil::NO_CHANNEL);
    EXPECT_EQ(rms(renderMs(500)), 0.0);
}

TEST_F(SoundUtilTest, StopAllRunsEachPendingCallbackOnceAndStopsEveryChannel) {
    int calls = 0;
    SoundUtil::playSFX("SFXDrum5", 0, 1, [&] { ++calls; });
    SoundUtil::playSFX("SFXDrum5", 0, 1, [&] { ++calls; });  // the same sound twice
    SoundUtil::playSFX("SFXTambourine16");
    EXPECT_EQ(voices(), 3);
    SoundUtil::stopAllSFX();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(voices(), 0) << "both plays of one sound stop, not only the latest";
    // Stopping has already run the callbacks, so a later delivery must not run them a second time.
    rt::Audio::instance().deliverCompletions();
    EXPECT_EQ(calls, 2);

    SoundUtil::playSFX("SFXDrum5", 0, 1, [&] { ++calls; });
    // With false the pending callback is dropped, not run, and the count stays at 2.
    SoundUtil::stopAllSFX(false);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(voices(), 0);
}

TEST_F(SoundUtilTest, StopByChannelAndStaleChannels) {
    int calls = 0;
    auto a = SoundUtil::playSFX("SFXDrum5", 0, 1, [&] { ++calls; });
    SoundUtil::stopSFXbyChannel(a, false);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(voices(), 0);

    // A callback that already ran is not run again.
    auto b = SoundUtil::playSFX("SFXDrum5", 3900, 1, [&] { ++calls; });
    renderMs(200);
    rt::Audio::instance().deliverCompletions();
    EXPECT_EQ(calls, 1);
    SoundUtil::stopSFXbyChannel(b);
    EXPECT_EQ(calls, 1);

    // The old handle names only its own play.
    auto c = SoundUtil::playSFX("SFXDrum5");
    EXPECT_NE(c, b);
    // Stopping through the handle of a finished play must not touch the newer play of the same
    // sound.
    SoundUtil::stopSFXbyChannel(b);
    EXPECT_EQ(voices(), 1);
    SoundUtil::stopSFXbyChannel(c);
    EXPECT_EQ(voices(), 0);
}

// For a sound decoded whole and for one decoded while it plays.
TEST_F(SoundUtilTest, CallbacksComeOnlyWhenDelivered) {
    for (const char* asset : {"SFXDrum5", "TallimoSong4"}) {
        int calls = 0;
        // Starts 200 ms before the end, so rendering 400 ms is sure to pass it, whatever the
        // length of the asset.
        SoundUtil::playSFX(asset, static_cast<int>(SoundUtil::lengthOf(asset)) - 200, 1, [&] { ++calls; });
        renderMs(400);  // the effect has ended on the audio side
        EXPECT_EQ(calls, 0) << asset;
        rt::Audio::instance().deliverCompletions();
        EXPECT_EQ(calls, 1) << asset;
        EXPECT_EQ(voices(), 0) << asset;
    }
}

TEST_F(SoundUtilTest, CleanUpForgetsWithoutCuttingWhatStillSounds) {
    SoundUtil::playBGM("BGMHub");
    auto channel = SoundUtil::playSFX("SFXKeyboard1");
    SoundUtil::cleanUp();
    EXPECT_TRUE(rt::Audio::instance().isPlaying(channel));
    EXPECT_GT(rms(renderMs(1000)), 0.001) << "the audio is still alive";
    // Clears the voices that cleanUp left sounding, so the single voice counted below can only be
    // the new one. Had cleanUp still remembered the hub music, the next request would be taken for
    // the same track and start nothing.
    rt::Audio::instance().stopAll();
    // The hub music starts anew after cleanUp.
    SoundUtil::playBGM("BGMHub");
    EXPECT_EQ(voices(), 1);
}

TEST_F(SoundUtilTest, AMissingSoundGivesNoChannelAndNoCallback) {
    int calls = 0;
    EXPECT_EQ(SoundUtil::playSFX("SFXNoSuchSound", 0, 1, [&] { ++calls; }), SoundUtil::NO_CHANNEL);
    // Would run any callback still pending, so a count of 0 shows that the failed play never
    // registered one.
    SoundUtil::stopAllSFX();
    EXPECT_EQ(calls, 0);
    // A negative length marks a sound that cannot be found, which keeps it apart from a length of
    // 0.
    EXPECT_LT(SoundUtil::lengthOf("SFXNoSuchSound"), 0);
}
