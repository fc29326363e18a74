#pragma once

// Our instrument models. Each writes one note into a stereo bus (interleaved
// float, 44.1 kHz); the onset of every note is the exact sample of its time,
// which is what the note charts promise.

#include <cstdint>
#include <vector>

#include "Score.hpp"

namespace musicgen {

constexpr int SAMPLE_RATE = 44100;

// Small deterministic generator (splitmix64); seeded per sound and note.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t next();
    double uniform();           // [0, 1)
    double bipolar() { return uniform() * 2 - 1; }

private:
    uint64_t state_;
};

struct Bus {
    std::vector<float> samples;  // interleaved L R
    size_t frames() const { return samples.size() / 2; }
    void resize(size_t frames) { samples.assign(frames * 2, 0.0f); }
};

double midiToHz(int midi);

// Renders one event of `voice` into `bus`; `seed` makes its noise reproducible.
void renderEvent(const Event& e, Bus& bus, uint64_t seed);

// What a voice's model does to its whole bus (amp drive, tone filters).
void finishVoiceBus(const Voice& voice, Bus& bus);

// A small room reverb added onto the mix.
void addReverb(Bus& mix, double wet);

}  // namespace musicgen
