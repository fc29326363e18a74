// musicanalyse: figures for listening to the rendered music.
//
//   musicanalyse --sources DIR --music DIR [--sound NAME]
//
// For every sound of the .tune files under --sources it decodes
// --music/NAME.ogg and prints one line: songs get the loudness of each played
// section, loops the level of their last 300 ms against the whole; every
// sound gets its stereo width (side energy against mid energy, in dB).

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Loudness.hpp"
#include "Score.hpp"

using namespace musicgen;

namespace {

// Both the conversion from milliseconds to frames and the loudness filters are worked out for this
// rate.
constexpr int RATE = 44100;

// Returns left and right samples in turn. An empty result stands for a file that cannot be opened,
// is not stereo or holds no samples, and main counts it as missing.
std::vector<float> decode(const std::string& path) {
    OggVorbis_File vf;
    std::vector<float> out;
    if (ov_fopen(path.c_str(), &vf) != 0) return out;
    // The rest of the program indexes samples in pairs, so any other channel count is turned away
    // here. The -1 asks for the current logical stream.
    if (ov_info(&vf, -1)->channels != 2) {
        ov_clear(&vf);
        return out;
    }
    float** pcm = nullptr;
    int section = 0;
    long n;
    // The return value counts frames per channel; zero means the end and a negative value an
    // error, and both end the loop. The channel arrays belong to the library and are reused, so
    // the samples are copied at once.
    while ((n = ov_read_float(&vf, &pcm, 4096, &section)) > 0) {
        for (long i = 0; i < n; ++i) {
            out.push_back(pcm[0][i]);
            out.push_back(pcm[1][i]);
        }
    }
    ov_clear(&vf);
    return out;
}

// Takes a ratio of powers, hence the factor 10: 0.5 gives about -3 dB. Zero has no logarithm and
// becomes the floor of -99.
double db(double ratio) { return ratio > 0 ? 10 * std::log10(ratio) : -99; }

// Side energy over mid energy: -inf for mono, 0 dB for unrelated channels.
double widthDb(const std::vector<float>& pcm, size_t from, size_t to) {
    double mid = 0, side = 0;
    for (size_t i = from; i < to; ++i) {
        double l = pcm[i * 2], r = pcm[i * 2 + 1];
        // Sum and difference are not halved, because the common factor cancels out in the ratio.
        mid += (l + r) * (l + r);
        side += (l - r) * (l - r);
    }
    // Mono has no side energy, so it prints as -99; so does silence, where the division would have
    // no meaning.
    return mid > 0 ? db(side / mid) : -99;
}

// The range is in frames, so both the loop bounds and the divisor are doubled to cover the two
// channels.
double meanSquare(const std::vector<float>& pcm, size_t from, size_t to) {
    double e = 0;
    for (size_t i = from * 2; i < to * 2; ++i) e += static_cast<double>(pcm[i]) * pcm[i];
    return to > from ? e / static_cast<double>((to - from) * 2) : 0;
}

// Rounds to the nearest frame and clamps to the recording: 300 ms is frame 13230, a negative time
// is 0, and a time past the end is the frame count.
size_t frameAt(double ms, size_t frames) {
    return std::min(frames, static_cast<size_t>(std::max(0.0, ms) * RATE / 1000.0 + 0.5));
}

}  // namespace

int main(int argc, char** argv) {
    std::string sources, music, only;
    // Arguments are read in pairs of flag and value; an unknown flag is skipped together with its
    // value.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--sources") sources = argv[i + 1];
        else if (a == "--music") music = argv[i + 1];
        else if (a == "--sound") only = argv[i + 1];
    }
    if (sources.empty() || music.empty()) {
        std::fprintf(stderr, "usage: musicanalyse --sources DIR --music DIR [--sound NAME]\n");
        return 2;
    }
    std::vector<std::string> tunes;
    for (auto& entry : std::filesystem::recursive_directory_iterator(sources))
        if (entry.path().extension() == ".tune") tunes.push_back(entry.path().string());
    // Directory iteration has no fixed order, so sorting keeps the printed lines in the same order
    // from run to run.
    std::sort(tunes.begin(), tunes.end());
    int missing = 0;
    for (auto& tune : tunes) {
        // Each tune gets its own score, so names defined in one file cannot clash with another's.
        Score score;
        try {
            score.parseFile(tune);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        for (auto& name : score.soundNames()) {
            if (!only.empty() && name != only) continue;
            auto pcm = decode(music + "/" + name + ".ogg");
            size_t frames = pcm.size() / 2;
            if (frames == 0) {
                std::printf("%s: cannot decode\n", name.c_str());
                ++missing;
                continue;
            }
            const Sound& sound = score.sound(name);
            Score::Flat flat = score.flatten(name);
            double whole = integratedLoudness(pcm.data(), frames, RATE);
            std::printf("%-22s %6.2f LUFS  width %6.2f dB", name.c_str(), whole, widthDb(pcm, 0, frames));
            if (sound.kind == Kind::Loop) {
                // For a sound shorter than 300 ms the tail is the whole sound, so the subtraction
                // below cannot wrap round.
                size_t tail = frameAt(300, frames);
                double t = db(meanSquare(pcm, frames - tail, frames) / meanSquare(pcm, 0, frames));
                std::printf("  tail %6.2f dB\n", t);
                continue;
            }
            // One figure per kind of section (verse, chorus...) and the run of them in play order.
            std::map<std::string, std::pair<double, int>> byName;
            std::string run;
            for (auto& span : flat.sections) {
                size_t a = frameAt(span.startMs, frames), b = frameAt(span.endMs, frames);
                // A section that lies wholly beyond the decoded audio clamps to an empty span and
                // is left out.
                if (b <= a) continue;
                double l = integratedLoudness(pcm.data() + a * 2, b - a, RATE);
                char buf[64];
                std::snprintf(buf, sizeof buf, " %s %.1f", span.name.c_str(), l);
                run += buf;
                // Loudness is averaged as power, not as decibels: -10 and -20 give (0.1 + 0.01) /
                // 2 = 0.055, about -12.6.
                byName[span.name].first += std::pow(10, l / 10);
                byName[span.name].second += 1;
            }
            std::printf("\n   by kind:");
            for (auto& [n, v] : byName) std::printf(" %s %.2f", n.c_str(), 10 * std::log10(v.first / v.second));
            // Both names are checked first because operator[] would add an absent one with a count
            // of zero.
            if (byName.count("chorus") && byName.count("verse")) {
                auto mean = [&](const std::string& k) { return 10 * std::log10(byName[k].first / byName[k].second); };
                std::printf("  (chorus - verse %+.2f dB)", mean("chorus") - mean("verse"));
            }
            std::printf("\n   in order:%s\n", run.c_str());
        }
    }
    return missing ? 1 : 0;
}
