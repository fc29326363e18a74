#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "instruments/InstrumentReference.hpp"
#include "quorvengine/utils/SoundUtil.hpp"
#include "runtime/audio/Audio.hpp"
#include "songs/SongData.hpp"
#include "songs/SongPlayer.hpp"

using nlohmann::json;
using zandrel::NoteChartEntry;
using zandrel::SongData;
using zandrel::SongPlayer;

namespace {

constexpr double RATE = 44100;

// Plays a song record through the song player and SoundUtil with a 60 Hz
// frame clock, rendering the mixer's output for each frame as the device
// would. The result starts at song time `from`.
std::vector<float> perform(const json& song, int from, int until) {
    rt::Audio::instance().useManualOutput();
    rt::Audio::instance().stopAll();
    SongPlayer player(song["array"], song["length"].get<int>());
    player.init(from);
    std::vector<float> out;
    size_t rendered = 0;
    for (double t = from; t < until; t += 1000.0 / 60) {
        player.update(static_cast<int64_t>(std::floor(t)));
        size_t upTo = static_cast<size_t>(std::llround((t + 1000.0 / 60 - from) * RATE / 1000));
        out.resize(upTo * 2);
        rt::Audio::instance().render(out.data() + rendered * 2, upTo - rendered);
        rendered = upTo;
    }
    player.stop();
    return out;
}

// Energy per step of 22 samples (about 0.5 ms) in two bands: below about 600 Hz, and the sample
// differences (what is bright). A note's onset is where one band jumps.
struct Envelope {
    static constexpr int HOP = 22;
    static double stepMs() { return HOP * 1000.0 / RATE; }
    std::vector<double> low, high;
    explicit Envelope(const std::vector<float>& pcm) {
        size_t frames = pcm.size() / 2;
        double a = std::exp(-2 * 3.14159265358979 * 600 / RATE), lp = 0, prev = 0;
        size_t hops = frames / HOP;
        low.assign(hops, 0);
        high.assign(hops, 0);
        for (size_t i = 0; i < hops * HOP; ++i) {
            double m = pcm[i * 2] + pcm[i * 2 + 1];
            lp = m * (1 - a) + lp * a;
            double d = m - prev;
            prev = m;
            low[i / HOP] += lp * lp;
            high[i / HOP] += d * d;
        }
    }
    // The first step near `ms` where a band jumps to four times what it held
    // on average 2 to 4 ms before (a decaying sound never jumps) and to half
    // the loudest step nearby (the codec's pre-echo, a few ms ahead of a sharp
    // attack and much fainter, is no onset); -1e9 when none does.
    double onsetNear(double ms) const {
        double best = -1e9;
        for (const auto* band : {&low, &high}) {
            const auto& e = *band;
            long lo = std::max(8L, static_cast<long>(std::floor((ms - 10) / stepMs())));
            long hi = std::min(static_cast<long>(e.size()) - 1, static_cast<long>(std::ceil((ms + 10) / stepMs())));
            double peak = 0;
            for (long k = lo; k <= hi; ++k) peak = std::max(peak, e[k]);
            if (peak < 1e-7) continue;
            for (long k = lo; k <= hi; ++k) {
                double before = 0;
                for (long j = k - 8; j < k - 3; ++j) before += e[j] / 5;
                if (e[k] > 4 * before && e[k] > 0.5 * peak) {
                    double t = k * stepMs();
                    if (std::fabs(t - ms) < std::fabs(best - ms)) best = t;
                    break;
                }
            }
        }
        return best;
    }
};

// The largest distance between a charted note and the onset heard for it.
double worstOnsetError(const json& song, int from, const std::vector<int>& types, int until) {
    auto pcm = perform(song, from, until);
    Envelope env(pcm);
    double worst = 0;
    int checked = 0;
    for (int type : types) {
        for (const NoteChartEntry& note : SongData::getRhythmDataByInstrument(song["array"], type)) {
            if (note.st < from + 15 || note.st > until - 20) continue;
            double heard = env.onsetNear(note.st - from) + from;
            EXPECT_LE(std::fabs(heard - note.st), 5.0) << "type " << type << " note at " << note.st << " lane " << note.ch
                                                       << " heard at " << heard;
            worst = std::max(worst, std::fabs(heard - note.st));
            ++checked;
        }
    }
    EXPECT_GT(checked, 10);
    return worst;
}

}  // namespace

// What the player hits is what sounds: every charted note of a song of placed
// loops is heard within 5 ms of its time, also when the song is resumed
// part-way into a loop.
TEST(Onsets, ChartedNotesSoundWhereTheChartSays) {
    using zandrel::InstrumentReference;
    // Drum loop 39 twice, tambourine loop 92 over them, then guitar and keys.
    // (A bass note's onset cannot be told apart from its own low waveform to
    // 5 ms by this detector; the bass goes through the same path.)
    json song = SongData("Onsets", 0).getSongData();
    SongData model("Onsets", 0);
    ASSERT_GE(model.insertSample(0, 39), 0);
    ASSERT_GE(model.insertSample(4000, 39), 0);
    ASSERT_GE(model.insertSample(2250, 92), 0);
    ASSERT_GE(model.insertSample(8000, 10), 0);
    ASSERT_GE(model.insertSample(10000, 68), 0);  // the electric piano
    song = model.getSongData();
    std::vector<int> types = {InstrumentReference::DRUMS, InstrumentReference::TAMBOURINE,
                              InstrumentReference::ACOUSTIC_GUITAR, InstrumentReference::KEYBOARD};
    double fromStart = worstOnsetError(song, 0, types, 18000);
    double resumed = worstOnsetError(song, 2750, types, 18000);
    std::printf("worst onset error: %.1f ms from the start, %.1f ms resumed at 2750 ms\n", fromStart, resumed);
}

// Chords sound where they are charted too: loops that strike two or three
// notes at once (drums 67, tambourine 93, guitar 12, keys 76, electric guitar
// 28), one after the other so that each is heard on its own.
TEST(Onsets, ChartedChordsSoundWhereTheChartSays) {
    using zandrel::InstrumentReference;
    SongData model("Chords", 0);
    ASSERT_GE(model.insertSample(0, 67), 0);
    ASSERT_GE(model.insertSample(4000, 93), 0);
    ASSERT_GE(model.insertSample(8000, 12), 0);
    ASSERT_GE(model.insertSample(12000, 76), 0);
    ASSERT_GE(model.insertSample(20000, 28), 0);
    json song = model.getSongData();
    std::vector<int> types = {InstrumentReference::DRUMS, InstrumentReference::TAMBOURINE,
                              InstrumentReference::ACOUSTIC_GUITAR, InstrumentReference::KEYBOARD,
                              InstrumentReference::ELECTRIC_GUITAR};
    std::printf("worst onset error of chords: %.1f ms\n", worstOnsetError(song, 0, types, 28000));
}
