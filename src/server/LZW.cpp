#include "server/LZW.hpp"

#include <algorithm>
#include <memory>
#include <vector>

namespace zandrel {

namespace {

// Open-addressing table from (phrase code, next byte) to the code of the
// longer phrase. It starts small and doubles at half load, so it stays in
// cache for texts that define few phrases.
class PhraseTable {
public:
    PhraseTable() { resize(4096); }

    // The code of phrase `prefix` followed by `byte`, or -1; `slot` is where
    // it would go.
    int32_t find(uint32_t prefix, uint8_t byte, size_t& slot) const {
        uint32_t key = prefix << 8 | byte;
        slot = indexOf(key);
        while (slots_[slot].key != EMPTY) {
            if (slots_[slot].key == key) return static_cast<int32_t>(slots_[slot].code);
            slot = (slot + 1) & mask_;
        }
        return -1;
    }

    // Adds the phrase at the slot that find() gave for it.
    void insertAt(size_t slot, uint32_t prefix, uint8_t byte, uint16_t code) {
        slots_[slot] = Slot{prefix << 8 | byte, code};
        if (++count_ * 2 > slots_.size()) resize(slots_.size() * 2);
    }

private:
    static constexpr uint32_t EMPTY = 0xFFFFFFFFu;
    // Key and code side by side: one cache line per probe.
    struct Slot {
        uint32_t key;
        uint32_t code;
    };

    size_t indexOf(uint32_t key) const { return (key * 2654435761u) >> shift_; }

    void resize(size_t size) {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(size, Slot{EMPTY, 0});
        mask_ = size - 1;
        shift_ = 32;
        for (size_t s = size; s > 1; s /= 2) --shift_;
        for (const Slot& entry : old) {
            if (entry.key == EMPTY) continue;
            size_t slot = indexOf(entry.key);
            while (slots_[slot].key != EMPTY) slot = (slot + 1) & mask_;
            slots_[slot] = entry;
        }
    }

    std::vector<Slot> slots_;
    size_t count_ = 0;
    size_t mask_ = 0;
    int shift_ = 0;
};

}  // namespace

std::u16string LZW::compress(std::string_view plain) {
    std::u16string out;
    if (plain.empty()) return out;
    out.reserve(plain.size() / 2 + 16);
    PhraseTable table;
    uint32_t next = 256;
    uint32_t w = static_cast<uint8_t>(plain[0]);
    for (size_t i = 1; i < plain.size(); ++i) {
        auto c = static_cast<uint8_t>(plain[i]);
        size_t slot;
        int32_t found = table.find(w, c, slot);
        if (found >= 0) {
            w = static_cast<uint32_t>(found);
            continue;
        }
        out.push_back(static_cast<char16_t>(w));
        if (next < CODE_LIMIT) table.insertAt(slot, w, c, static_cast<uint16_t>(next++));
        w = c;
    }
    out.push_back(static_cast<char16_t>(w));
    return out;
}

std::string LZW::decompress(std::u16string_view compressed) {
    std::string out;
    if (compressed.empty()) return out;
    uint32_t first = compressed[0];
    if (first > 255) throw LZWError("compressed text starts with code " + std::to_string(first) + ", above 255");

    // Code c >= 256 is phrase prefix[c] followed by last[c]; head[c] is its
    // first byte and length[c] its length.
    size_t capacity = std::min<size_t>(compressed.size() + 256, CODE_LIMIT);
    std::vector<uint16_t> prefix(capacity);
    std::vector<uint8_t> last(capacity), head(capacity);
    std::vector<uint32_t> length(capacity);
    for (uint32_t c = 0; c < 256; ++c) {
        head[c] = static_cast<uint8_t>(c);
        last[c] = static_cast<uint8_t>(c);
        length[c] = 1;
    }
    out.reserve(compressed.size() * 3);

    auto emit = [&](uint32_t code) {
        size_t end = out.size() + length[code];
        out.resize(end);
        size_t at = end - 1;
        while (code >= 256) {
            out[at--] = static_cast<char>(last[code]);
            code = prefix[code];
        }
        out[at] = static_cast<char>(code);
    };

    emit(first);
    uint32_t previous = first;
    uint32_t next = 256;
    for (size_t i = 1; i < compressed.size(); ++i) {
        uint32_t code = compressed[i];
        uint8_t entryHead;
        if (code < next) {
            emit(code);
            entryHead = head[code];
        } else if (code == next) {
            // Not defined yet: the previous phrase followed by its own first byte.
            emit(previous);
            out.push_back(static_cast<char>(head[previous]));
            entryHead = head[previous];
        } else {
            throw LZWError("compressed text holds code " + std::to_string(code) + " at unit " + std::to_string(i) +
                           ", above the next code " + std::to_string(next));
        }
        if (next < CODE_LIMIT) {
            prefix[next] = static_cast<uint16_t>(previous);
            last[next] = entryHead;
            head[next] = head[previous];
            length[next] = length[previous] + 1;
            ++next;
        }
        previous = code;
    }
    return out;
}

std::string LZW::toBytes(std::u16string_view units) {
    std::string bytes(units.size() * 2, '\0');
    for (size_t i = 0; i < units.size(); ++i) {
        bytes[2 * i] = static_cast<char>(units[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(units[i] >> 8);
    }
    return bytes;
}

std::u16string LZW::fromBytes(std::string_view bytes) {
    if (bytes.size() % 2 != 0) {
        throw LZWError("stored compressed text has an odd number of bytes (" + std::to_string(bytes.size()) + ")");
    }
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                         static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    }
    return units;
}

}  // namespace zandrel
