/*
 * Synthesizes timed notes into audio by adding samples to an interleaved stereo bus, with one
 * synthesis routine per family of instrument. renderEvent picks the routine from the model of the
 * event's voice, and each routine writes through put, which pans and mixes one sample at a time.
 * Noise and human variation come from a generator seeded per event, so the same event and seed
 * give the same sound. finishVoiceBus then filters a whole bus in place and sets its level, so it
 * has to run once, after the last event of that voice has been added. addReverb works on a
 * finished mix and lays the room sound over it.
 */
#include "Synth.hpp"

#include <algorithm>
#include <cmath>

#include "Biquad.hpp"

namespace musicgen {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double SR = SAMPLE_RATE;

// Rounds to the nearest frame. The time must not be negative, as the cast to an unsigned type
// would turn it into a huge index.
size_t toFrame(double ms) { return static_cast<size_t>(std::llround(ms * SR / 1000.0)); }

// Constant-power pan of a mono sample into the bus.
inline void put(Bus& bus, size_t frame, double v, double pan) {
    // Samples past the end are dropped, so a note may ring beyond the bus without a check in its
    // caller.
    if (frame >= bus.frames()) return;
    // Notes write many samples at one pan: keep the last gains.
    thread_local double lastPan = 0, gl = std::cos(PI / 4), gr = std::sin(PI / 4);
    // The starting gains belong to pan 0, so the cache is right from the first call. The clamp
    // matters because callers add offsets to a voice's pan: 0.6 + 0.55 = 1.15 plays as 1, hard
    // right. Pan -1 gives an angle of 0 and gains 1 and 0, while the centre gives about 0.707 on
    // both sides.
    if (pan != lastPan) {
        double a = (std::clamp(pan, -1.0, 1.0) + 1) * PI / 4;
        gl = std::cos(a);
        gr = std::sin(a);
        lastPan = pan;
    }
    // Adds rather than assigns, because notes and drum pieces overlap in the same bus.
    bus.samples[frame * 2] += static_cast<float>(v * gl);
    bus.samples[frame * 2 + 1] += static_cast<float>(v * gr);
}

// A sine of fixed frequency by rotating a phasor: no sin() per sample.
struct Osc {
    double c = 1, s = 0, cw, sw;
    explicit Osc(double hz) : cw(std::cos(2 * PI * hz / SR)), sw(std::sin(2 * PI * hz / SR)) {}
    double next() {
        double out = s;
        // The new sine goes into a temporary because the cosine on the next line still needs the
        // old one.
        double ns = s * cw + c * sw;
        c = c * cw - s * sw;
        s = ns;
        return out;
    }
};

// Exponential decay e^(-t/tau) by repeated multiplication.
struct Decay {
    // The first value returned is 1, and after tauSec seconds the level has fallen to 1/e, about
    // 0.37. Call next() exactly once per sample, or the decay changes speed.
    double v = 1, k;
    explicit Decay(double tauSec) : k(std::exp(-1.0 / (tauSec * SR))) {}
    double next() {
        double out = v;
        v *= k;
        return out;
    }
};

// One-pole low-pass in place.
struct OnePole {
    double a = 0, z = 0;
    // The weights 1 - a and a add up to 1, so a steady input passes at full level whatever the
    // cutoff.
    explicit OnePole(double cutoffHz) { a = std::exp(-2 * PI * cutoffHz / SR); }
    double lp(double x) { return z = x * (1 - a) + z * a; }
};


// Karplus-Strong string: a noise burst circulating in a damped delay line.
// After its note ends a string is not choked: the fingers lift off and it
// dies away over `releaseSec` (to -60 dB), ringing over rests.
void pluck(Bus& bus, size_t start, double freq, double durMs, double vel, double bright, double sustainSec,
           double releaseSec, double pan, Rng& rng) {
    double period = SR / freq;
    size_t n = static_cast<size_t>(period) + 2;
    // Must be longer than floor(period) + 1, the furthest the loop reads back. It starts silent,
    // so during the first period the output is the excitation alone.
    std::vector<double> line(n * 2 + 4, 0.0);
    size_t len = line.size();
    // Excitation: filtered noise, with a pick-position notch.
    OnePole tone(800 + 9000 * bright * (0.5 + 0.5 * vel));
    std::vector<double> burst(static_cast<size_t>(period) + 1);
    for (auto& b : burst) b = tone.lp(rng.bipolar());
    // The average is taken out of the burst because the loop's smoothing passes a constant offset
    // unchanged. It would circulate with the string and fade only as slowly as the note.
    double mean = 0;
    for (double b : burst) mean += b;
    mean /= static_cast<double>(burst.size());
    size_t pick = std::max<size_t>(1, burst.size() / 7);
    // The loss is applied once per trip round the line, so it is spread over the number of periods
    // in the sustain time. At 110 Hz and 2.2 s there are 242 trips, and 0.001^(1/242) is about
    // 0.972 per trip, which ends at -60 dB.
    double loss = std::pow(1e-3, 1.0 / (sustainSec * freq));
    double lossOff = std::pow(1e-3, 1.0 / (releaseSec * freq));
    size_t offAt = toFrame(durMs);
    // The inner min stops the unsigned subtraction from wrapping when the note starts past the end
    // of the bus; the count is then 0. The release gets no extra time, so the sustain time plus 50
    // ms limits the whole note.
    size_t total = std::min(bus.frames() - std::min(bus.frames(), start), toFrame(sustainSec * 1000 + 50));
    size_t write = 0;
    double prev = 0;
    double frac = period - std::floor(period);
    size_t ip = static_cast<size_t>(std::floor(period));
    // A fast attack ramp (0.3 ms) avoids a click yet keeps the onset on its sample.
    for (size_t i = 0; i < total; ++i) {
        double exc = 0;
        if (i < burst.size()) {
            double b = burst[i] - mean;
            // Subtracting a delayed copy of the burst, a seventh of its length later, weakens some
            // harmonics as plucking at a point along the string does.
            double bp = i >= pick ? burst[i - pick] - mean : 0;
            exc = (b - 0.6 * bp) * vel;
        }
        // Read the fractional delay: y[n - period].
        size_t r0 = (write + len - ip) % len;
        // Adding len before subtracting keeps the unsigned index from going below zero. The two
        // neighbours are blended by the fraction of the period, so the pitch is not forced to a
        // whole number of samples: a period of 100.25 takes 0.75 of the sample 100 back and 0.25
        // of the one 101 back.
        size_t r1 = (write + len - ip - 1) % len;
        double delayed = line[r0] * (1 - frac) + line[r1] * frac;
        double l = i < offAt ? loss : lossOff;
        // Averaging two successive delayed samples is a gentle low-pass inside the loop, so high
        // harmonics die sooner than low ones with every trip.
        double y = exc + l * (0.5 * delayed + 0.5 * prev);
        prev = delayed;
        line[write] = y;
        write = (write + 1) % len;
        // The ramp shapes only what is heard. The line stores the unramped value, so the string's
        // later periods keep the full attack.
        double ramp = i < 13 ? static_cast<double>(i + 1) / 13.0 : 1.0;
        put(bus, start + i, y * ramp, pan);
    }
}

void renderGuitar(const Event& e, Bus& bus, Rng& rng, bool electric, double basePan, double tune) {
    const Voice& v = *e.voice;
    size_t start = toFrame(e.timeMs);
    // Works on a copy, since the event is const and a doubled voice renders it a second time.
    std::vector<int> pitches = e.pitches;
    std::sort(pitches.begin(), pitches.end());
    // An upstroke meets the highest string first and keeps just the first four, so its low notes
    // are left out.
    if (e.strumUp) {
        std::reverse(pitches.begin(), pitches.end());
        if (pitches.size() > 4) pitches.resize(4);
    }
    // No two strums sweep the strings alike; the first string still sounds on the beat.
    double spread = pitches.size() > 1 ? (e.strumUp ? 7.0 : 11.0) * (0.8 + 0.4 * rng.uniform()) : 0;
    for (size_t i = 0; i < pitches.size(); ++i) {
        double delayMs = spread * static_cast<double>(i);
        // Later strings are a little softer and vary by up to 10 percent either way. The factor
        // 0.55 keeps a chord of several strings from being far louder than a single note.
        double vel = e.velocity * (1.0 - 0.06 * static_cast<double>(i)) * (pitches.size() > 1 ? 0.55 : 1.0) *
                     (i == 0 ? 1.0 : 0.9 + 0.2 * rng.uniform());
        double f = midiToHz(pitches[i]) * tune;
        double sustain = electric ? 3.0 : 2.2;
        double release = electric ? 1.4 : 1.2;
        // The strings sit a little apart across the guitar's place in the field.
        double pan = basePan + (pitches.size() > 1 ? (static_cast<double>(i) / (pitches.size() - 1) - 0.5) * 0.3 : 0);
        // The delay is taken off the duration so that the strings are released together. With an
        // 11 ms spread the sixth string starts 55 ms late, and in a 200 ms strum it is held for
        // 145 ms. The floor of 30 ms keeps very short strums audible.
        pluck(bus, start + toFrame(delayMs), f, std::max(30.0, e.durationMs - delayMs), vel, v.bright, sustain,
              release, pan, rng);
    }
}

void renderBass(const Event& e, Bus& bus, Rng& rng) {
    size_t start = toFrame(e.timeMs);
    for (int p : e.pitches) {
        double f = midiToHz(p);
        // Lets go at 92 percent of the written length, leaving a small gap before the next note.
        size_t off = toFrame(e.durationMs * 0.92);
        // The 450 ms after the release is over six time constants of the 70 ms fade, so the note
        // is down to about 0.2 percent when it is cut off.
        size_t total = std::min(bus.frames() - std::min(bus.frames(), start), off + toFrame(450));
        double ph = 0;
        double relLevel = 1;
        OnePole clickTone(4500);  // the finger on the string: a short bright pluck
        Decay attack(0.0006), body(1.4), d2(0.5), d3(0.25), dc(0.0015);
        const double relK = std::exp(-1.0 / (0.07 * SR));
        for (size_t i = 0; i < total; ++i) {
            // One minus a very fast decay makes a smooth rise from zero, which the slow body decay
            // then takes over.
            double env = (1 - attack.next()) * body.next();
            if (i >= off) relLevel *= relK;
            ph += 2 * PI * f / SR;
            // The second and third harmonics fade faster than the fundamental, so the tone grows
            // rounder as it rings.
            double h2 = 0.32 * d2.next();
            double h3 = 0.12 * d3.next();
            double s1 = std::sin(ph);
            double c1 = std::cos(ph);
            // The harmonics are derived from one sine and one cosine by trigonometric identities,
            // which saves two more calls per sample and keeps them locked in phase.
            double s2 = 2 * s1 * c1;                 // sin 2x
            double s3 = s1 * (3 - 4 * s1 * s1);      // sin 3x
            double s = s1 + h2 * s2 + h3 * s3;
            double cl = dc.next();
            double click = i < 260 ? clickTone.lp(rng.bipolar()) * 1.4 * cl : 0;
            put(bus, start + i, (s * env * relLevel + click) * e.velocity * 0.7, e.voice->pan);
        }
    }
}

void renderEPiano(const Event& e, Bus& bus, double basePan, double tune) {
    size_t start = toFrame(e.timeMs);
    double scale = e.pitches.size() > 1 ? 0.45 : 0.8;
    for (size_t k = 0; k < e.pitches.size(); ++k) {
        int p = e.pitches[k];
        double f = midiToHz(p) * tune;
        size_t off = toFrame(e.durationMs);
        // The ring time halves every two octaves upwards: 2.2 s at MIDI 60, 1.1 s at 84 and 4.4 s
        // at 36.
        double decay = 2.2 * std::pow(0.5, (p - 60) / 24.0);
        size_t total = std::min(bus.frames() - std::min(bus.frames(), start), off + toFrame(800));
        double pc = 0, pm = 0, pt = 0;
        double rel = 1;
        double vel = e.velocity;
        // Chord notes spread a little in the stereo field.
        double pan = basePan + (e.pitches.size() > 1 ? (static_cast<double>(k) / (e.pitches.size() - 1) - 0.5) * 0.4 : 0);
        Decay di(0.4), dt(0.018), da(decay);
        const double relK = std::exp(-1.0 / (0.12 * SR));
        for (size_t i = 0; i < total; ++i) {
            double t = static_cast<double>(i) / SR;
            if (i >= off) rel *= relK;
            // The modulation depth sets the brightness and falls as the note rings. At velocity
            // 0.8 it starts at 0.6 + 1.28 + 0.25 = 2.13 and sinks towards 0.25, so a harder stroke
            // has a brighter attack.
            double index = (0.6 + 1.6 * vel) * di.next() + 0.25;
            pm += 2 * PI * f / SR;
            pc += 2 * PI * f / SR;
            pt += 2 * PI * f * 14.0 / SR;
            double body = std::sin(pc + index * std::sin(pm));
            double tv = dt.next();
            // The high partial has an 18 ms decay, so the threshold skips its sine after about
            // 0.17 s. It already contains the velocity, which is applied again below, so it grows
            // faster than the body on hard strokes.
            double tine = tv > 1e-4 ? 0.35 * vel * tv * std::sin(pt) : 0;
            double env = std::min(1.0, t / 0.0012) * da.next();
            put(bus, start + i, (body * env + tine) * rel * vel * scale, pan);
        }
    }
}

// Inharmonic square-wave cluster for hats and cymbals.
struct Metal {
    // Phases are counted in cycles from 0 to 1. The staggered starts keep the six squares from
    // flipping together on the first sample.
    double phase[6] = {0, 0.13, 0.41, 0.27, 0.66, 0.83};
    double step[6];
    explicit Metal(const double* freqs) {
        for (int i = 0; i < 6; ++i) step[i] = freqs[i] / SR;
    }
    double next() {
        double s = 0;
        for (int i = 0; i < 6; ++i) {
            s += phase[i] < 0.5 ? 1.0 : -1.0;
            phase[i] += step[i];
            // A single subtraction is enough as long as the frequencies stay below the sample
            // rate.
            if (phase[i] >= 1) phase[i] -= 1;
        }
        return s / 6;
    }
};

void drumPiece(char piece, Bus& bus, size_t start, double vel, Rng& rng, double basePan) {
    static const double METAL[] = {355.0, 536.0, 653.0, 923.0, 1175.0, 1617.0};
    size_t frames = bus.frames();
    // Frames left for a piece, at most ms long, and 0 if it starts past the end. The inner min
    // prevents unsigned wrap-around.
    auto avail = [&](double ms) { return std::min(frames - std::min(frames, start), toFrame(ms)); };
    switch (piece) {
        case 'k': {  // kick: falling sine with a click
            double ph = 0;
            OnePole click(3000);
            size_t total = avail(450);
            for (size_t i = 0; i < total; ++i) {
                double t = static_cast<double>(i) / SR;
                // The pitch drops from 168 Hz towards 48 Hz. It is summed into a running phase,
                // because multiplying a changing frequency by the time would bend the sweep.
                double f = 48 + 120 * std::exp(-t / 0.028);
                ph += 2 * PI * f / SR;
                // The attack begins at 0.2 instead of 0 and is full after 0.4 ms, so the hit is
                // heard from its first sample.
                double s = std::sin(ph) * std::exp(-t / 0.22) * std::min(1.0, t / 0.0005 + 0.2);
                double c = i < 300 ? click.lp(rng.bipolar()) * std::exp(-t / 0.002) * 0.6 : 0;
                put(bus, start + i, (s + c) * vel * 1.1, basePan);
            }
            break;
        }
        case 's': {  // snare: tone and bright noise
            double ph = 0;
            Biquad hp = Biquad::highpass(1200, 0.7, SR);
            Biquad lp = Biquad::lowpass(9000, 0.7, SR);
            size_t total = avail(350);
            for (size_t i = 0; i < total; ++i) {
                double t = static_cast<double>(i) / SR;
                ph += 2 * PI * (190 + 40 * std::exp(-t / 0.01)) / SR;
                double tone = std::sin(ph) * std::exp(-t / 0.06) * 0.5;
                double noise = lp.run(hp.run(rng.bipolar())) * std::exp(-t / 0.12) * 0.9;
                put(bus, start + i, (tone + noise) * vel, basePan + 0.05);
            }
            break;
        }
        case 'p': {  // clap: three quick bursts and a tail
            Biquad bp = Biquad::bandpass(1300, 1.2, SR);
            size_t total = avail(300);
            for (size_t i = 0; i < total; ++i) {
                double t = static_cast<double>(i) / SR;
                double env = 0;
                for (double at : {0.0, 0.011, 0.022}) {
                    // Takes the maximum instead of the sum, so overlapping bursts never push the
                    // envelope above 1.
                    if (t >= at) env = std::max(env, std::exp(-(t - at) / 0.004));
                }
                // The tail starts with the third burst but at 0.6, so it is covered at first and
                // takes over about 2 ms later.
                if (t >= 0.022) env = std::max(env, 0.6 * std::exp(-(t - 0.022) / 0.09));
                put(bus, start + i, bp.run(rng.bipolar()) * env * vel * 2.2, basePan - 0.05);
            }
            break;
        }
        case 'h':
        case 'o':
        case 'c':
        case 'r': {  // hats and cymbals
            double decay = piece == 'h' ? 0.035 : piece == 'o' ? 0.28 : piece == 'c' ? 1.1 : 0.7;
            double hpf = piece == 'r' ? 5000 : 7000;
            // Two equal high-passes in series give a steeper cut, which removes the low pitches of
            // the metal cluster.
            Biquad hp = Biquad::highpass(hpf, 0.8, SR);
            Biquad hp2 = Biquad::highpass(hpf, 0.8, SR);
            double pan = piece == 'c' ? -0.55 : piece == 'r' ? 0.55 : 0.4;
            double noiseMix = piece == 'c' ? 0.6 : 0.25;
            double level = piece == 'h' ? 0.7 : piece == 'o' ? 0.6 : 0.55;
            // The decay is in seconds, so the factor 5000 gives five time constants in
            // milliseconds: 1400 ms for the open hat at 0.28 s. By then it is below 1 percent.
            size_t total = avail(decay * 5000);
            Metal metal(METAL);
            Decay dd(decay);
            for (size_t i = 0; i < total; ++i) {
                double t = static_cast<double>(i) / SR;
                double s = metal.next() * (1 - noiseMix) + rng.bipolar() * noiseMix;
                double env = dd.next() * std::min(1.0, t / 0.0003 + 0.3);
                // The ride's bell tone joins after the filters, as its 3200 Hz lies below their
                // 5000 Hz cutoff.
                double ping = piece == 'r' ? 0.25 * std::sin(2 * PI * 3200 * t) * std::exp(-t / 0.4) : 0;
                put(bus, start + i, (hp2.run(hp.run(s)) * env + ping * env) * vel * level, basePan + pan);
            }
            break;
        }
        case 't':
        case 'm':
        case 'f': {  // toms
            double f0 = piece == 't' ? 210 : piece == 'm' ? 150 : 100;
            double pan = piece == 't' ? 0.3 : piece == 'm' ? 0.0 : -0.3;
            double ph = 0;
            OnePole stick(4000);
            size_t total = avail(600);
            for (size_t i = 0; i < total; ++i) {
                double t = static_cast<double>(i) / SR;
                // Each drum starts half as high again as its resting pitch and settles quickly:
                // the high tom falls from 315 to 210 Hz.
                ph += 2 * PI * f0 * (1 + 0.5 * std::exp(-t / 0.02)) / SR;
                double s = std::sin(ph) * std::exp(-t / 0.25);
                double c = i < 200 ? stick.lp(rng.bipolar()) * std::exp(-t / 0.002) * 0.5 : 0;
                put(bus, start + i, (s + c) * vel * 0.9, basePan + pan);
            }
            break;
        }
        case 'g': {  // conga: a ringing skin and a slap
            double ph = 0;
            Biquad bp = Biquad::bandpass(2000, 1.0, SR);
            size_t total = avail(350);
            for (size_t i = 0; i < total; ++i) {
                double t = static_cast<double>(i) / SR;
                ph += 2 * PI * (330 + 60 * std::exp(-t / 0.008)) / SR;
                double s = std::sin(ph) * std::exp(-t / 0.12);
                double slap = bp.run(rng.bipolar()) * std::exp(-t / 0.006);
                put(bus, start + i, (s * 0.8 + slap) * vel * 0.8, basePan + 0.25);
            }
            break;
        }
        case 'b': {  // cowbell: two detuned squares through a band-pass
            Biquad bp = Biquad::bandpass(800, 2.0, SR);
            size_t total = avail(400);
            for (size_t i = 0; i < total; ++i) {
                double t = static_cast<double>(i) / SR;
                double s = (std::sin(2 * PI * 587 * t) > 0 ? 1 : -1) + (std::sin(2 * PI * 845 * t) > 0 ? 1 : -1);
                double env = std::exp(-t / 0.09) * 0.7 + 0.3 * std::exp(-t / 0.01);
                put(bus, start + i, bp.run(s) * env * vel * 0.8, basePan - 0.2);
            }
            break;
        }
        // A letter without a drum makes no sound and draws no random numbers, so the pieces after
        // it are unchanged.
        default:
            break;
    }
}

// A tambourine hit: a cluster of small metal jingles, the first on the onset.
void tambourine(char piece, Bus& bus, size_t start, double vel, Rng& rng, double pan) {
    // Letters other than 's' and 'j' get the default of 7 jingles, so here, unlike in drumPiece,
    // an unlisted letter still sounds.
    int jingles = piece == 's' ? 14 : piece == 'j' ? 10 : 7;
    double spreadMs = piece == 's' ? 110 : piece == 'j' ? 22 : 16;
    double level = piece == 'j' ? 1.0 : piece == 's' ? 0.55 : 0.8;
    for (int j = 0; j < jingles; ++j) {
        // Only the first jingle is fixed to the onset, at full strength. The others fall at random
        // within the spread and are softer, between 0.35 and 0.85 of it.
        double at = j == 0 ? 0 : rng.uniform() * spreadMs;
        double amp = (j == 0 ? 1.0 : 0.35 + 0.5 * rng.uniform()) * vel * level;
        double f1 = 5200 + 4800 * rng.uniform();
        // The upper partials are not whole multiples of the first, which makes the ring metallic
        // instead of pitched.
        double f2 = f1 * (1.37 + 0.2 * rng.uniform());
        double f3 = f1 * (2.11 + 0.3 * rng.uniform());
        double decay = 0.025 + 0.045 * rng.uniform();
        Biquad hp = Biquad::highpass(6000, 0.7, SR);
        size_t s0 = start + toFrame(at);
        // Measured from the jingle's own start, as a late one may begin past the end of the bus.
        // The length is six time constants of its decay.
        size_t total = std::min(bus.frames() - std::min(bus.frames(), s0), toFrame(decay * 6000));
        Osc o1(f1), o2(f2), o3(f3);
        Decay env(decay), burst(0.006);
        double jinglePan = pan + 0.5 * (rng.uniform() - 0.5);
        for (size_t i = 0; i < total; ++i) {
            double b = burst.next();
            double noise = b > 1e-4 ? 0.5 * hp.run(rng.bipolar()) * b : 0;
            double s = 0.5 * o1.next() + 0.3 * o2.next() + 0.2 * o3.next() + noise;
            put(bus, s0 + i, s * env.next() * amp * 0.9, jinglePan);
        }
    }
    if (piece != 's') {  // the skin under the jingles
        double ph = 0;
        size_t total = std::min(bus.frames() - std::min(bus.frames(), start), toFrame(60));
        for (size_t i = 0; i < total; ++i) {
            double t = static_cast<double>(i) / SR;
            ph += 2 * PI * 420 / SR;
            put(bus, start + i, std::sin(ph) * std::exp(-t / 0.012) * vel * 0.25, pan);
        }
    }
}

}  // namespace

// The SplitMix64 generator: the state moves on by a fixed odd step and the mixing scrambles a copy
// of it, so even neighbouring seeds give unrelated streams. Changing a constant changes the noise
// of each rendered note.
uint64_t Rng::next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53. The result
// can be 0 but never reaches 1.
double Rng::uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

// Equal temperament from A4: note 69 is 440 Hz, and 12 semitones down, note 57, is 220 Hz.
double midiToHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Adds one event to the bus without applying the voice's levelDb, which finishVoiceBus does later.
// The event's voice must be set, as it is used without a null check.
void renderEvent(const Event& e, Bus& bus, uint64_t seed) {
    Rng rng(seed);
    size_t start = toFrame(e.timeMs);
    switch (e.voice->model) {
        case Model::Acoustic: renderGuitar(e, bus, rng, false, e.voice->pan, 1.0); break;
        case Model::Electric: renderGuitar(e, bus, rng, true, e.voice->pan, 1.0); break;
        case Model::Bass: renderBass(e, bus, rng); break;
        case Model::EPiano: renderEPiano(e, bus, e.voice->pan, 1.0); break;
        case Model::Kit:
            // The pieces of one event share a generator, so the noise of a letter depends on the
            // letters before it.
            for (char c : e.drums) drumPiece(c, bus, start, e.velocity, rng, e.voice->pan);
            break;
        case Model::Tambourine:
            for (char c : e.drums) tambourine(c, bus, start, e.velocity, rng, e.voice->pan);
            break;
    }
    // A doubled part: a second player on the other side, a few cents sharp,
    // striking the same times with strings of its own.
    if (e.voice->doubled) {
        // A separate stream leaves the first player's sound exactly as it is without doubling. The
        // tuning factor 1.0029 is about 5 cents up. Bass, kit and tambourine voices ignore the
        // doubled flag.
        Rng other(seed ^ 0xD1B54A32D192ED03ULL);
        const double tune = 1.0029;
        if (e.voice->model == Model::Acoustic || e.voice->model == Model::Electric)
            renderGuitar(e, bus, other, e.voice->model == Model::Electric, e.voice->doublePan, tune);
        else if (e.voice->model == Model::EPiano)
            renderEPiano(e, bus, e.voice->doublePan, tune);
    }
}

// Replaces the bus contents, so a second call would filter and scale the voice twice. The level is
// in decibels: -6 gives a gain of about 0.5.
void finishVoiceBus(const Voice& voice, Bus& bus) {
    double gain = std::pow(10.0, voice.levelDb / 20.0);
    if (voice.model == Model::Electric) {
        // Amp: drive, then a speaker-like low-pass; each side on its own.
        for (int ch = 0; ch < 2; ++ch) {
            // Filters remember past samples, so each side gets fresh ones; sharing them would leak
            // one side into the other.
            Biquad pre = Biquad::highpass(110, 0.7, SR);
            Biquad cab = Biquad::lowpass(3800 + 2000 * voice.bright, 0.9, SR);
            Biquad cab2 = Biquad::lowpass(6500, 0.7, SR);
            double drive = 2.0 + 3.0 * voice.bright;
            for (size_t i = 0; i < bus.frames(); ++i) {
                double x = pre.run(bus.samples[i * 2 + ch]);
                // Dividing by tanh(drive) keeps an input of 1 at 1 while quiet parts are lifted:
                // at bright 0.5 the drive is 3.5 and small signals grow about 3.5 times. The
                // voice's gain comes after this step, so levelDb alters the loudness but not the
                // amount of distortion.
                double y = std::tanh(drive * x) / std::tanh(drive);
                bus.samples[i * 2 + ch] = static_cast<float>(cab2.run(cab.run(y)) * 0.6 * gain);
            }
        }
        return;
    }
    if (voice.model == Model::Bass) {
        for (int ch = 0; ch < 2; ++ch) {
            Biquad lp = Biquad::lowpass(900 + 1500 * voice.bright, 0.7, SR);
            for (size_t i = 0; i < bus.frames(); ++i)
                bus.samples[i * 2 + ch] = static_cast<float>(lp.run(bus.samples[i * 2 + ch]) * gain);
        }
        return;
    }
    if (voice.model == Model::Acoustic) {
        // A little body: low cut and a soft presence lift.
        for (int ch = 0; ch < 2; ++ch) {
            Biquad hp = Biquad::highpass(85, 0.7, SR);
            for (size_t i = 0; i < bus.frames(); ++i)
                bus.samples[i * 2 + ch] = static_cast<float>(hp.run(bus.samples[i * 2 + ch]) * gain);
        }
        return;
    }
    // Electric piano, kit and tambourine voices take only the gain.
    for (auto& s : bus.samples) s = static_cast<float>(s * gain);
}

// Feeds four parallel comb filters into two all-pass filters in series on each side and adds the
// result, scaled by wet, to the dry mix. The bus is not lengthened, so it must already have room
// for the tail; echoes past its last frame are lost.
void addReverb(Bus& mix, double wet) {
    if (wet <= 0) return;
    static const int COMBS[] = {1116, 1188, 1277, 1356};
    static const int ALLPASS[] = {556, 441};
    const double feedback = 0.72, damp = 0.3;
    size_t n = mix.frames();
    // Each side's room hears mostly its own side, a moment late, through
    // delays of its own lengths: the reverb widens instead of centring.
    const size_t preDelay = toFrame(14);
    // The input is copied before anything is written back. Otherwise the right side would also
    // pick up the reverb just added to the left. A sound of level 1 on the left alone sends 0.225
    // to the left room and 0.075 to the right.
    std::vector<double> send(n * 2, 0.0);
    for (size_t i = 0; i < n; ++i) {
        double l = mix.samples[i * 2], r = mix.samples[i * 2 + 1];
        send[i * 2] = (0.75 * l + 0.25 * r) * 0.3;
        send[i * 2 + 1] = (0.25 * l + 0.75 * r) * 0.3;
    }
    for (int ch = 0; ch < 2; ++ch) {
        // Makes the right side's delays 23 samples longer, so the two rooms do not echo in step.
        int spread = ch == 0 ? 0 : 23;
        std::vector<std::vector<double>> comb(4), ap(2);
        std::vector<size_t> ci(4, 0), ai(2, 0);
        std::vector<double> store(4, 0.0);
        for (int k = 0; k < 4; ++k) comb[k].assign(COMBS[k] + spread, 0.0);
        for (int k = 0; k < 2; ++k) ap[k].assign(ALLPASS[k] + spread, 0.0);
        std::vector<double> out(n);
        for (size_t i = 0; i < n; ++i) {
            double in = i >= preDelay ? send[(i - preDelay) * 2 + ch] : 0.0;
            double acc = 0;
            for (int k = 0; k < 4; ++k) {
                double y = comb[k][ci[k]];
                // The smoothing inside the loop makes high tones fade faster than low ones. Low
                // tones keep 0.72 of their level per pass and need about 21 passes to fall by 60
                // dB. The feedback must stay below 1, or the echoes would never die out.
                store[k] = y * (1 - damp) + store[k] * damp;
                comb[k][ci[k]] = in + store[k] * feedback;
                ci[k] = (ci[k] + 1) % comb[k].size();
                acc += y;
            }
            for (int k = 0; k < 2; ++k) {
                double b = ap[k][ai[k]];
                // The old value is read before its slot is overwritten, which is what makes the
                // delay. For a steady input x the stored value settles at 2x, so the output is -x
                // + 2x = x: echoes are smeared in time without a change in that level.
                double y = -acc + b;
                ap[k][ai[k]] = acc + b * 0.5;
                ai[k] = (ai[k] + 1) % ap[k].size();
                acc = y;
            }
            out[i] = acc;
        }
        for (size_t i = 0; i < n; ++i) mix.samples[i * 2 + ch] += static_cast<float>(out[i] * wet);
    }
}

}  // namespace musicgen
