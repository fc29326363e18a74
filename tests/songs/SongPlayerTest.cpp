/*
 * Drives SongPlayer with hand-picked clock times and checks what reaches the mixer. The
 * constructor fixes totalLength, init sets the position and tells whether anything is left to
 * play, and update starts what is due and reports the end through the callback. With manual output
 * the sound moves on only when a test renders frames, so voice counts and samples can be compared
 * exactly. The tests share one Audio instance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "quorvengine/utils/SoundUtil.hpp"
#include "runtime/app/Assets.hpp"
#include "runtime/audio/Audio.hpp"
#include "songs/SongPlayer.hpp"
#include "sounds/SoundReference.hpp"

using nlohmann::json;
using zandrel::SongPlayer;
using zandrel::SoundUtil;

namespace {

class SongPlayerTest : public ::testing::Test {
protected:
    // Audio and SoundUtil outlive a single test, so voices left by the previous one are dropped
    // first; otherwise the exact voice counts would be wrong.
    void SetUp() override {
        rt::Audio::instance().useManualOutput();
        rt::Audio::instance().stopAll();
        SoundUtil::cleanUp();
    }
    static int voices() { return rt::Audio::instance().mixer().activeVoices(); }
    static std::vector<float> renderFrames(size_t frames) {
        std::vector<float> out(frames * 2);
        rt::Audio::instance().render(out.data(), frames);
        return out;
    }
    // The output continues the clip from `ms` into it.
    static void expectClipFrom(const std::string& asset, double ms) {
        // Only valid while one voice sounds alone at full volume, since the output is compared
        // with the decoded clip without any gain or mixing.
        auto clip = rt::AudioClip::load(rt::Assets::path("music/" + asset + ".ogg")).clip;
        ASSERT_TRUE(clip);
        auto out = renderFrames(64);
        // 44.1 frames make one millisecond: 2500 ms is frame 110250, which starts at sample 220500
        // of the two-channel data.
        size_t from = static_cast<size_t>(std::llround(ms * 44.1));
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_FLOAT_EQ(out[i], clip->data()[from * 2 + i] / 32768.0f) << asset << " at " << ms << " ms, sample " << i;
    }
};

constexpr int DRUM4 = 38;  // 4000 ms

}  // namespace

TEST_F(SongPlayerTest, ASongWithoutLoopsEndsAfterItsExtraSecond) {
    int ends = 0;
    SongPlayer player(json::array(), 0, [&] { ++ends; });
    EXPECT_EQ(player.totalLength, 1000);
    EXPECT_FALSE(player.init(0));
    player.update(999);
    EXPECT_EQ(ends, 0);
    player.update(1000);
    EXPECT_EQ(ends, 1);
}

TEST_F(SongPlayerTest, ResumingPartWayRestartsTheSoundingLoopWhereItWas) {
    json array = {{{"id", DRUM4}, {"st", 0}}, {{"id", DRUM4}, {"st", 4000}}};
    SongPlayer player(array, 7999);
    EXPECT_EQ(player.totalLength, 8999);
    ASSERT_TRUE(player.init(2500));
    player.update(2500);
    EXPECT_EQ(voices(), 1) << "only the loop that is due";
    expectClipFrom("SFXDrum4", 2500);
    // The first loop still counts as a voice although its 4000 ms are over by the clock, because
    // only 64 frames have been rendered.
    player.update(4016);  // a frame 16 ms late for the second loop
    EXPECT_EQ(voices(), 2);
    player.stop();
    EXPECT_EQ(voices(), 0);
}

// The total is 3999 + 1000 = 4999, so 4500 falls in the silent tail: no loop is left, but the end
// is not yet reported.
TEST_F(SongPlayerTest, InitPastTheLastLoopStartsNothingAndEndsAtTheTotalLength) {
    int ends = 0;
    SongPlayer player({{{"id", DRUM4}, {"st", 0}}}, 3999, [&] { ++ends; });
    EXPECT_FALSE(player.init(4001));
    player.update(4500);
    EXPECT_EQ(voices(), 0);
    EXPECT_EQ(ends, 0);
    player.update(player.totalLength);
    EXPECT_EQ(ends, 1);
    // Only the leading finished loops are skipped: a later finished one stays in line.
    SongPlayer later({{{"id", 0}, {"st", 0}}, {{"id", 10}, {"st", 100}}}, 7999);
    EXPECT_TRUE(later.init(5000));
}

TEST_F(SongPlayerTest, FranchiseTrackFollowsTheClock) {
    const auto* song = zandrel::SoundReference::instance().getSoundDataByID(-4);
    // With this request the empty array and the length 0 do not matter: the total comes from the
    // track's own length plus the extra second.
    json request = {{"name", song->name}, {"tallimo", true}, {"songClass", song->soundClass}};
    int ends = 0;
    SongPlayer player(json::array(), 0, [&] { ++ends; }, request);
    EXPECT_EQ(player.totalLength, static_cast<int>(SoundUtil::lengthOf(song->soundClass)) + 1000);
    EXPECT_EQ(voices(), 0) << "loading, not playing";
    EXPECT_TRUE(player.init(0));
    // Times before 0 start nothing; the track begins with the first update at 0 or later.
    player.update(-100);
    EXPECT_EQ(voices(), 0);
    player.update(0);
    EXPECT_EQ(voices(), 1);
    expectClipFrom(song->soundClass, 0);
    player.stop();
    EXPECT_EQ(voices(), 0);
    // After a stop, the next update starts the track again at the position the clock gives, not
    // where it was silenced.
    player.update(5000);
    EXPECT_EQ(voices(), 1);
    expectClipFrom(song->soundClass, 5000);
    player.update(player.totalLength);
    EXPECT_EQ(ends, 1);
    player.stop();
    player.cleanUp();
}
