// musicgen: renders one sound of the music notation into an Ogg Vorbis file
// and writes its note chart from the same notes.
//
//   musicgen --source FILE --sound NAME --out DIR [--info]
//
// Output: DIR/NAME.ogg and DIR/NAME.chart.json ([{"st":ms,"ch":lane}, ...]).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "Loudness.hpp"
#include "OggDecode.hpp"
#include "OggEncoder.hpp"
#include "Score.hpp"
#include "Synth.hpp"

using namespace musicgen;

namespace {

uint64_t fnv1a(const std::string& s) {
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

size_t msToFrames(double ms) { return static_cast<size_t>(std::llround(ms * SAMPLE_RATE / 1000.0)); }

// Peak limiter without latency: the gain for each sample is the smallest
// needed over the next few milliseconds, eased back up afterwards.
void limit(std::vector<float>& pcm, double ceiling) {
    size_t frames = pcm.size() / 2;
    const size_t look = msToFrames(3);
    // Held on the peaks between the samples too, which play back louder than the samples.
    std::vector<double> need = truePeakEnvelope(pcm.data(), frames);
    for (double& p : need) p = p > ceiling ? ceiling / p : 1.0;
    // Forward minimum over the look-ahead window (monotone deque).
    std::vector<double> fwd(frames, 1.0);
    std::vector<size_t> dq;
    size_t head = 0;
    for (size_t i = frames; i-- > 0;) {
        while (dq.size() > head && need[dq.back()] >= need[i]) dq.pop_back();
        dq.push_back(i);
        while (dq[head] > i + look) ++head;
        fwd[i] = need[dq[head]];
    }
    const double release = std::exp(-1.0 / (0.08 * SAMPLE_RATE));
    double g = 1.0;
    std::vector<double> gain(frames);
    for (size_t i = 0; i < frames; ++i) {
        g = std::min(fwd[i], 1.0 - (1.0 - g) * release);
        gain[i] = g;
    }
    // Smooth the attack: average over the look-ahead window behind each sample.
    double sum = 0;
    std::vector<double> smooth(frames);
    for (size_t i = 0; i < frames; ++i) {
        sum += gain[i];
        if (i >= look) sum -= gain[i - look];
        smooth[i] = sum / static_cast<double>(std::min(i + 1, look));
    }
    for (size_t i = 0; i < frames; ++i) {
        double gg = std::min(smooth[i], gain[i] >= 1.0 ? 1.0 : smooth[i]);
        pcm[i * 2] = static_cast<float>(pcm[i * 2] * gg);
        pcm[i * 2 + 1] = static_cast<float>(pcm[i * 2 + 1] * gg);
    }
    // Whatever the smoothing let through is cut hard (it is rare and tiny).
    for (auto& s : pcm) s = static_cast<float>(std::clamp<double>(s, -ceiling, ceiling));
}

int usage() {
    std::fprintf(stderr, "usage: musicgen --source FILE --sound NAME --out DIR [--info]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string source, name, outDir;
    bool info = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--source" && i + 1 < argc) {
            source = argv[++i];
        } else if (a == "--sound" && i + 1 < argc) {
            name = argv[++i];
        } else if (a == "--out" && i + 1 < argc) {
            outDir = argv[++i];
        } else if (a == "--info") {
            info = true;
        } else {
            return usage();
        }
    }
    if (source.empty() || name.empty() || outDir.empty()) return usage();
    try {
        Score score;
        score.parseFile(source);
        const Sound& sound = score.sound(name);
        Score::Flat flat = score.flatten(name);

        // Loops and looping music end exactly at their length, and what rings
        // past it sounds again over their start, so that a repeat continues the
        // last notes instead of cutting them; songs ring out over their tail.
        bool wraps = sound.kind == Kind::Loop || sound.seamless;
        size_t lengthFrames = msToFrames(flat.lengthMs);
        size_t renderFrames = lengthFrames + msToFrames(flat.tailMs) + (wraps ? msToFrames(2500) : 0);
        std::map<const Voice*, Bus> buses;
        uint64_t seed = fnv1a(name);
        for (size_t i = 0; i < flat.events.size(); ++i) {
            const Event& e = flat.events[i];
            Bus& bus = buses[e.voice];
            if (bus.samples.empty()) bus.resize(renderFrames);
            renderEvent(e, bus, seed ^ (0x9E3779B97F4A7C15ULL * (i + 1)));
        }
        Bus mix;
        mix.resize(renderFrames);
        // Mix in a fixed order (voice names), never by pointer value.
        std::vector<std::pair<std::string, Bus*>> ordered;
        for (auto& [voice, bus] : buses) ordered.emplace_back(voice->name, &bus);
        std::sort(ordered.begin(), ordered.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& [vname, bus] : ordered) {
            const Voice* voice = nullptr;
            for (auto& [v, b] : buses)
                if (&b == bus) voice = v;
            finishVoiceBus(*voice, *bus);
            for (size_t k = 0; k < mix.samples.size(); ++k) mix.samples[k] += bus->samples[k];
        }
        addReverb(mix, sound.reverb);

        std::vector<float> pcm;
        if (wraps) {
            pcm.assign(mix.samples.begin(), mix.samples.begin() + static_cast<long>(lengthFrames * 2));
            // A loop's wrapped ring fades over its first beat: a long cymbal
            // would otherwise bury the soft notes that open the next repeat.
            size_t fadeFrames = sound.kind == Kind::Loop ? msToFrames(sound.beatMs) : 0;
            for (size_t k = lengthFrames * 2; k < mix.samples.size(); ++k) {
                size_t at = (k - lengthFrames * 2) / 2;
                double g = fadeFrames == 0 ? 1.0 : at >= fadeFrames ? 0.0 : 1.0 - static_cast<double>(at) / fadeFrames;
                pcm[(k - lengthFrames * 2) % pcm.size()] += static_cast<float>(mix.samples[k] * g);
            }
        } else {
            pcm = std::move(mix.samples);
        }
        size_t frames = pcm.size() / 2;
        if (frames == 0) throw ParseError(name + ": the sound is empty");

        double target = sound.kind == Kind::Loop ? -20.0 : sound.kind == Kind::Song ? -15.0 : -18.0;
        double before = integratedLoudness(pcm.data(), frames, SAMPLE_RATE);
        if (before <= -69) throw ParseError(name + ": the sound is silent");
        double gain = std::pow(10.0, (target - before) / 20.0);
        for (auto& s : pcm) s = static_cast<float>(s * gain);
        const double ceiling = std::pow(10.0, -1.0 / 20.0);
        const std::vector<float> unlimited = pcm;
        limit(pcm, ceiling);

        // Fade the very end so that a cut loop or a finished song makes no click.
        const size_t fade = sound.kind == Kind::Loop ? msToFrames(6) : sound.seamless ? 0 : msToFrames(400);
        auto fadeEnd = [&](std::vector<float>& out) {
            for (size_t i = 0; i < fade && i < frames; ++i) {
                double g = static_cast<double>(i) / static_cast<double>(fade);
                size_t f = frames - 1 - i;
                out[f * 2] = static_cast<float>(out[f * 2] * g);
                out[f * 2 + 1] = static_cast<float>(out[f * 2 + 1] * g);
            }
        };
        fadeEnd(pcm);

        std::string oggPath = outDir + "/" + name + ".ogg";
        std::string chartPath = outDir + "/" + name + ".chart.json";
        // The codec rings a little past peaks the limiter held: what the file
        // plays back is measured, and the limiter set lower by the overshoot
        // until that too stays under the ceiling.
        double encodedPeak = 0;
        double limiterCeiling = ceiling;
        for (int attempt = 0;; ++attempt) {
            std::string err = encodeOggVorbis(pcm, oggPath + ".part", static_cast<uint32_t>(seed), 0.45f);
            if (!err.empty()) throw ParseError(err);
            std::vector<float> played;
            err = decodeOggVorbis(oggPath + ".part", played);
            if (!err.empty()) throw ParseError(err);
            encodedPeak = truePeak(played.data(), played.size() / 2);
            if (encodedPeak <= ceiling) break;
            if (attempt == 4) throw ParseError(name + ": the encoded sound stays above the peak ceiling");
            limiterCeiling *= ceiling / encodedPeak * 0.995;
            pcm = unlimited;
            limit(pcm, limiterCeiling);
            fadeEnd(pcm);
        }
        {
            std::ofstream out(chartPath + ".part", std::ios::binary);
            out << "[";
            for (size_t i = 0; i < flat.chart.size(); ++i)
                out << (i ? ",\n" : "\n") << "{\"st\":" << flat.chart[i].st << ",\"ch\":" << flat.chart[i].ch << "}";
            out << "\n]\n";
            if (!out) throw ParseError("cannot write " + chartPath);
        }
        if (std::rename((oggPath + ".part").c_str(), oggPath.c_str()) != 0 ||
            std::rename((chartPath + ".part").c_str(), chartPath.c_str()) != 0)
            throw ParseError("cannot move the outputs of " + name + " into place");
        if (info) {
            double after = integratedLoudness(pcm.data(), frames, SAMPLE_RATE);
            std::printf("%s length %.1f ms loudness %.2f LUFS peak %.3f encoded true peak %.2f dBFS chart %zu first %d last %d\n",
                        name.c_str(), frames * 1000.0 / SAMPLE_RATE, after, samplePeak(pcm.data(), frames),
                        20 * std::log10(encodedPeak), flat.chart.size(),
                        flat.chart.empty() ? -1 : flat.chart.front().st, flat.chart.empty() ? -1 : flat.chart.back().st);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "musicgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
