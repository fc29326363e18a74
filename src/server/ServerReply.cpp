/*
 * Turns a request's status and reply text into typed results, keeping no state between calls.
 * start() maps transport failures to outcomes, parses the text and judges its `success` field;
 * most readers build on it and then take their own fields from the parsed reply. Lookups go
 * through member(), which treats null like a missing field, and number() takes both JSON numbers
 * and decimal text. A malformed reply thus becomes an outcome or an empty result instead of an
 * exception, so callers check the outcome before using other fields.
 */
#include "server/ServerReply.hpp"

#include <charconv>
#include <climits>
#include <cmath>

#include "server/RequestHandler.hpp"

namespace zandrel {

using nlohmann::json;

namespace {

// Decimal notation only: an optional sign, digits with an optional fraction,
// an optional exponent; no blanks, no hexadecimal, no words.
std::optional<double> parseDecimal(const std::string& text) {
    // The whole text is checked by hand before the conversion, because std::from_chars alone would
    // also take "inf" and "nan" and would stop quietly at trailing text.
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    // std::from_chars does not take a leading plus, so the conversion starts after the sign and a
    // minus is put back at the end.
    const std::size_t start = i;
    std::size_t digits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    // Digits count on both sides of the point: "5." and ".5" pass, while "", "-" and "." do not.
    if (digits == 0) return std::nullopt;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++expDigits;
        if (expDigits == 0) return std::nullopt;
    }
    // Anything left over refuses the text, so "4 stars" is not read as 4.
    if (i != n) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data() + start, text.data() + n, value);
    // Catches values that are well formed but out of range for a double, such as "1e999".
    if (ec != std::errc() || end != text.data() + n || !std::isfinite(value)) return std::nullopt;
    // At least one digit was found, so the text is not empty and text[0] exists. For "-2.5" the
    // converted part is 2.5 and the result -2.5.
    return text[0] == '-' ? -value : value;
}

// Truncated toward zero and kept within the int range.
int truncated(double value) {
    // The bounds come before the cast, since converting a double outside the int range is
    // undefined: 3.9 gives 3 and 3e9 gives INT_MAX. Callers pass finite values, as number() gives
    // no others.
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

// Gives null for a missing field, a JSON null and a parent that is not an object, so callers can
// look into a value without checking its type first. The pointer refers into `object` and lasts
// only as long as that value stands unchanged.
const json* member(const json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

// A text field: false when it is there but not a text; absent leaves `out`.
bool readText(const json& object, const char* key, std::string& out) {
    const json* value = member(object, key);
    if (!value) return true;
    // A number is not converted: 42 where a text belongs counts as wrong.
    if (!value->is_string()) return false;
    out = value->get<std::string>();
    return true;
}

// A whole number that identifies something: integral and within int range.
std::optional<int> readId(const json& value) {
    auto n = ServerReply::number(value);
    // The range is tested before the cast below. 12, 12.0 and "12" all give 12, while 12.5 and 3e9
    // give none, because a rounded or clamped id would name something else.
    if (!n || std::trunc(*n) != *n || *n < INT_MIN || *n > INT_MAX) return std::nullopt;
    return static_cast<int>(*n);
}

// A count: absent gives 0, a number is truncated and kept at 0 or more.
bool readCount(const json& object, const char* key, int& out) {
    const json* value = member(object, key);
    // Set before any return, so a false result also leaves 0. "7.9" gives 7, -3 gives 0 and "many"
    // gives false.
    out = 0;
    if (!value) return true;
    auto n = ServerReply::number(*value);
    if (!n) return false;
    out = *n < 0 ? 0 : truncated(*n);
    return true;
}

std::string messageOf(const json& reply) {
    std::string msg;
    // The result is ignored on purpose: a `msg` that is missing or not a text gives an empty
    // message.
    readText(reply, "msg", msg);
    return msg;
}

// The common start of every reader: the outcome as far as `success` decides
// it, and the parsed reply when there is one.
ReplyOutcome start(unsigned status, const std::optional<std::string>& text, json& reply) {
    // `reply` is filled only when the outcome is ACCEPTED, REFUSED or OTHER; the four earlier
    // returns leave it null.
    if (status == RequestHandler::TOO_LARGE) return ReplyOutcome::TOO_LARGE;
    if (status == RequestHandler::SERVER_ERROR) return ReplyOutcome::SERVER_ERROR;
    // ERROR and TIMEOUT both end here.
    if (status != RequestHandler::SUCCESS) return ReplyOutcome::NO_ANSWER;
    auto parsed = ServerReply::parse(text);
    // An answer without any "{" arrives as the empty text, which does not parse, so it is
    // UNREADABLE and not NO_ANSWER.
    if (!parsed) return ReplyOutcome::UNREADABLE;
    reply = std::move(*parsed);
    switch (ServerReply::success(reply)) {
        case ServerReply::Success::ONE: return ReplyOutcome::ACCEPTED;
        case ServerReply::Success::ZERO: return ReplyOutcome::REFUSED;
        case ServerReply::Success::OTHER: break;
    }
    return ReplyOutcome::OTHER;
}

// A reader of the "data" of an accepted reply: `read` fills `r` from it (null
// when there is none) and says whether it could; a reply it cannot read is
// UNREADABLE. Any other outcome leaves `r` as made.
template <class Reply, class Read>
Reply readData(unsigned status, const std::optional<std::string>& text, Read read) {
    Reply r;
    // Holds the values that `read` gets pointers into, so `read` must copy what it keeps.
    json reply;
    r.outcome = start(status, text, reply);
    // `read` runs for an accepted reply alone, and gets a null pointer when "data" is missing or
    // null, so each reader has to test for that.
    if (r.outcome == ReplyOutcome::ACCEPTED && !read(member(reply, "data"), r)) r.outcome = ReplyOutcome::UNREADABLE;
    return r;
}

}  // namespace

// `error` may be null; it is written on failure and left alone on success.
std::optional<json> ServerReply::parse(const std::optional<std::string>& text, std::string* error) {
    if (!text) {
        if (error) *error = "no reply";
        return std::nullopt;
    }
    try {
        // Throws on malformed text, and on anything but blanks after the closing brace.
        json value = json::parse(*text);
        // A bare list or number is valid JSON, but the readers look fields up by name and need an
        // object.
        if (!value.is_object()) {
            if (error) *error = "the reply is not a JSON object";
            return std::nullopt;
        }
        return value;
    } catch (const json::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

std::optional<double> ServerReply::number(const json& value) {
    if (value.is_number()) {
        const double n = value.get<double>();
        if (!std::isfinite(n)) return std::nullopt;
        return n;
    }
    // Servers may send numbers as text, so "12.5" counts as 12.5. Booleans, lists and objects give
    // no number.
    if (value.is_string()) return parseDecimal(value.get_ref<const std::string&>());
    return std::nullopt;
}

ServerReply::Success ServerReply::success(const json& reply) {
    const json* value = member(reply, "success");
    if (!value) return Success::OTHER;
    // Booleans are handled here because number() refuses them. So true, 1, 1.0 and "1" mean ONE,
    // false, 0 and "0" mean ZERO, and 2, the text "true" or a missing field mean OTHER.
    if (value->is_boolean()) return value->get<bool>() ? Success::ONE : Success::ZERO;
    auto n = number(*value);
    if (n && *n == 1) return Success::ONE;
    if (n && *n == 0) return Success::ZERO;
    return Success::OTHER;
}

ReplyOutcome ServerReply::outcome(unsigned status, const std::optional<std::string>& text) {
    // start() needs a place for the parsed reply; only the outcome is kept.
    json reply;
    return start(status, text, reply);
}

bool ServerReply::accepted(unsigned status, const std::optional<std::string>& text) {
    return outcome(status, text) == ReplyOutcome::ACCEPTED;
}

LoginReply ServerReply::readLogin(unsigned status, const std::optional<std::string>& text) {
    LoginReply r;
    json reply;
    r.outcome = start(status, text, reply);
    // In these two outcomes the reply was parsed, so the server's message can be passed on.
    if (r.outcome == ReplyOutcome::REFUSED || r.outcome == ReplyOutcome::OTHER) r.msg = messageOf(reply);
    if (r.outcome != ReplyOutcome::ACCEPTED) return r;

    // Assumed unreadable until all fields have been read, so that every early return below reports
    // it. Fields read before such a return stay filled in.
    r.outcome = ReplyOutcome::UNREADABLE;
    const json* data = member(reply, "data");
    // The fields sit at data.account.user and data.account.assignment; a gap at any level carries
    // a null pointer down to the test below.
    const json* account = data ? member(*data, "account") : nullptr;
    const json* user = account ? member(*account, "user") : nullptr;
    const json* assignment = account ? member(*account, "assignment") : nullptr;
    if (!user || !user->is_object() || !assignment || !assignment->is_object()) return r;
    // The user name is required: a missing one passes readText() but leaves the text empty. The
    // first and last names may be missing.
    if (!readText(*user, "username", r.username) || r.username.empty()) return r;
    if (!readText(*user, "first_name", r.firstName) || !readText(*user, "last_name", r.lastName)) return r;
    if (!readCount(*assignment, "count", r.assignmentCount)) return r;
    // A missing session code leaves the field as made and the login accepted; one that is not a
    // text makes the reply unreadable.
    if (!readText(*account, "session_code", r.sessionCode)) return r;
    r.outcome = ReplyOutcome::ACCEPTED;
    return r;
}

RegistrationReply ServerReply::readRegistration(unsigned status, const std::optional<std::string>& text) {
    RegistrationReply r;
    json reply;
    r.outcome = start(status, text, reply);
    // Goes on for the three outcomes that come with a parsed reply. Unlike in readLogin(), the
    // message is required in each of them, an accepted one included.
    if (r.outcome != ReplyOutcome::ACCEPTED && r.outcome != ReplyOutcome::REFUSED && r.outcome != ReplyOutcome::OTHER)
        return r;
    const json* msg = member(reply, "msg");
    if (!msg || !msg->is_string()) {
        r.outcome = ReplyOutcome::UNREADABLE;
        return r;
    }
    r.msg = msg->get<std::string>();
    return r;
}

std::optional<std::string> ServerReply::readPolicy(unsigned status, const std::optional<std::string>& text) {
    // Does not use start(): the `success` field plays no part here, and a reply with a policy text
    // is enough.
    if (status != RequestHandler::SUCCESS) return std::nullopt;
    auto reply = parse(text);
    if (!reply) return std::nullopt;
    const json* policy = member(*reply, "policy");
    if (!policy || !policy->is_string()) return std::nullopt;
    return policy->get<std::string>();
}

DownloadReply ServerReply::readDownload(unsigned status, const std::optional<std::string>& text) {
    return readData<DownloadReply>(status, text, [](const json* data, DownloadReply& r) {
        const json* local = data ? member(*data, "local_data_str") : nullptr;
        const json* date = data ? member(*data, "modify_date") : nullptr;
        const json* user = data ? member(*data, "username") : nullptr;
        // All three must be texts before any is stored, so an unreadable download leaves no
        // half-filled fields.
        if (!local || !local->is_string() || !date || !date->is_string() || !user || !user->is_string()) return false;
        r.localDataStr = local->get<std::string>();
        r.modifyDate = date->get<std::string>();
        r.username = user->get<std::string>();
        return true;
    });
}

SongListReply ServerReply::readSongList(unsigned status, const std::optional<std::string>& text) {
    return readData<SongListReply>(status, text, [](const json* data, SongListReply& r) {
        const json* songs = data ? member(*data, "songs") : nullptr;
        if (!songs || !songs->is_array()) return false;
        // True until an entry cannot be read. An empty list therefore counts as complete.
        r.complete = true;
        for (const json& entry : *songs) {
            PublishedSongEntry song;
            // Safe before the is_object() test below, since member() gives null for an entry that
            // is not an object.
            const json* id = member(entry, "zandrel_song_id");
            const json* rating = member(entry, "rating");
            std::optional<int> songId = id ? readId(*id) : std::nullopt;
            // A missing rating counts as 0, but one that is there and not a number makes the entry
            // unreadable.
            std::optional<double> stars = rating ? number(*rating) : std::optional<double>(0.0);
            if (!entry.is_object() || !songId || !stars || !readText(entry, "song_name", song.songName) ||
                !readText(entry, "username", song.username) || !readText(entry, "publish_date", song.publishDate)) {
                // Reading stops at the first bad entry and keeps those before it: with the third
                // of five bad, two songs remain, `complete` is false and the outcome is still
                // ACCEPTED.
                r.complete = false;
                break;
            }
            song.zandrelSongId = *songId;
            song.rating = truncated(*stars);
            r.songs.push_back(std::move(song));
        }
        return true;
    });
}

SongInfoReply ServerReply::readSongInfo(unsigned status, const std::optional<std::string>& text) {
    return readData<SongInfoReply>(status, text, [](const json* data, SongInfoReply& r) {
        const json* chart = data ? member(*data, "data_str") : nullptr;
        const json* rating = data ? member(*data, "rating") : nullptr;
        // As in the song list, a missing rating is 0 and an unreadable one fails; here the value
        // is not truncated.
        std::optional<double> value = rating ? number(*rating) : std::optional<double>(0.0);
        if (!chart || !chart->is_string() || !value) return false;
        // Handed on as received; publishSong() sends this kind of field Base64-encoded, and
        // nothing is decoded here.
        r.dataStr = chart->get<std::string>();
        r.rating = *value;
        return true;
    });
}

LeaderboardReply ServerReply::readLeaderboard(unsigned status, const std::optional<std::string>& text) {
    return readData<LeaderboardReply>(status, text, [](const json* data, LeaderboardReply& r) {
        if (!data || !data->is_array()) return false;
        // The rows may stand directly in "data" or in a list inside it: [a, b] and [[a, b]] both
        // give rows a and b. The emptiness test must come first, since element 0 has to exist.
        const json& list = !data->empty() && (*data)[0].is_array() ? (*data)[0] : *data;
        r.complete = true;
        for (const json& entry : list) {
            LeaderboardEntry row;
            const json* scores = member(entry, "scores");
            // A score is required, unlike a rating: a row without one ends the list, as in
            // readSongList().
            std::optional<double> value = scores ? number(*scores) : std::nullopt;
            if (!entry.is_object() || !value || !readText(entry, "username", row.username)) {
                r.complete = false;
                break;
            }
            row.scores = *value;
            // Keeps the server's own spelling for a score sent as text: "0120" stays "0120" while
            // the number beside it is 120.
            row.scoresText = scores->is_string() ? scores->get<std::string>() : scores->dump();
            r.entries.push_back(std::move(row));
        }
        return true;
    });
}

AssignmentReply ServerReply::readAssignment(unsigned status, const std::optional<std::string>& text) {
    AssignmentReply r;
    json reply;
    r.outcome = start(status, text, reply);
    // The count stands at the top level of the reply and not under "data", so readData() does not
    // fit. A missing count gives 0 and stays accepted.
    if (r.outcome == ReplyOutcome::ACCEPTED && !readCount(reply, "assignment_count", r.assignmentCount))
        r.outcome = ReplyOutcome::UNREADABLE;
    return r;
}

}  // namespace zandrel
