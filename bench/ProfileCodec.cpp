// Encoding and decoding a large profile text with the profile codec, and a
// whole save (codec plus committed store write).
#include <unistd.h>

#include <filesystem>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "runtime/store/KeyValueStore.hpp"
#include "server/LZW.hpp"

namespace {

// Builds one fixed profile record in memory, dumps it to JSON text and times that text going
// through the LZW codec, alone or together with the key-value store. The text is cached in two
// forms, escaped ASCII and raw UTF-8, so building it stays out of the codec timings. The save
// benchmark chains dump, compress and toBytes, the load benchmark takes the same steps backwards,
// and each works in a temporary directory of its own that it deletes at the end.
const char* const TITLES[] = {
    "Sunny Diner Groove",  "我哋嘅夏天 廣東歌", "Lagu Pantai Indah", "ចម្រៀងពេលព្រឹក", "우리들의 여름 노래",
    "Muzik Malam Minggu",  "เพลงรักริมทะเล",   "Bài hát mùa hè của chúng ta",
};

// About 100 songs of 40 placed loops with titles in every script, and 20 albums.
nlohmann::ordered_json largeProfile() {
    // ordered_json keeps keys in insertion order; plain json would sort them and give the codec a
    // different text.
    nlohmann::ordered_json record = {
        {"cash", 123456}, {"deposit", 98765}, {"interest", 321},
        {"instrumentLevels", {4, 5, 3, 7, 2, 6}},
        {"instrumentList", {0, 1, 2, 10, 11, 20, 21, 30, 31, 32, 40, 50, 51}},
        {"equippedInstruments", {2, 11, 21, 32, 40, 51}},
        {"soundList", nlohmann::ordered_json::array()},
    };
    for (int id = 0; id < 94; id += 2) record["soundList"].push_back(id);
    nlohmann::ordered_json songs = nlohmann::ordered_json::array();
    for (int s = 0; s < 100; ++s) {
        nlohmann::ordered_json loops = nlohmann::ordered_json::array();
        // 13 shares no factor with 94, so the 40 loops of a song get 40 different ids. Song 1,
        // loop 2 gives id (7 + 26) % 94 = 33 and start 9000 + 125 = 9125. The latest start, 39 *
        // 4500 + 7 * 125 = 176375, stays below the length of 180000.
        for (int l = 0; l < 40; ++l) loops.push_back({{"id", (s * 7 + l * 13) % 94}, {"st", l * 4500 + (s % 8) * 125}});
        // The modulus must match the eight entries of TITLES; the appended number keeps names
        // distinct although the titles repeat.
        songs.push_back({{"name", std::string(TITLES[s % 8]) + " " + std::to_string(s)},
                         {"id", s},
                         {"published", s % 3 == 0},
                         {"length", 180000},
                         {"array", loops}});
    }
    record["songList"] = songs;
    // One past the highest song id, 99, just as availableAlbumIndex is one past album 19.
    record["availableSongIndex"] = 100;
    nlohmann::ordered_json albums = nlohmann::ordered_json::array();
    for (int a = 0; a < 20; ++a) {
        nlohmann::ordered_json albumSongs = nlohmann::ordered_json::array();
        // Ids wrap at the 100 songs: album 12 starts at 96, so its fifth entry is 100 % 100 = 0,
        // and later albums reuse songs of earlier ones.
        for (int k = 0; k < 8; ++k) albumSongs.push_back({{"name", TITLES[(a + k) % 8]}, {"id", (a * 8 + k) % 100}});
        albums.push_back({{"name", std::string(TITLES[(a + 3) % 8]) + " Vol. " + std::to_string(a)},
                          {"id", a}, {"coverIndex", a % 6}, {"borderIndex", a % 4}, {"titleColor", 16777215},
                          {"shadowColor", 0}, {"day", 3 + a * 5}, {"cost", 1000 + a * 250}, {"sales", a * 777},
                          {"songs", albumSongs}});
    }
    record["albumList"] = albums;
    record["usedSongIDs"] = nlohmann::ordered_json::array();
    for (int i = 0; i < 100; ++i) record["usedSongIDs"].push_back(i);
    record["availableAlbumIndex"] = 20;
    record["achievementList"] = {0, 1, 2, 3, 5, 8, 13};
    record["unpublishedAchievements"] = {13};
    record["itemList"] = {{{"id", 3}, {"n", 4}}, {{"id", 9}, {"n", 12}}};
    record["equippedItems"] = {3, -1, 9};
    record["tutorial"] = {{"map", true}, {"hq", true}, {"bank", true}, {"mixer", true}};
    record["fame"] = 3.725;
    record["currentDay"] = 187;
    return record;
}

// ensure_ascii: titles as \u escapes, the form the profile keeps within the codec's range.
const std::string& asciiText() {
    // Filled on the first call and kept; -1 puts the whole dump on one line. A CJK character takes
    // six bytes here against three in utf8Text.
    static const std::string text = largeProfile().dump(-1, ' ', true);
    return text;
}
const std::string& utf8Text() {
    static const std::string text = largeProfile().dump();
    return text;
}

void compress(benchmark::State& state, const std::string& text) {
    // Codes are UTF-16 units, so textBytes divided by codes gives the input bytes that one code
    // covers on average.
    size_t units = 0;
    for (auto _ : state) {
        std::u16string codes = zandrel::LZW::compress(text);
        units = codes.size();
        benchmark::DoNotOptimize(codes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["textBytes"] = static_cast<double>(text.size());
    state.counters["codes"] = static_cast<double>(units);
}

void decompress(benchmark::State& state, const std::string& text) {
    // Compressed once, ahead of the loop, so that only decompression is timed.
    std::u16string codes = zandrel::LZW::compress(text);
    for (auto _ : state) {
        std::string back = zandrel::LZW::decompress(codes);
        benchmark::DoNotOptimize(back.data());
    }
    // Compares a further decompression after the loop: the check costs no measured time, yet a
    // lossy round trip still fails the run.
    if (zandrel::LZW::decompress(codes) != text) state.SkipWithError("round trip changed the text");
    // Counts the restored text, not the codes, so the rate compares directly with that of
    // compress.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_CompressAscii(benchmark::State& state) { compress(state, asciiText()); }
void BM_DecompressAscii(benchmark::State& state) { decompress(state, asciiText()); }
void BM_CompressUtf8(benchmark::State& state) { compress(state, utf8Text()); }
void BM_DecompressUtf8(benchmark::State& state) { decompress(state, utf8Text()); }

// Serialise, compress and write through, as every profile change does.
void BM_SaveProfile(benchmark::State& state) {
    std::string dir = std::filesystem::temp_directory_path().string() + "/zandrel-bench-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    {
        // The inner block destroys the store before remove_all deletes the directory it lives in.
        rt::KeyValueStore store(dir + "/stores.sqlite");
        nlohmann::ordered_json record = largeProfile();
        for (auto _ : state) {
            std::string text = record.dump(-1, ' ', true);
            if (!store.set("kim", "infoString", zandrel::LZW::toBytes(zandrel::LZW::compress(text)))) {
                state.SkipWithError(store.lastError().c_str());
                // SkipWithError only marks the run as failed; leaving the loop is up to this code.
                break;
            }
        }
    }
    std::filesystem::remove_all(dir);
}

// Read back, decompress and parse, as loading a profile does.
void BM_LoadProfile(benchmark::State& state) {
    std::string dir = std::filesystem::temp_directory_path().string() + "/zandrel-bench-load-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    {
        rt::KeyValueStore store(dir + "/stores.sqlite");
        // Written once before the loop, so the timed part only reads.
        store.set("kim", "infoString", zandrel::LZW::toBytes(zandrel::LZW::compress(asciiText())));
        for (auto _ : state) {
            auto stored = store.get("kim", "infoString");
            auto record = nlohmann::json::parse(zandrel::LZW::decompress(zandrel::LZW::fromBytes(*stored)));
            benchmark::DoNotOptimize(record.size());
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_CompressAscii)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecompressAscii)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompressUtf8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecompressUtf8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveProfile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadProfile)->Unit(benchmark::kMillisecond);
