/*
 * Decodes the loose records that screens pass along into typed structs, and encodes structs back
 * into records. Small readers check one field at a time and end in refuse, which throws, so a
 * decoder returns a filled struct or none at all. The mode keys are kept apart from the song
 * record in both directions, so that flags of an earlier trip cannot mix with those of the next
 * one.
 */
#include "screens/ScreenRequests.hpp"

#include <cmath>
#include <limits>

namespace zandrel {

namespace {

// Since it never returns, a reader can use the value straight after its check without an else
// branch.
[[noreturn]] void refuse(const char* request, const std::string& what) {
    throw ScreenRequestError(std::string(request) + " request: " + what);
}

const ScreenData& field(const ScreenData& data, const char* request, const char* key) {
    auto it = data.find(key);
    // A key that holds null counts as missing. The reference returned points into the caller's
    // record and lives no longer than that.
    if (it == data.end() || it->is_null()) refuse(request, std::string("missing field '") + key + "'");
    return *it;
}

std::string text(const ScreenData& data, const char* request, const char* key) {
    const ScreenData& v = field(data, request, key);
    if (!v.is_string()) refuse(request, std::string("field '") + key + "' is not a text");
    return v.get<std::string>();
}

double number(const ScreenData& data, const char* request, const char* key) {
    const ScreenData& v = field(data, request, key);
    if (!v.is_number()) refuse(request, std::string("field '") + key + "' is not a number");
    double d = v.get<double>();
    // JSON text cannot carry NaN or infinity, but a record built in memory can.
    if (!std::isfinite(d)) refuse(request, std::string("field '") + key + "' is not finite");
    return d;
}

int64_t whole(const ScreenData& data, const char* request, const char* key, int64_t low, int64_t high) {
    const ScreenData& v = field(data, request, key);
    // An unsigned value is compared as uint64_t, because 2^63 read as int64_t would turn negative
    // and pass the upper limit. A number stored as floating point, such as 3.0, is refused.
    bool fits = v.is_number_integer() && (v.is_number_unsigned() ? v.get<uint64_t>() <= static_cast<uint64_t>(high)
                                                                  : v.get<int64_t>() >= low && v.get<int64_t>() <= high);
    if (!fits) refuse(request, std::string("field '") + key + "' is not a whole number in range");
    return v.get<int64_t>();
}

bool boolean(const ScreenData& data, const char* request, const char* key) {
    const ScreenData& v = field(data, request, key);
    if (!v.is_boolean()) refuse(request, std::string("field '") + key + "' is not a Boolean");
    return v.get<bool>();
}

// A flag of the mode part: missing or null counts as false.
bool optionalFlag(const ScreenData& data, const char* request, const char* key) {
    auto it = data.find(key);
    if (it == data.end() || it->is_null()) return false;
    // Only absence is forgiven: a 1 or the text "true" is still refused.
    if (!it->is_boolean()) refuse(request, std::string("field '") + key + "' is not a Boolean");
    return it->get<bool>();
}

void requireArray(const ScreenData& data, const char* request, const char* key) {
    if (!field(data, request, key).is_array()) refuse(request, std::string("field '") + key + "' is not a list");
}

constexpr const char* PERFORMANCE = "performance";
// The mode part of a performance request; the rest is the song record.
constexpr const char* MODE_KEYS[] = {"isGame", "isNetwork", "fromSelection", "rating", "isVenue", "modified"};
constexpr const char* CUTSCENE = "cutscene";
constexpr const char* MIXER = "mixer";

}  // namespace

PerformanceRequest ScreenRequests::performance(const ScreenData& data) {
    if (!data.is_object()) refuse(PERFORMANCE, "not a record");
    PerformanceRequest r;
    r.song = data;
    // Strips the copy only; the checks below go on reading the flags from the untouched data.
    for (const char* key : MODE_KEYS) r.song.erase(key);
    r.franchise = optionalFlag(data, PERFORMANCE, "tallimo");
    r.name = text(data, PERFORMANCE, "name");
    // The values read here are dropped on purpose: the calls only check presence and type, as the
    // song model takes the fields from r.song.
    if (r.franchise) {
        requireArray(data, PERFORMANCE, "beatList");
        text(data, PERFORMANCE, "songClass");
    } else {
        whole(data, PERFORMANCE, "id", 0, std::numeric_limits<int64_t>::max());
        number(data, PERFORMANCE, "length");
        requireArray(data, PERFORMANCE, "array");
    }
    const bool game = optionalFlag(data, PERFORMANCE, "isGame");
    const bool network = optionalFlag(data, PERFORMANCE, "isNetwork");
    const bool selection = optionalFlag(data, PERFORMANCE, "fromSelection");
    // The flags are added as 0 or 1, so two of them make 2 and are refused. A sum of 0 is valid
    // and selects MixerPreview.
    if (int(game) + int(network) + int(selection) > 1)
        refuse(PERFORMANCE, "more than one of isGame, isNetwork and fromSelection");
    if (game) {
        r.mode = PerformanceRequest::Mode::Gig;
    } else if (network) {
        r.mode = PerformanceRequest::Mode::Network;
        // Shares the "id" key with the song's own id. For a franchise song this is the first check
        // of it, as the branch above does not ask for one.
        r.networkId = whole(data, PERFORMANCE, "id", 0, std::numeric_limits<int64_t>::max());
        r.rating = number(data, PERFORMANCE, "rating");
    } else if (selection) {
        r.mode = PerformanceRequest::Mode::Practice;
        r.isVenue = boolean(data, PERFORMANCE, "isVenue");
    } else {
        r.mode = PerformanceRequest::Mode::MixerPreview;
        r.modified = boolean(data, PERFORMANCE, "modified");
    }
    return r;
}

ScreenData ScreenRequests::encode(const PerformanceRequest& r) {
    ScreenData data = r.song.is_object() ? r.song : ScreenData::object();
    // The song may have been filled by hand with old flags. Left in, an isGame beside a new
    // isNetwork would make performance refuse the result.
    for (const char* key : MODE_KEYS) data.erase(key);
    data["name"] = r.name;
    if (r.franchise) data["tallimo"] = true;
    switch (r.mode) {
        case PerformanceRequest::Mode::Gig: data["isGame"] = true; break;
        case PerformanceRequest::Mode::Network:
            data["isNetwork"] = true;
            data["id"] = r.networkId;
            data["rating"] = r.rating;
            break;
        case PerformanceRequest::Mode::Practice:
            data["fromSelection"] = true;
            data["isVenue"] = r.isVenue;
            break;
        // Written even when false, because performance demands the key in this mode.
        case PerformanceRequest::Mode::MixerPreview: data["modified"] = r.modified; break;
    }
    return data;
}

MixerRequest ScreenRequests::mixer(const ScreenData& data) {
    MixerRequest r;
    // The struct's defaults already describe a new song, so null data returns them unchanged.
    if (data.is_null()) return r;
    if (!data.is_object()) refuse(MIXER, "not a record");
    r.newSong = false;
    // Read from data, since the loop below takes this key out of r.song. The song's other fields
    // are not checked here.
    r.modified = optionalFlag(data, MIXER, "modified");
    r.song = data;
    for (const char* key : MODE_KEYS) r.song.erase(key);
    return r;
}

CutsceneRequest ScreenRequests::cutscene(const ScreenData& data) {
    if (!data.is_object()) refuse(CUTSCENE, "not a record");
    // Braced initialisers run from left to right, so with several bad fields the first in this
    // order is reported. The limits passed to whole keep the casts to int from losing anything.
    return CutsceneRequest{text(data, CUTSCENE, "sceneClass"), static_cast<int>(whole(data, CUTSCENE, "level", 1, 10)),
                           text(data, CUTSCENE, "member"),
                           static_cast<int>(whole(data, CUTSCENE, "instrument", 0, 5))};
}

ScreenData ScreenRequests::encode(const CutsceneRequest& r) {
    // The keys must match those that cutscene reads.
    return {{"sceneClass", r.sceneClass}, {"level", r.level}, {"member", r.member}, {"instrument", r.instrument}};
}

// Here the caller's screen name takes the place of the request name in the error message.
bool ScreenRequests::flag(const ScreenData& data, const char* screen) {
    if (data.is_null()) return false;
    if (!data.is_boolean()) refuse(screen, "not a Boolean");
    return data.get<bool>();
}

}  // namespace zandrel
