// Rasterising a 100-frame SVG clip of 300 × 400 units at scale 2, the size
// of a band member drawn for a large screen.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/art/ArtLibrary.hpp"

namespace {

// A character in the house style: outlined body, shaded head, swinging arms,
// a shadow at its feet; each frame moves the arms and bobs the body.
std::string characterClip(int frames) {
    std::ostringstream s;
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"-150 -380 300 400\">\n"
         "<defs><radialGradient id=\"skin\" cx=\"0.4\" cy=\"0.35\"><stop offset=\"0\" stop-color=\"#FFE0B8\"/>"
         "<stop offset=\"1\" stop-color=\"#E8A878\"/></radialGradient>"
         "<linearGradient id=\"shirt\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop offset=\"0\" stop-color=\"#9B5DE5\"/>"
         "<stop offset=\"1\" stop-color=\"#6A3DB0\"/></linearGradient></defs>\n";
    for (int f = 1; f <= frames; ++f) {
        double t = 2 * 3.14159265358979 * (f - 1) / frames;
        double bob = 6 * std::sin(2 * t), swing = 25 * std::sin(t);
        s << "<g id=\"f" << f << "\" stroke=\"#2B2140\" stroke-width=\"3\" stroke-linejoin=\"round\">\n"
          << "<ellipse cx=\"0\" cy=\"10\" rx=\"" << 90 - bob << "\" ry=\"9\" fill=\"#2B2140\" opacity=\"0.25\" stroke=\"none\"/>\n"
          << "<g transform=\"translate(0 " << bob << ")\">\n"
          << "<rect x=\"-45\" y=\"-90\" width=\"36\" height=\"95\" rx=\"14\" fill=\"#4D96FF\"/>"
          << "<rect x=\"9\" y=\"-90\" width=\"36\" height=\"95\" rx=\"14\" fill=\"#4D96FF\"/>\n"
          << "<path d=\"M-70 -200 Q0 -240 70 -200 L60 -80 Q0 -60 -60 -80 Z\" fill=\"url(#shirt)\"/>\n"
          << "<g transform=\"translate(-62 -190) rotate(" << 20 + swing << ")\"><rect x=\"-14\" y=\"0\" width=\"28\" height=\"110\" rx=\"14\" fill=\"url(#skin)\"/></g>\n"
          << "<g transform=\"translate(62 -190) rotate(" << -20 - swing << ")\"><rect x=\"-14\" y=\"0\" width=\"28\" height=\"110\" rx=\"14\" fill=\"url(#skin)\"/></g>\n"
          << "<circle cx=\"0\" cy=\"-280\" r=\"70\" fill=\"url(#skin)\"/>\n"
          << "<path d=\"M-72 -290 Q-60 -370 0 -360 Q60 -370 72 -290 Q40 -330 0 -325 Q-40 -330 -72 -290 Z\" fill=\"#FF6B6B\"/>\n"
          << "<circle cx=\"-25\" cy=\"-285\" r=\"9\" fill=\"#2B2140\" stroke=\"none\"/><circle cx=\"25\" cy=\"-285\" r=\"9\" fill=\"#2B2140\" stroke=\"none\"/>\n"
          << "<path d=\"M-25 -250 Q0 " << -230 + bob << " 25 -250\" fill=\"none\"/>\n"
          << "<circle cx=\"-45\" cy=\"-258\" r=\"10\" fill=\"#FF6B6B\" opacity=\"0.4\" stroke=\"none\"/><circle cx=\"45\" cy=\"-258\" r=\"10\" fill=\"#FF6B6B\" opacity=\"0.4\" stroke=\"none\"/>\n"
          << "</g></g>\n";
    }
    s << "</svg>\n";
    return s.str();
}

std::string writeClip(const char* file, int frames) {
    auto p = std::filesystem::temp_directory_path() / file;
    std::ofstream(p) << characterClip(frames);
    return p.string();
}

const std::string& clipFile() {
    static const std::string path = writeClip("zandrel-bench-character.svg", 100);
    return path;
}

// Parsing, bounds and drawing from a cold start, as the first build of a screen does.
void BM_LoadAndRasterise100FramesAtScale2(benchmark::State& state) {
    for (auto _ : state) {
        rt::ArtLibrary::clearCache();
        auto clip = rt::ArtLibrary::loadFile(clipFile());
        auto items = zandrel::BitmapSequenceConverter::convertMovieClipToBitmapSequence(*clip, 2, 2);
        benchmark::DoNotOptimize(items.data());
        if (items.size() != 100) state.SkipWithError("expected 100 pictures");
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_LoadAndRasterise100FramesAtScale2)->Unit(benchmark::kMillisecond);

// The same clip again: the document is parsed and its bounds are known.
void BM_Rasterise100FramesAtScale2(benchmark::State& state) {
    auto warm = rt::ArtLibrary::loadFile(clipFile());
    zandrel::BitmapSequenceConverter::convertMovieClipToBitmapSequence(*warm, 2, 2);
    for (auto _ : state) {
        auto clip = rt::ArtLibrary::loadFile(clipFile());
        auto items = zandrel::BitmapSequenceConverter::convertMovieClipToBitmapSequence(*clip, 2, 2);
        benchmark::DoNotOptimize(items.data());
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_Rasterise100FramesAtScale2)->Unit(benchmark::kMillisecond);

void BM_Parse100FrameSvg(benchmark::State& state) {
    for (auto _ : state) {
        rt::ArtLibrary::clearCache();
        benchmark::DoNotOptimize(rt::ArtLibrary::loadFile(clipFile()));
    }
}
BENCHMARK(BM_Parse100FrameSvg)->Unit(benchmark::kMillisecond);

// A venue's band at 1920 × 1080: six members of 30 frames each, drawn at
// bgScaleFactor (2) times a member scale of 0.3, from a cold start.
void BM_SixMembers30FramesAtScale0_6(benchmark::State& state) {
    static const std::string member = writeClip("zandrel-bench-member.svg", 30);
    for (auto _ : state) {
        rt::ArtLibrary::clearCache();
        size_t pictures = 0;
        for (int m = 0; m < 6; ++m) {
            auto clip = rt::ArtLibrary::loadFile(member);
            pictures += zandrel::BitmapSequenceConverter::convertMovieClipToBitmapSequence(*clip, 0.6, 0.6).size();
        }
        if (pictures != 180) state.SkipWithError("expected 180 pictures");
    }
    state.SetItemsProcessed(state.iterations() * 180);
}
BENCHMARK(BM_SixMembers30FramesAtScale0_6)->Unit(benchmark::kMillisecond);

// The game's own band at 1920 × 1080: the six member clips holding the
// instrument model of the level given (1, the models a new player has, or 10,
// the grandest), every frame at bgScaleFactor (2) times the venue member
// scale of 0.5, from a cold start.
void BM_GameBandAtVenueScale(benchmark::State& state) {
    static const char* const MEMBERS[] = {"GameKesh", "GameQuessa", "GameOrrik", "GameTev", "GameIldra", "GameYenna"};
    const int model = static_cast<int>(state.range(0));
    for (auto _ : state) {
        rt::ArtLibrary::clearCache();
        size_t pictures = 0, expected = 0;
        for (const char* name : MEMBERS) {
            auto clip = rt::ArtLibrary::load(name);
            clip->namedClip("instrument")->gotoAndStop(model);
            expected += static_cast<size_t>(clip->totalFrames());
            pictures += zandrel::BitmapSequenceConverter::convertMovieClipToBitmapSequence(*clip, 1.0, 1.0).size();
        }
        if (pictures != expected) state.SkipWithError("a frame gave no picture");
        state.counters["pictures"] = static_cast<double>(pictures);
    }
}
BENCHMARK(BM_GameBandAtVenueScale)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
