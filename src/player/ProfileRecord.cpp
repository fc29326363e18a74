/*
 * Turns a player's record into text and back, refusing text that would not make a usable record.
 * Writing builds one JSON object, which is then packed with LZW for the local form or Base64 for
 * the server form. Reading undoes the packing, parses the JSON, then checks the fields and puts
 * them into a fresh record. The first problem found throws a ProfileError, so a caller gets a
 * complete record or none. The checking helpers are handed a name for the value, which grows along
 * the path and ends up in the error text.
 */
#include "player/ProfileRecord.hpp"

#include <charconv>
#include <cmath>
#include <utility>

#include "runtime/crypto/Base64.hpp"
#include "server/LZW.hpp"

namespace zandrel {

namespace {

using Json = ProfileRecord::Json;

// Nested values deeper than this in a stored song or album are refused, so
// neither the checks nor the writer can run out of stack on a hostile record.
constexpr int MAX_DEPTH = 8;

[[noreturn]] void fail(std::string_view what, std::string_view problem) {
    throw ProfileError(std::string(what) + ": " + std::string(problem));
}

// Decodes multi-byte sequences while testing them. For E2 82 AC the lead E2 calls for two more
// bytes and starts code at 2; 82 makes it 0x82 and AC makes it 0x20AC, which passes the range
// tests. Empty text counts as valid.
bool isUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        size_t extra;
        uint32_t code;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1, code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, code = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused here, before the loop below would
        // read past it.
        if (i + extra >= text.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

// Texts written before every character was escaped may hold single bytes
// above 127 (one byte per character); those are read as the characters of
// those codes.
std::string asUtf8(std::string_view text) {
    // Valid UTF-8 is kept as it is; otherwise the whole text is taken as one byte per character,
    // so the two readings are not mixed. A byte E9 becomes C3 A9: 0xC0 | 3, then 0x80 | 0x29.
    if (isUtf8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() * 2);
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The value under a key, or null when it is absent or null.
const Json* field(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

const Json& required(const Json& object, const char* key) {
    const Json* value = field(object, key);
    if (!value) fail(key, "missing");
    return *value;
}

// Whole numbers may arrive written as 12 or as 12.0.
int64_t whole(const Json& value, std::string_view what, int64_t lo, int64_t hi) {
    int64_t n = 0;
    // The unsigned test comes first because the JSON library counts unsigned numbers as integers
    // too. The comparison precedes the cast, since a value past the int64 range would turn
    // negative; it needs hi to be 0 or more.
    if (value.is_number_unsigned()) {
        uint64_t u = value.get<uint64_t>();
        if (u > static_cast<uint64_t>(hi)) fail(what, "out of range");
        n = static_cast<int64_t>(u);
    } else if (value.is_number_integer()) {
        n = value.get<int64_t>();
    } else if (value.is_number_float()) {
        double d = value.get<double>();
        // 12.0 passes and 12.5 fails. The 9e18 bounds keep the cast below inside int64; casting a
        // double outside that range is undefined behaviour.
        if (!std::isfinite(d) || d != std::trunc(d) || d < -9e18 || d > 9e18) fail(what, "not a whole number");
        n = static_cast<int64_t>(d);
    } else {
        fail(what, "not a whole number");
    }
    if (n < lo || n > hi) fail(what, std::to_string(n) + " is outside " + std::to_string(lo) + " to " + std::to_string(hi));
    return n;
}

// The default bounds are those of a 32-bit int, so the cast loses nothing; a caller's own bounds
// must stay within them.
int wholeInt(const Json& value, std::string_view what, int64_t lo = INT32_MIN, int64_t hi = INT32_MAX) {
    return static_cast<int>(whole(value, what, lo, hi));
}

const Json& array(const Json& value, std::string_view what) {
    if (!value.is_array()) fail(what, "not a list");
    return value;
}

std::string at(std::string_view what, size_t index) { return std::string(what) + "[" + std::to_string(index) + "]"; }

template <size_t N>
std::array<int, N> fixedInts(const Json& value, const char* what, int64_t lo, int64_t hi) {
    array(value, what);
    if (value.size() != N) fail(what, std::to_string(N) + " entries expected, " + std::to_string(value.size()) + " found");
    std::array<int, N> out{};
    for (size_t i = 0; i < N; ++i) out[i] = wholeInt(value[i], at(what, i), lo, hi);
    return out;
}

// Keeps the list's order and its duplicates; one unknown id refuses the whole list.
template <typename Check>
std::vector<int> ids(const Json& value, const char* what, Check isKnown) {
    array(value, what);
    std::vector<int> out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        int id = wholeInt(value[i], at(what, i));
        if (!isKnown(id)) fail(at(what, i), "no such id: " + std::to_string(id));
        out.push_back(id);
    }
    return out;
}

// Strings must be UTF-8 (the JSON writer needs it) and nesting stays shallow.
void checkPlain(const Json& value, std::string_view what) {
    // Walks the value with a list of its own instead of recursion, so deep nesting costs heap and
    // not stack. The outermost value has depth 0, so eight containers may sit inside one another,
    // counting the outermost, and a ninth is refused.
    std::vector<std::pair<const Json*, int>> pending{{&value, 0}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        if (node->is_string()) {
            if (!isUtf8(node->get_ref<const std::string&>())) fail(what, "text is not UTF-8");
        } else if (node->is_structured()) {
            if (depth >= MAX_DEPTH) fail(what, "nested too deeply");
            for (auto it = node->begin(); it != node->end(); ++it) {
                // Arrays have no keys, and asking their iterator for one throws, so is_object()
                // must be tested first.
                if (node->is_object() && !isUtf8(it.key())) fail(what, "key is not UTF-8");
                pending.emplace_back(&*it, depth + 1);
            }
        }
    }
}

const std::string& text(const Json& object, const char* key, std::string_view what) {
    const Json& value = required(object, key);
    if (!value.is_string()) fail(std::string(what) + "." + key, "not a text");
    return value.get_ref<const std::string&>();
}

void optionalWhole(const Json& object, const char* key, std::string_view what, int64_t lo, int64_t hi) {
    if (const Json* value = field(object, key)) whole(*value, std::string(what) + "." + key, lo, hi);
}

void appendInt(std::string& out, int64_t n) {
    char buffer[24];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, n).ptr;
    out.append(buffer, end);
}

template <typename List>
void appendInts(std::string& out, const List& list) {
    out += '[';
    bool first = true;
    for (int n : list) {
        if (!first) out += ',';
        first = false;
        appendInt(out, n);
    }
    out += ']';
}

// Escapes characters beyond ASCII, so the text toText() builds is plain ASCII and asUtf8() takes
// it unchanged when it is read back.
void appendJson(std::string& out, const Json& value) {
    // The records were checked on the way in; replacing is the last guard
    // that a save can never throw.
    out += value.dump(-1, ' ', true, Json::error_handler_t::replace);
}

}  // namespace

// The order of the keys does not matter for reading, because fromText() finds them by name. A key
// added here needs a matching read there; if that read uses required(), records stored without the
// key can no longer be loaded.
std::string ProfileRecord::toText() const {
    std::string out;
    out.reserve(4096 + songList.size() * 1024);
    auto key = [&](const char* name) {
        out += out.empty() ? "{\"" : ",\"";
        out += name;
        out += "\":";
    };
    key("cash");
    // fromText() refuses an amount above MONEY_MAX, so capping it here keeps an overgrown balance
    // from making the saved text unreadable.
    appendInt(out, std::min(cash, MONEY_MAX));
    key("deposit");
    appendInt(out, std::min(deposit, MONEY_MAX));
    key("interest");
    appendInt(out, std::min(interest, MONEY_MAX));
    key("instrumentLevels");
    appendInts(out, instrumentLevels);
    key("instrumentList");
    appendInts(out, instrumentList);
    key("equippedInstruments");
    appendInts(out, equippedInstruments);
    key("soundList");
    appendInts(out, soundList);
    key("songList");
    appendJson(out, songList);
    key("availableSongIndex");
    appendInt(out, availableSongIndex);
    key("albumList");
    appendJson(out, albumList);
    key("usedSongIDs");
    appendInts(out, usedSongIDs);
    key("availableAlbumIndex");
    appendInt(out, availableAlbumIndex);
    key("achievementList");
    appendInts(out, achievementList);
    key("unpublishedAchievements");
    appendInts(out, unpublishedAchievements);
    key("itemList");
    out += '[';
    for (size_t i = 0; i < itemList.size(); ++i) {
        out += i ? ",{\"id\":" : "{\"id\":";
        appendInt(out, itemList[i].id);
        out += ",\"n\":";
        appendInt(out, itemList[i].n);
        out += '}';
    }
    out += ']';
    key("equippedItems");
    appendInts(out, equippedItems);
    key("tutorial");
    appendJson(out, tutorial);
    // The shortest text that reads back as the same double.
    key("fame");
    appendJson(out, Json(fame));
    key("currentDay");
    appendInt(out, currentDay);
    out += '}';
    return out;
}

std::string ProfileRecord::toLocalForm() const { return LZW::toBytes(LZW::compress(toText())); }

std::string ProfileRecord::toServerForm() const { return rt::Base64::encode(toText()); }

// Builds a separate record and returns it once the last check has passed, so a throw leaves
// nothing half filled. Keys read through field(), such as itemList, keep the record's defaults
// when absent or null. The catalogue's functions must be set, because calling an empty one throws
// something other than ProfileError.
ProfileRecord ProfileRecord::fromText(std::string_view text, const ProfileCatalogue& catalogue) {
    Json j;
    try {
        j = Json::parse(asUtf8(text));
    } catch (const Json::exception& e) {
        throw ProfileError(std::string("not JSON: ") + e.what());
    }
    if (!j.is_object()) throw ProfileError("not a JSON object");

    ProfileRecord r;
    r.cash = whole(required(j, "cash"), "cash", 0, MONEY_MAX);
    r.deposit = whole(required(j, "deposit"), "deposit", 0, MONEY_MAX);
    r.interest = whole(required(j, "interest"), "interest", 0, MONEY_MAX);
    r.instrumentLevels = fixedInts<TYPES>(required(j, "instrumentLevels"), "instrumentLevels", LEVEL_MIN, LEVEL_MAX);
    r.instrumentList = ids(required(j, "instrumentList"), "instrumentList",
                           [&](int id) { return catalogue.instrumentType(id) >= 0; });
    r.equippedInstruments = fixedInts<TYPES>(required(j, "equippedInstruments"), "equippedInstruments", 0, INT32_MAX);
    for (int type = 0; type < TYPES; ++type) {
        // A model must sit at the index of its own type: one of type 2 at index 3 is refused. An
        // unknown id gives -1, which matches no index.
        if (catalogue.instrumentType(r.equippedInstruments[type]) != type) {
            fail(at("equippedInstruments", type), "no model of that type: " + std::to_string(r.equippedInstruments[type]));
        }
    }
    r.soundList = ids(required(j, "soundList"), "soundList", catalogue.isSound);

    const Json& songs = array(required(j, "songList"), "songList");
    for (const Json& song : songs) checkSong(song, catalogue);
    // Moving the list out of j avoids a copy. It must follow the checks, because songs refers to
    // the same value and is emptied by the move.
    r.songList = std::move(j["songList"]);
    r.availableSongIndex = wholeInt(required(j, "availableSongIndex"), "availableSongIndex", 0);

    const Json& albums = array(required(j, "albumList"), "albumList");
    for (const Json& album : albums) checkAlbum(album);
    r.albumList = std::move(j["albumList"]);
    if (const Json* used = field(j, "usedSongIDs")) r.usedSongIDs = ids(*used, "usedSongIDs", [](int) { return true; });
    r.availableAlbumIndex = wholeInt(required(j, "availableAlbumIndex"), "availableAlbumIndex", 0);

    r.achievementList = ids(required(j, "achievementList"), "achievementList", catalogue.isAchievement);
    if (const Json* unpublished = field(j, "unpublishedAchievements")) {
        r.unpublishedAchievements = ids(*unpublished, "unpublishedAchievements", catalogue.isAchievement);
    }

    // The stacks are read before equippedItems because the ownership test there searches
    // r.itemList.
    if (const Json* items = field(j, "itemList")) {
        array(*items, "itemList");
        for (size_t i = 0; i < items->size(); ++i) {
            const Json& entry = (*items)[i];
            std::string what = at("itemList", i);
            if (!entry.is_object()) fail(what, "not a record");
            ItemStack stack;
            stack.id = wholeInt(required(entry, "id"), what + ".id");
            if (catalogue.itemCategory(stack.id) < 0) fail(what, "no such item: " + std::to_string(stack.id));
            stack.n = wholeInt(required(entry, "n"), what + ".n", 1);
            r.itemList.push_back(stack);
        }
    }
    if (const Json* equipped = field(j, "equippedItems")) {
        r.equippedItems = fixedInts<ITEM_SLOTS>(*equipped, "equippedItems", -1, INT32_MAX);
        for (int slot = 0; slot < ITEM_SLOTS; ++slot) {
            int id = r.equippedItems[slot];
            // -1 marks an empty slot and skips the category and ownership tests; fixedInts() has
            // already refused anything lower.
            if (id < 0) continue;
            if (catalogue.itemCategory(id) != slot) fail(at("equippedItems", slot), "no item of that category: " + std::to_string(id));
            bool owned = false;
            for (const ItemStack& stack : r.itemList) owned = owned || stack.id == id;
            if (!owned) fail(at("equippedItems", slot), "item not owned: " + std::to_string(id));
        }
    }

    const Json& tutorial = required(j, "tutorial");
    if (!tutorial.is_object()) fail("tutorial", "not a record");
    for (auto it = tutorial.begin(); it != tutorial.end(); ++it) {
        if (!it->is_boolean()) fail("tutorial." + it.key(), "not true or false");
    }
    r.tutorial = std::move(j["tutorial"]);

    const Json& fame = required(j, "fame");
    if (!fame.is_number()) fail("fame", "not a number");
    r.fame = fame.get<double>();
    // Written as a negated range so that NaN, for which both comparisons are false, would fail as
    // well.
    if (!(r.fame >= 0 && r.fame <= FAME_MAX)) fail("fame", "outside 0 to 5");
    r.currentDay = wholeInt(required(j, "currentDay"), "currentDay", 1);
    return r;
}

ProfileRecord ProfileRecord::fromLocalForm(std::string_view bytes, const ProfileCatalogue& catalogue) {
    std::string text;
    // An LZWError becomes a ProfileError, so callers have one type to catch for unreadable input;
    // fromText() stays outside the try because it reports in that type itself.
    try {
        text = LZW::decompress(LZW::fromBytes(bytes));
    } catch (const LZWError& e) {
        throw ProfileError(std::string("not in the local form: ") + e.what());
    }
    return fromText(text, catalogue);
}

ProfileRecord ProfileRecord::fromServerForm(std::string_view text, const ProfileCatalogue& catalogue) {
    std::string lines;
    lines.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash followed by the letter n is read as a line break. Both characters are
        // consumed, because n is itself a Base64 character and would otherwise join the data. A
        // backslash at the very end is copied as it is.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            lines += '\n';
            ++i;
        } else {
            lines += text[i];
        }
    }
    std::string bytes;
    try {
        bytes = rt::Base64::decode(lines);
    } catch (const rt::Base64Error& e) {
        throw ProfileError(std::string("not Base64: ") + e.what());
    }
    return fromText(bytes, catalogue);
}

namespace {

// The head every song and album record shares: a plain record with a name
// and a whole id. Returns how the record is named in errors.
std::string checkNamedRecord(const Json& record, const char* kind) {
    if (!record.is_object()) fail(kind, "not a record");
    std::string what = kind;
    // Puts the id into the name before the other checks run, so that a later error can point at
    // "song 12.array[3].st".
    if (const Json* id = field(record, "id")) what += " " + id->dump();
    checkPlain(record, what);
    text(record, "name", what);
    wholeInt(required(record, "id"), what + ".id");
    return what;
}

}  // namespace

// Checks one song without changing it. Keys not named here pass as long as checkPlain() accepts
// them. An empty array passes too; otherwise each loop must name a sound the catalogue knows and
// carry a whole st of 0 or more.
void ProfileRecord::checkSong(const Json& song, const ProfileCatalogue& catalogue) {
    const std::string what = checkNamedRecord(song, "song");
    if (const Json* published = field(song, "published"); published && !published->is_boolean()) {
        fail(what + ".published", "not true or false");
    }
    optionalWhole(song, "length", what, 0, INT32_MAX);
    const Json& loops = array(required(song, "array"), what + ".array");
    for (size_t i = 0; i < loops.size(); ++i) {
        const Json& loop = loops[i];
        std::string where = at(what + ".array", i);
        if (!loop.is_object()) fail(where, "not a record");
        int sound = wholeInt(required(loop, "id"), where + ".id");
        if (!catalogue.isSound(sound)) fail(where, "no such sound: " + std::to_string(sound));
        whole(required(loop, "st"), where + ".st", 0, INT32_MAX);
    }
}

// Takes no catalogue: the ids under songs need only be whole 32-bit numbers, and nothing here
// compares them with the record's songList. Cost and sales share the ceiling that fromText() sets
// for cash.
void ProfileRecord::checkAlbum(const Json& album) {
    const std::string what = checkNamedRecord(album, "album");
    wholeInt(required(album, "day"), what + ".day");
    whole(required(album, "cost"), what + ".cost", 0, MONEY_MAX);
    whole(required(album, "sales"), what + ".sales", 0, MONEY_MAX);
    optionalWhole(album, "coverIndex", what, 0, INT32_MAX);
    optionalWhole(album, "borderIndex", what, 0, 15);
    optionalWhole(album, "titleColor", what, 0, 0xFFFFFF);
    optionalWhole(album, "shadowColor", what, 0, 0xFFFFFF);
    const Json& songs = array(required(album, "songs"), what + ".songs");
    for (size_t i = 0; i < songs.size(); ++i) {
        std::string where = at(what + ".songs", i);
        if (!songs[i].is_object()) fail(where, "not a record");
        wholeInt(required(songs[i], "id"), where + ".id");
        if (const Json* name = field(songs[i], "name"); name && !name->is_string()) fail(where + ".name", "not a text");
    }
}

}  // namespace zandrel
