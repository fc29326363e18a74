/*
 * Turns game operations into form posts for two server controllers and hands them to the request
 * queue. Game methods go through sendGameMethod(), which writes the data as compact JSON, signs
 * that text with the session code and wraps both in an envelope; login and registration go out
 * unsigned. The profile and the session code are read at the moment of the call, so both must be
 * set before a game method is used. Outcomes arrive later through the callback.
 */
#include "server/ServerInterface.hpp"

#include <cmath>
#include <vector>

#include "Crypt.hpp"
#include "GameSettings.hpp"
#include "runtime/crypto/Base64.hpp"
#include "server/ServerReply.hpp"

namespace zandrel {

using nlohmann::ordered_json;

ServerInterface& ServerInterface::instance() {
    // The settings are read once, at the first call, and copied into the Config; later changes to
    // them do not reach this client.
    static ServerInterface server(RequestHandler::instance(), [] {
        const auto& settings = GameSettings::current();
        return Config{settings.serverUrl, settings.signSalt, settings.signSeparator};
    }());
    // Reached on every call, so that an application started later still pumps the queue.
    RequestHandler::instance();
    return server;
}

ServerInterface::ServerInterface(RequestHandler& handler, Config config, const ServerProfile* profile)
    : _handler(handler), _config(std::move(config)), _profile(profile) {
    while (!_config.baseUrl.empty() && _config.baseUrl.back() == '/') _config.baseUrl.pop_back();
}

void ServerInterface::setLoggedIn(bool loggedIn) {
    // Setting the flag to true leaves the session code alone; setKey() supplies it separately.
    _loggedIn = loggedIn;
    if (!loggedIn) _key.clear();
}

std::string ServerInterface::controllerUrl(const char* path) const { return _config.baseUrl + path; }

std::string ServerInterface::compact(const ordered_json& value) {
    // Indent -1 puts everything on one line, and `false` leaves non-ASCII characters as UTF-8
    // instead of escaping them. The ordered type keeps fields in the order they were added, so the
    // signed text follows the order in which the callers below build it.
    return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

// `payload` must already be JSON text, as it goes in unquoted, while compact() quotes and escapes
// the other two. Method "rate_song", payload {"rating":4} and signature "ab" give
// {"method":"rate_song","params":{"data":{"rating":4},"enc_data":"ab"}}.
std::string ServerInterface::envelope(const std::string& method, const std::string& payload,
                                      const std::string& signature) {
    // Built by hand so that the signed text stands in the request exactly.
    return "{\"method\":" + compact(method) + ",\"params\":{\"data\":" + payload + ",\"enc_data\":" + compact(signature) +
           "}}";
}

void ServerInterface::sendGameMethod(const std::string& method, const ordered_json& data, Callback callback) {
    if (!_profile) {
        // The failure goes through the queue, so the callback runs from a later pump and not
        // inside this call.
        _handler.failRequest(std::move(callback));
        return;
    }
    // Serialized once, so that the signature and the envelope use the very same characters.
    const std::string payload = compact(data);
    const std::string signature = Crypt::encrypt(_key, payload, _config.signSalt, _config.signSeparator);
    rt::HttpRequest request;
    request.url = controllerUrl(GAME_CONTROLLER);
    request.form = {{"username", _profile->name()}, {"request", envelope(method, payload, signature)}};
    request.kind = method;
    _handler.sendRequest(request, std::move(callback));
}

// Needs neither a profile nor a session code. The code in the reply is not stored here: whoever
// handles the callback passes it to setKey() and sets the logged-in flag.
void ServerInterface::login(const std::string& userName, const std::string& password, Callback callback) {
    ordered_json params = ordered_json::object();
    params["username"] = userName;
    params["password"] = password;
    ordered_json request = ordered_json::object();
    request["method"] = "login";
    request["params"] = std::move(params);
    rt::HttpRequest http;
    http.url = controllerUrl(GAME_CONTROLLER);
    http.form = {{"username", userName}, {"request", compact(request)}};
    http.kind = "login";
    _handler.sendRequest(http, std::move(callback));
}

void ServerInterface::getRegistrationInfo(Callback callback) {
    rt::HttpRequest http;
    http.url = controllerUrl(REGISTRATION_CONTROLLER);
    // The registration controller takes its method as a plain form field, without the JSON
    // envelope.
    http.form = {{"method", "retrieve_policy"}};
    http.kind = "retrieve_policy";
    _handler.sendRequest(http, std::move(callback));
}

void ServerInterface::sendRegistration(const RegistrationForm& form, Callback callback) {
    rt::HttpRequest http;
    http.url = controllerUrl(REGISTRATION_CONTROLLER);
    // Form values are text, so the numbers are written in decimal; a number field left untouched
    // goes out as "0".
    http.form = {{"first_name", form.firstName},
                 {"last_name", form.lastName},
                 {"email", form.email},
                 {"parent_email", form.parentEmail},
                 {"parent_name", form.parentName},
                 {"gender", form.gender},
                 {"month", std::to_string(form.month)},
                 {"day", std::to_string(form.day)},
                 {"year", std::to_string(form.year)},
                 {"parent_first_name", form.parentFirstName},
                 {"parent_last_name", form.parentLastName},
                 {"tnc", std::to_string(form.tnc)},
                 {"method", "register"}};
    http.kind = "register";
    _handler.sendRequest(http, std::move(callback));
}

void ServerInterface::downloadData(Callback callback) {
    // The arguments are built before sendGameMethod() checks for a profile, so a missing one must
    // not be dereferenced here. The empty name is then never sent.
    sendGameMethod("download_ingame_data", {{"username", _profile ? _profile->name() : std::string()}},
                   std::move(callback));
}

void ServerInterface::uploadData(Callback callback) {
    // The server form is itself a text, so it travels as one escaped JSON string inside the data.
    sendGameMethod("upload_ingame_data", {{"data_str", _profile ? _profile->serverForm() : std::string()}},
                   std::move(callback));
}

void ServerInterface::publishSong(int songId, Callback callback) {
    // A missing profile and an unknown song id both give no song and end alike, with ERROR.
    auto song = _profile ? _profile->song(songId) : std::nullopt;
    if (!song) {
        // No such song: nothing to publish.
        _handler.failRequest(std::move(callback));
        return;
    }
    ordered_json data = ordered_json::object();
    // The loops are serialized and then encoded, so `data_str` is a single text and not a nested
    // list.
    data["data_str"] = rt::Base64::encode(compact(song->array));
    data["song_name"] = song->name;
    // This is the song's id in the player's profile; the methods below take `zandrel_song_id`
    // instead.
    data["local_song_id"] = song->id;
    sendGameMethod("publish_song", data, std::move(callback));
}

void ServerInterface::getSongList(const std::string& filter, int page, Callback callback) {
    // A braced list of name and value pairs becomes a JSON object with its fields in this order.
    sendGameMethod("fetch_published_songs", {{"filter", filter}, {"page", page}}, std::move(callback));
}

void ServerInterface::getSongInfo(int zandrelSongId, Callback callback) {
    sendGameMethod("fetch_song_data", {{"zandrel_song_id", zandrelSongId}}, std::move(callback));
}

void ServerInterface::rateSong(int zandrelSongId, int rating, Callback callback) {
    sendGameMethod("rate_song", {{"zandrel_song_id", zandrelSongId}, {"rating", rating}}, std::move(callback));
}

void ServerInterface::sendSongScore(int zandrelSongId, int score, Callback callback) {
    sendGameMethod("save_statistics", {{"zandrel_song_id", zandrelSongId}, {"scores", score}}, std::move(callback));
}

void ServerInterface::getLeaderboards(int zandrelSongId, Callback callback) {
    sendGameMethod("fetch_song_leaderboard", {{"zandrel_song_id", zandrelSongId}}, std::move(callback));
}

void ServerInterface::submitAchievement(int achievementId, Callback callback) {
    sendGameMethod("add_achievement", {{"achievement", achievementId}}, std::move(callback));
}

void ServerInterface::submitAssignment(int assignmentId, Callback callback) {
    sendGameMethod("add_assignment", {{"assignment", assignmentId}}, std::move(callback));
}

void ServerInterface::submitProfileInfo() {
    // Without a profile the summary stays at its defaults, and sendGameMethod() ends the request
    // with ERROR, which the callback below ignores.
    ServerProfile::Summary summary;
    if (_profile) summary = _profile->summary();
    // Converting NaN or infinity to int is undefined, so such a fame is sent as 0; 12.9 is sent as
    // 12.
    const double fame = std::isfinite(summary.fame) ? std::trunc(summary.fame) : 0.0;
    ordered_json data = ordered_json::object();
    data["coins"] = summary.cash;
    data["savings"] = summary.savings;
    data["fame"] = static_cast<int>(fame);
    data["band_level"] = summary.bandLevel;
    // Captures nothing, so it does not depend on this object still being there when the answer
    // comes.
    sendGameMethod("save_representations", data, [](unsigned status, const std::optional<std::string>& text) {
        if (status != RequestHandler::SUCCESS) return;
        if (auto reply = ServerReply::parse(text)) displayObjectContent(*reply);
    });
}

void ServerInterface::displayObjectContent(const nlohmann::json& object, int depth) {
    // Iterative, so that a deeply nested reply cannot exhaust the stack.
    std::vector<std::pair<const nlohmann::json*, int>> pending{{&object, depth}};
    while (!pending.empty()) {
        // Copied out before the pop, which destroys the stacked pair.
        auto [value, level] = pending.back();
        pending.pop_back();
        if (value->is_structured())
            for (const auto& child : *value) pending.emplace_back(&child, level + 1);
    }
}

}  // namespace zandrel
