#include "runtime/audio/AudioClip.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/audio/OggDecoder.hpp"

namespace rt {

AudioClip::LoadResult AudioClip::load(const std::string& path) {
    // The decoder would play what is left of a file cut short; refuse it instead.
    OggLength length = oggPlayingLength(path);
    if (length.ms < 0) return {nullptr, length.error};
    OggDecoder decoder;
    std::string error = decoder.open(path);
    if (!error.empty()) return {nullptr, error};
    std::vector<int16_t> samples;
    constexpr size_t PIECE = 4096;
    int64_t total = decoder.totalFrames();
    // Room for the last piece too, so that the samples are never moved.
    if (total > 0) samples.reserve((static_cast<size_t>(total) + PIECE) * CHANNELS);
    for (;;) {
        const size_t base = samples.size();
        samples.resize(base + PIECE * CHANNELS);
        long n = decoder.read(samples.data() + base, PIECE);
        if (n < 0) return {nullptr, "damaged sound data in " + path};
        samples.resize(base + static_cast<size_t>(n) * CHANNELS);
        if (n == 0) break;
    }
    return {std::make_shared<const AudioClip>(std::move(samples)), ""};
}

std::shared_ptr<const AudioClip> AudioClip::fromSamples(std::vector<int16_t> interleaved) {
    if (interleaved.size() % CHANNELS) interleaved.push_back(0);
    return std::make_shared<const AudioClip>(std::move(interleaved));
}

namespace {

uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
int64_t le64(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return static_cast<int64_t>(v);
}

// Size of the Ogg page starting at p (header and body), or 0 when it is not a page.
size_t pageSize(const unsigned char* p, size_t avail) {
    if (avail < 27 || std::memcmp(p, "OggS", 4) != 0 || p[4] != 0) return 0;
    size_t segments = p[26];
    if (avail < 27 + segments) return 0;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += p[27 + i];
    size_t total = 27 + segments + body;
    return total <= avail ? total : 0;
}

}  // namespace

OggLength oggPlayingLength(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {-1, "cannot open sound file " + path};
    auto fail = [&](const std::string& why) {
        std::fclose(f);
        return OggLength{-1, why + ": " + path};
    };
    unsigned char head[4096];
    size_t got = std::fread(head, 1, sizeof head, f);
    size_t first = pageSize(head, got);
    // The first page holds the identification header: 1 "vorbis" version channels rate.
    if (first == 0) return fail("not an Ogg file");
    size_t bodyAt = 27 + head[26];
    if (first < bodyAt + 16 || head[bodyAt] != 1 || std::memcmp(head + bodyAt + 1, "vorbis", 6) != 0)
        return fail("not an Ogg Vorbis file");
    uint32_t serial = le32(head + 14);
    uint32_t rate = le32(head + bodyAt + 12);
    if (rate == 0) return fail("no sample rate in");

    // The last page of the stream carries the total sample count. Pages are
    // at most about 64 KB, so the last one starts within the final 66 KB.
    if (std::fseek(f, 0, SEEK_END) != 0) return fail("cannot read");
    long size = std::ftell(f);
    if (size <= 0) return fail("cannot read");
    long from = std::max(0L, size - 66000L);
    std::vector<unsigned char> tail(static_cast<size_t>(size - from));
    if (std::fseek(f, from, SEEK_SET) != 0 || std::fread(tail.data(), 1, tail.size(), f) != tail.size())
        return fail("cannot read");
    std::fclose(f);
    int64_t granule = -1;
    bool endOfStream = false;
    for (size_t i = 0; i + 27 <= tail.size(); ++i) {
        if (tail[i] != 'O') continue;
        size_t n = pageSize(tail.data() + i, tail.size() - i);
        if (n == 0 || le32(tail.data() + i + 14) != serial) continue;
        int64_t g = le64(tail.data() + i + 6);
        if (g >= 0) granule = g;  // -1 marks a page on which no packet ends
        endOfStream = (tail[i + 5] & 0x04) != 0;
        i += n - 1;
    }
    // A file cut short has lost its last page, the one that tells the length.
    if (!endOfStream || granule < 0) return OggLength{-1, "cut short (no end of stream): " + path};
    if (granule == 0) return OggLength{-1, "no audio in " + path};
    return {static_cast<double>(granule) * 1000.0 / rate, ""};
}

}  // namespace rt
