/*
 * Decodes every sound of the list from its music file and measures it: the peak for all of them,
 * the integrated loudness for the loops alone. The loop over the sounds keeps the quietest and the
 * loudest loop, and the spread between them is judged at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Loudness.hpp"
#include "runtime/app/Assets.hpp"
#include "runtime/audio/AudioClip.hpp"
#include "sounds/SoundReference.hpp"

namespace {

// On a failed load it records the error, returns an empty vector and leaves the peak untouched.
std::vector<float> decode(const std::string& asset, int16_t* peak) {
    auto loaded = rt::AudioClip::load(rt::Assets::path("music/" + asset + ".ogg"));
    EXPECT_TRUE(loaded.clip) << loaded.error;
    std::vector<float> out;
    if (!loaded.clip) return out;
    const int16_t* d = loaded.clip->data();
    size_t n = loaded.clip->frames() * 2;
    out.resize(n);
    int16_t p = 0;
    for (size_t i = 0; i < n; ++i) {
        out[i] = d[i] / 32768.0f;
        // Widened to int before abs, because the magnitude of -32768 does not fit 16 bits; it is
        // then capped at 32767.
        p = std::max<int16_t>(p, static_cast<int16_t>(std::min(32767, std::abs(static_cast<int>(d[i])))));
    }
    *peak = p;
    return out;
}

}  // namespace

// Any loop placed next to any other sounds about as loud, and no sound, as
// it plays back from its file, peaks above -1 dBFS.
TEST(Loudness, LoopsMatchWithinThreeDecibelsAndNoSoundPeaksAboveTheCeiling) {
    // -1 dBFS in 16-bit samples, and one step for the decoder's rounding.
    const int ceiling = static_cast<int>(std::lround(32768 * std::pow(10.0, -1.0 / 20.0))) + 1;
    double lo = 1e9, hi = -1e9;
    std::string quietest, loudest;
    for (const auto& sound : zandrel::SoundReference::instance().getSoundList()) {
        int16_t peak = 0;
        auto pcm = decode(sound.soundClass, &peak);
        ASSERT_FALSE(pcm.empty()) << sound.soundClass;
        EXPECT_LE(peak, ceiling) << sound.soundClass << " peaks at " << 20 * std::log10(peak / 32768.0) << " dBFS";
        // Franchise songs are held to the peak limit but stay out of the spread.
        if (sound.instrumentID == zandrel::SoundReference::TALLIMO_SONG) continue;
        double lufs = musicgen::integratedLoudness(pcm.data(), pcm.size() / 2, rt::AudioClip::RATE);
        if (lufs < lo) lo = lufs, quietest = sound.soundClass;
        if (lufs > hi) hi = lufs, loudest = sound.soundClass;
    }
    EXPECT_LE(hi - lo, 3.0) << quietest << " " << lo << " LUFS, " << loudest << " " << hi << " LUFS";
    std::printf("loop loudness from %.2f to %.2f LUFS (spread %.2f dB)\n", lo, hi, hi - lo);
}
