/*
 * Answers the form posts of two controller paths with JSON built from users and songs held in two
 * maps. start() wires a router to a polled listener; each request then passes through serve(),
 * which reads the body and decodes the form, into handleGame() or handleRegistration().
 * handleGame() deals with the login itself, and hands other methods to gameMethod() once their
 * signature matches the session code that the login made. One mutex guards the maps and counters:
 * the handlers take it, and the private helpers rely on their caller holding it. Users and songs
 * outlive stop(), so a later start() serves the same state.
 */
#include "GameServer.hpp"

#include <chrono>

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <ctime>

#include <nlohmann/json.hpp>

#include "Crypt.hpp"
#include "FormBody.hpp"
#include "GameRequest.hpp"
#include "PolledListener.hpp"
#include "RequestRouter.hpp"
#include "runtime/crypto/Base64.hpp"
#include "runtime/net/HttpClient.hpp"

namespace zandrel::testserver {

using json = nlohmann::ordered_json;

namespace {

constexpr const char* GAME_PATH = "/controller/vt_game_ctrl.php";
constexpr const char* REGISTRATION_PATH = "/controller/registration_ctrl.php";
// The game reads a refused registration's message from its 35th character
// on as a list of fields, so every refusal but a duplicate has a lead of 34
// characters.
constexpr const char* MISSING_LEAD = "The following fields are required:";
// Reaches 34 characters only with its closing space, while the other two leads end at their colon.
// Trimming the space would make the game lose the first letter of the first label.
constexpr const char* NOT_UTF8_LEAD = "These fields are not valid UTF-8: ";
constexpr const char* FULL_LEAD = "This server takes no more players:";

// Gives two lowercase digits per byte, high half first: the byte 0xA7 becomes "a7", and 16 bytes
// become 32 characters. It throws when the generator fails, so no salt, password or session code
// is ever made from an unfilled buffer.
std::string randomHex(std::size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1) throw std::runtime_error("no randomness");
    static const char* const hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : raw) {
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
    }
    return out;
}

// The 32-byte digest comes back as 64 lowercase hex digits, so two hashes can be compared and
// stored as plain text.
std::string sha256Hex(const std::string& text) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(text.data(), text.size(), out, &len, EVP_sha256(), nullptr);
    static const char* const hex = "0123456789abcdef";
    std::string s;
    for (unsigned int i = 0; i < len; ++i) {
        s.push_back(hex[out[i] >> 4]);
        s.push_back(hex[out[i] & 15]);
    }
    return s;
}

// The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both
// texts. Unlike ==, its running time does not depend on where the first difference lies, which
// matters for password hashes and signatures.
bool sameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string utcNow(const char* format) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    // gmtime_r fills the local tm; plain gmtime would return a static one shared between the
    // worker threads.
    gmtime_r(&now, &tm);
    // Room for 31 characters and the terminator; the longest format in use gives 19. strftime
    // leaves the buffer's contents undefined when the result does not fit, so a longer format
    // needs a larger buffer.
    char buffer[32];
    std::strftime(buffer, sizeof buffer, format, &tm);
    return buffer;
}

// The server writes line breaks inside its texts as backslash-n pairs.
std::string escapeLineBreaks(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Only the newline changes; a backslash passes through as it is. The JSON dump escapes the
        // new backslash once more, so a client still finds the two characters, backslash and n,
        // after parsing.
        if (c == '\n')
            out += "\\n";
        else
            out.push_back(c);
    }
    return out;
}

// dump() throws on strings that are not valid UTF-8, so request text must be checked before it
// goes into a message.
std::string refuse(const std::string& msg) {
    json reply = json::object();
    reply["success"] = 0;
    reply["msg"] = msg;
    return reply.dump();
}

std::string accept(json data = nullptr) {
    json reply = json::object();
    reply["success"] = 1;
    // Null stands for "no data" and leaves the key out. An empty array is not null, so a
    // leaderboard without scores still answers with "data":[].
    if (!data.is_null()) reply["data"] = std::move(data);
    return reply.dump();
}

std::optional<std::string> one(const std::multimap<std::string, std::string>& form, const std::string& key) {
    // A variable sent twice counts as absent, so "method=a&method=b" names no method instead of
    // one of the two.
    if (form.count(key) != 1) return std::nullopt;
    return form.find(key)->second;
}

std::optional<int64_t> intField(const json& data, const char* key) {
    auto it = data.find(key);
    // Strict about the JSON type: 3 is taken, while 3.0 and "3" give none, the same as a missing
    // key.
    if (it == data.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<int64_t>();
}

std::optional<std::string> textField(const json& data, const char* key) {
    auto it = data.find(key);
    // An empty string counts as present; a caller that needs some text has to test for that
    // itself, as publish_song does with the song name.
    if (it == data.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// The registration fields, by the names the refusals give them.
struct RegistrationField {
    const char* key;
    const char* label;
};
// The order here is the order of the labels in the not-UTF-8 refusal. Standing in this table does
// not make a field required: the gender and parent fields are checked for their encoding only.
constexpr RegistrationField REGISTRATION_FIELDS[] = {
    {"first_name", "First Name"},
    {"last_name", "Last_Name"},
    {"email", "Email Address"},
    {"parent_email", "Parent Email"},
    {"parent_name", "Parent Name"},
    {"gender", "Gender"},
    {"month", "Birth Month"},
    {"day", "Birth Day"},
    {"year", "Birth Year"},
    {"parent_first_name", "Parent First Name"},
    {"parent_last_name", "Parent Last Name"},
    {"tnc", "Terms and Conditions"},
};

// Zero means "no usable number" and lies outside the ranges the callers accept. Nine digits at
// most keep the value within a 32-bit int, so stoi cannot throw: "07" gives 7, while "-5", "" and
// "1234567890" give 0.
int formInt(const std::multimap<std::string, std::string>& form, const std::string& key) {
    auto value = one(form, key);
    if (!value || value->empty() || value->size() > 9) return 0;
    for (char c : *value)
        if (c < '0' || c > '9') return 0;
    return std::stoi(*value);
}

}  // namespace

// Positions matter: the constructor pairs index i with titles[i] and with local id -(i + 1), so
// 4241774 gets "vtStr151" and -1. An id added here needs a title at the same position, since the
// constructor's loop runs to the length of this list.
const std::vector<int>& GameServer::franchiseSongIds() {
    static const std::vector<int> ids = {4241774, 4246670, 4241880, 4241899, 4241930, 4241932,
                                         4241934, 4241935, 4241938, 4241939, 4241942};
    return ids;
}

GameServer::GameServer(GameServerOptions options) : options_(std::move(options)) {
    // With a size of 0, fetch_published_songs would answer with an empty page, and a negative size
    // would turn into a huge one when cast to size_t.
    if (options_.pageSize < 1) options_.pageSize = 1;
    for (const auto& account : options_.accounts) addAccount(account);
    static const char* const titles[] = {"vtStr151", "vtStr263", "vtStr170", "vtStr230", "vtStr590", "vtStr266",
                                         "vtStr469", "vtStr376", "vtStr082", "vtStr545", "vtStr043"};
    for (std::size_t i = 0; i < franchiseSongIds().size(); ++i) {
        Song song;
        song.id = franchiseSongIds()[i];
        song.owner = "tallimo";
        song.localId = -static_cast<int>(i) - 1;
        song.name = titles[i];
        song.dataStr = rt::Base64::encode("[]");
        song.publishDate = "2012-06-01";
        songs_[song.id] = song;
    }
}

GameServer::~GameServer() { stop(); }

// Replaces any user of the same name whole, progress and session included, so registration looks
// for a free name first. Once the server runs, the caller must hold the mutex.
void GameServer::addAccount(const Account& account, const std::string& email) {
    User user;
    user.account = account;
    user.email = email;
    // A salt for each account gives equal passwords different hashes. passwordMatches() has to
    // join salt and password in this same order.
    user.passwordSalt = randomHex(16);
    user.passwordHash = sha256Hex(user.passwordSalt + account.password);
    // The copied account still carries the plain password; it is cleared so that the user record
    // keeps just the salt and the hash.
    user.account.password.clear();
    users_[account.name] = std::move(user);
}

bool GameServer::passwordMatches(const User& user, const std::string& password) const {
    return sameText(user.passwordHash, sha256Hex(user.passwordSalt + password));
}

// Starting again first ends the previous run. Both failure paths set error() and then stop,
// leaving neither router nor listener behind.
int GameServer::start(const std::string& certFile, const std::string& keyFile, int port) {
    stop();
    router_ = std::make_unique<RequestRouter>();
    router_->set_payload_max_length(MAX_BODY_BYTES);
    // Without this the library would put the exception's text in a header.
    router_->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content(refuse("The server could not handle this request."), "application/json");
    });
    // Bodies are read here, not by the library, which keeps form bodies to a
    // few kilobytes of its own.
    router_->Post(GAME_PATH, [this](const httplib::Request&, httplib::Response& res,
                                    const httplib::ContentReader& reader) {
        serve(res, reader, &GameServer::handleGame);
    });
    router_->Post(REGISTRATION_PATH, [this](const httplib::Request&, httplib::Response& res,
                                            const httplib::ContentReader& reader) {
        serve(res, reader, &GameServer::handleRegistration);
    });
    ListenerOptions listening;
    listening.handshakeTimeout = std::chrono::milliseconds(options_.handshakeTimeoutMs);
    listening.requestTimeout = std::chrono::milliseconds(options_.requestTimeoutMs);
    // The same limit as the router and serve() apply, so the layers agree on which body is too
    // long.
    listening.maxBodyBytes = MAX_BODY_BYTES;
    listening.workerThreads = options_.workerThreads;
    // Raised to 1 before the cast, because a negative int would become an enormous size_t.
    listening.maxConnections = static_cast<std::size_t>(std::max(1, options_.maxConnections));
    listening.maxBufferedBytes = options_.maxBufferedBytes;
    // The handler reads router_ at each call, so the router has to exist before the listener
    // starts and until it is gone.
    listener_ = std::make_unique<PolledListener>(listening, [this](httplib::Stream& stream, bool last) {
        return router_->answer(stream, last);
    });
    if (!listener_->useCertificate(certFile, keyFile)) {
        error_ = "cannot use the certificate " + certFile + " with the key " + keyFile;
        stop();
        return -1;
    }
    const int bound = listener_->start(port);
    if (bound <= 0) {
        error_ = "cannot listen on 127.0.0.1:" + std::to_string(port);
        stop();
        return -1;
    }
    return bound;
}

void GameServer::stop() {
    // The listener goes before the router because its handler dereferences router_. Resetting an
    // empty pointer does nothing, so stop() may be called twice or before any start().
    listener_.reset();
    router_.reset();
}

void GameServer::serve(httplib::Response& res, const httplib::ContentReader& reader,
                       std::string (GameServer::*handler)(const std::multimap<std::string, std::string>&)) {
    std::string body;
    bool tooLong = false;
    const bool whole = reader([&](const char* data, std::size_t length) {
        // Compares with the room left rather than adding the lengths, so nothing can overflow;
        // body never exceeds the limit, so the subtraction cannot wrap either. With 2097000 of
        // 2097152 bytes read, a piece of 152 is taken and one of 153 ends the reading.
        if (length > MAX_BODY_BYTES - body.size()) {
            tooLong = true;
            return false;
        }
        body.append(data, length);
        return true;
    });
    // Tested before `whole`, because stopping the reader for length also makes it report failure,
    // and the answer would then be 400 instead of 413.
    if (tooLong || res.status == 413) {
        res.status = 413;
        return;
    }
    if (!whole) {
        res.status = 400;
        return;
    }
    auto form = FormBody::decode(body);
    // A form that does not decode gets a JSON refusal like any other refused request, not an HTTP
    // error status.
    res.set_content(form ? (this->*handler)(*form) : refuse("Malformed request."), "application/json");
}

// Returns a copy made under the lock, like the getters below. An unknown user and one who has not
// logged in both give the empty string.
std::string GameServer::sessionCode(const std::string& user) const {
    std::lock_guard lock(mutex_);
    auto it = users_.find(user);
    return it == users_.end() ? std::string() : it->second.sessionCode;
}

std::set<int> GameServer::achievements(const std::string& user) const {
    std::lock_guard lock(mutex_);
    auto it = users_.find(user);
    return it == users_.end() ? std::set<int>() : it->second.achievements;
}

int GameServer::assignmentCount(const std::string& user) const {
    std::lock_guard lock(mutex_);
    auto it = users_.find(user);
    return it == users_.end() ? 0 : it->second.assignmentCount;
}

std::vector<int64_t> GameServer::representation(const std::string& user) const {
    std::lock_guard lock(mutex_);
    auto it = users_.find(user);
    return it == users_.end() ? std::vector<int64_t>() : it->second.representation;
}

int GameServer::requestsRefusedForSignature() const {
    std::lock_guard lock(mutex_);
    return refusedSignatures_;
}

double GameServer::ratingOf(const Song& song) const {
    // Avoids a division by zero. Ratings start at 1, so unrated songs sort behind rated ones.
    if (song.ratings.empty()) return 0;
    double sum = 0;
    for (const auto& [user, rating] : song.ratings) sum += rating;
    // Rounds to one decimal: ratings 4, 5 and 5 average 4.667, times 10 plus 0.5 is 47.17, cut to
    // 47, giving 4.7.
    return static_cast<double>(static_cast<int>(sum / static_cast<double>(song.ratings.size()) * 10 + 0.5)) / 10;
}

std::string GameServer::handleGame(const std::multimap<std::string, std::string>& form) {
    auto request = GameRequest::read(form);
    if (!request) return refuse("Malformed request.");

    // Parsing is done before the lock is taken. The lock then covers gameMethod() too; the mutex
    // is not recursive, so calling a public getter from there would deadlock.
    std::lock_guard lock(mutex_);
    if (request->method == "login") {
        const auto& name = request->loginName;
        const auto& password = request->password;
        auto it = name ? users_.find(*name) : users_.end();
        // The order protects the dereferences: without a login name, `it` is already end(), so
        // *name is not reached. The name inside the envelope must equal the form's, and every
        // failure gets the same message, which does not reveal whether the user exists.
        if (!password || it == users_.end() || *name != request->userName || !passwordMatches(it->second, *password))
            return refuse("Wrong user name or password.");
        User& user = it->second;
        // Replaces the code of an earlier login, so requests signed with the old one are refused
        // from here on.
        user.sessionCode = randomHex(16);
        json account = json::object();
        account["user"] = {{"username", user.account.name},
                           {"first_name", user.account.firstName},
                           {"last_name", user.account.lastName}};
        account["assignment"] = {{"count", user.assignmentCount}};
        account["session_code"] = user.sessionCode;
        json data = json::object();
        data["account"] = std::move(account);
        return accept(std::move(data));
    }

    // Every other method is signed.
    auto user = users_.find(request->userName);
    // Before the first login there is no session code, so the request is refused without computing
    // a signature. The signature is made over the payload text as received, since dumping the
    // parsed data again could change its spacing.
    if (user == users_.end() || user->second.sessionCode.empty() || request->signature.empty() ||
        !sameText(request->signature, Crypt::encrypt(user->second.sessionCode, request->payload, options_.signSalt,
                                                     options_.signSeparator))) {
        ++refusedSignatures_;
        return refuse("Invalid signature.");
    }
    return gameMethod(request->userName, request->method, request->data);
}

std::string GameServer::gameMethod(const std::string& userName, const std::string& method, const json& data) {
    // The caller has found this user and holds the mutex, so at() does not throw.
    User& user = users_.at(userName);

    if (method == "upload_ingame_data") {
        auto text = textField(data, "data_str");
        if (!text) return refuse("Missing data.");
        // A separate flag, so that an uploaded empty text still counts as saved progress.
        user.hasProgress = true;
        user.progress = *text;
        user.modifyDate = utcNow("%Y-%m-%d %H:%M:%S");
        return accept();
    }
    if (method == "download_ingame_data") {
        auto name = textField(data, "username");
        if (!name || *name != userName) return refuse("Not your data.");
        if (!user.hasProgress) return refuse("No saved progress.");
        json out = json::object();
        out["local_data_str"] = escapeLineBreaks(user.progress);
        out["modify_date"] = user.modifyDate;
        out["username"] = userName;
        return accept(std::move(out));
    }
    if (method == "publish_song") {
        auto chart = textField(data, "data_str");
        auto name = textField(data, "song_name");
        auto localId = intField(data, "local_song_id");
        if (!chart || !name || !localId || name->empty()) return refuse("Missing data.");
        // Both limits count bytes, so an accented letter in a UTF-8 title uses two or more.
        if (chart->size() > options_.maxChartBytes || name->size() > options_.maxTitleBytes)
            return refuse("This song is too long to publish.");
        Song* song = nullptr;
        int owned = 0;
        // One pass finds an earlier version of this song, by its local id, and counts what the
        // user owns. Republishing keeps the id, ratings and best scores and skips the count
        // limits: with 50 songs an account can still update one, but not add another.
        for (auto& [id, s] : songs_) {
            if (s.owner != userName) continue;
            ++owned;
            if (s.localId == *localId) song = &s;
        }
        if (!song) {
            if (publishedSongs_ >= options_.maxPublishedSongs)
                return refuse("This server takes no more published songs in this run.");
            if (owned >= options_.maxSongsPerAccount)
                return refuse("This account has published as many songs as one account may.");
            ++publishedSongs_;
            // Reached only after both limits passed, so a refused song leaves no empty entry. The
            // map key and song->id take the same number before the counter moves on.
            song = &songs_[nextSongId_];
            song->id = nextSongId_++;
            song->owner = userName;
            song->localId = *localId;
        }
        song->name = *name;
        song->dataStr = *chart;
        song->publishDate = utcNow("%Y-%m-%d");
        // Set on an update too, so a republished song returns to the top of the "new" list.
        song->order = ++publishCount_;
        json out = json::object();
        out["zandrel_song_id"] = song->id;
        return accept(std::move(out));
    }
    if (method == "fetch_published_songs") {
        auto filter = textField(data, "filter");
        auto page = intField(data, "page");
        if (!filter || !page || *page < 1) return refuse("Missing data.");
        std::vector<const Song*> list;
        const auto& franchise = franchiseSongIds();
        for (const auto& [id, song] : songs_) {
            const bool isFranchise = std::find(franchise.begin(), franchise.end(), id) != franchise.end();
            // "buddy_list" and unknown filters collect nothing here; the chain below then lets the
            // former answer with an empty first page and refuses the rest.
            if (*filter == "tallimo" ? isFranchise : (*filter == "new" || *filter == "rating") && !isFranchise)
                list.push_back(&song);
        }
        // The list arrives in id order from the map, and the stable sort keeps that order among
        // equal ratings. Franchise songs sort by falling local id, so -1 comes first, then -2.
        if (*filter == "new")
            std::stable_sort(list.begin(), list.end(), [](auto* a, auto* b) { return a->order > b->order; });
        else if (*filter == "rating")
            std::stable_sort(list.begin(), list.end(),
                             [this](auto* a, auto* b) { return ratingOf(*a) > ratingOf(*b); });
        else if (*filter == "tallimo")
            std::stable_sort(list.begin(), list.end(), [](auto* a, auto* b) { return a->localId > b->localId; });
        else if (*filter != "buddy_list")
            return refuse("Unknown filter.");
        const std::size_t size = *filter == "tallimo" ? list.size() : static_cast<std::size_t>(options_.pageSize);
        const std::size_t first = static_cast<std::size_t>(*page - 1) * size;
        // With 25 songs and a page size of 10, page 3 starts at 20 and holds five, while page 4
        // starts at 30 and is refused. Page 1 is exempt, so an empty list is still a success.
        if (*page > 1 && first >= list.size()) return refuse("No more songs.");
        json songs = json::array();
        for (std::size_t i = first; i < list.size() && i < first + size; ++i) {
            json entry = json::object();
            entry["song_name"] = list[i]->name;
            entry["username"] = list[i]->owner;
            entry["rating"] = ratingOf(*list[i]);
            entry["publish_date"] = list[i]->publishDate;
            entry["zandrel_song_id"] = list[i]->id;
            songs.push_back(std::move(entry));
        }
        json out = json::object();
        out["songs"] = std::move(songs);
        return accept(std::move(out));
    }

    // Looked up once for the song methods below; a missing id and an unknown one both give end().
    // Methods without a song ignore the result.
    auto songId = intField(data, "zandrel_song_id");
    auto song = songId ? songs_.find(*songId) : songs_.end();
    if (method == "fetch_song_data") {
        if (song == songs_.end()) return refuse("No such song.");
        json out = json::object();
        out["data_str"] = escapeLineBreaks(song->second.dataStr);
        out["rating"] = ratingOf(song->second);
        return accept(std::move(out));
    }
    if (method == "rate_song") {
        auto rating = intField(data, "rating");
        if (song == songs_.end() || !rating || *rating < 1 || *rating > 5) return refuse("Cannot rate that.");
        // Keyed by user, so rating again replaces the earlier value instead of adding a vote.
        song->second.ratings[userName] = static_cast<int>(*rating);
        return accept();
    }
    if (method == "save_statistics") {
        auto scores = intField(data, "scores");
        if (song == songs_.end() || !scores || *scores < 0) return refuse("Cannot save that.");
        // The first save creates the entry at 0, which no accepted score is below. After 500, a
        // later 300 leaves 500 in place.
        auto& best = song->second.bestScores[userName];
        best = std::max(best, *scores);
        return accept();
    }
    if (method == "fetch_song_leaderboard") {
        if (song == songs_.end()) return refuse("No such song.");
        std::vector<std::pair<std::string, int64_t>> rows(song->second.bestScores.begin(),
                                                          song->second.bestScores.end());
        // Rows come from the map in name order, and the stable sort keeps that order between equal
        // scores.
        std::stable_sort(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.second > b.second; });
        json list = json::array();
        for (std::size_t i = 0; i < rows.size() && i < 20; ++i)
            list.push_back({{"username", rows[i].first}, {"scores", rows[i].second}});
        return accept(std::move(list));
    }
    if (method == "add_achievement") {
        auto id = intField(data, "achievement");
        if (!id || *id < 1 || *id > 15) return refuse("No such achievement.");
        user.achievements.insert(static_cast<int>(*id));
        return accept();
    }
    if (method == "add_assignment") {
        auto id = intField(data, "assignment");
        if (!id || *id < 1 || *id > 21) return refuse("No such assignment.");
        // Only the number of calls is kept, not the ids: sending assignment 3 twice adds two.
        ++user.assignmentCount;
        // Built by hand because the count stands beside "success", where accept() would put it
        // under "data".
        json reply = json::object();
        reply["success"] = 1;
        reply["assignment_count"] = user.assignmentCount;
        return reply.dump();
    }
    if (method == "save_representations") {
        // Gathered apart and stored once the four values are read, so a request lacking one leaves
        // the previous set untouched.
        std::vector<int64_t> values;
        for (const char* key : {"coins", "savings", "fame", "band_level"}) {
            auto value = intField(data, key);
            if (!value) return refuse("Missing data.");
            values.push_back(*value);
        }
        user.representation = values;
        return accept();
    }
    return refuse("Unknown method.");
}

std::string GameServer::handleRegistration(const std::multimap<std::string, std::string>& form) {
    auto method = one(form, "method");
    if (method && *method == "retrieve_policy") {
        const std::string policy =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><privacy_policy><![CDATA["
            "<p><b>Privacy policy of this test server</b></p>"
            "<p>This server keeps everything in memory and forgets it when it stops. "
            "It stores your name, e-mail address, birth date and your parent's details "
            "only to make your account.</p><p><i>Nothing leaves this computer.</i></p>]]></privacy_policy>";
        json reply = json::object();
        reply["success"] = 1;
        reply["policy"] = rt::HttpClient::formEncodeText(policy);
        return reply.dump();
    }
    if (!method || *method != "register") return refuse("Unknown method.");

    // Absent and repeated fields both read as empty, so a required field sent twice is reported as
    // missing.
    auto text = [&](const char* key) { return one(form, key).value_or(std::string()); };
    // Checked before anything else, so that nothing is made of such text.
    std::string notText;
    // The first name goes into the reply, and dumping invalid UTF-8 there would throw.
    for (const auto& field : REGISTRATION_FIELDS)
        if (!FormBody::isUtf8(text(field.key))) notText += std::string(field.label) + ",";
    if (!notText.empty()) return refuse(NOT_UTF8_LEAD + notText);

    std::vector<std::string> missing;
    if (text("first_name").empty()) missing.push_back("First Name");
    if (text("last_name").empty()) missing.push_back("Last_Name");
    if (text("email").empty()) missing.push_back("Email Address");
    // An absent or non-numeric value arrives as 0 and fails the range like a wrong number.
    if (formInt(form, "month") < 1 || formInt(form, "month") > 12) missing.push_back("Birth Month");
    if (formInt(form, "day") < 1 || formInt(form, "day") > 31) missing.push_back("Birth Day");
    if (formInt(form, "year") < 1900) missing.push_back("Birth Year");
    if (text("tnc") != "1") missing.push_back("Terms and Conditions");
    if (!missing.empty()) {
        std::string msg = MISSING_LEAD;
        // Each label gets a comma, the last one too: "The following fields are required:First
        // Name,Birth Day,".
        for (const auto& item : missing) msg += item + ",";
        return refuse(msg);
    }

    // Held until the return, so the e-mail and user name found free below are still free when the
    // account is added.
    std::lock_guard lock(mutex_);
    if (registrations_ >= options_.maxRegistrations)
        return refuse(std::string(FULL_LEAD) + " it holds the " + std::to_string(options_.maxRegistrations) +
                      " registrations of this run.");
    std::string email = text("email");
    // Stored and compared in lower case, so addresses differing only in case are duplicates. The
    // unsigned char matters because tolower is undefined for negative values.
    std::transform(email.begin(), email.end(), email.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const auto& [name, user] : users_)
        if (user.email == email) return refuse("Duplicate entry.");
    std::string base;
    // Takes the letters and digits of the first name and the first byte of the last name: "Mary
    // Ann" and "Lee" give "maryannl". When nothing remains, the base is "player".
    for (unsigned char c : text("first_name") + text("last_name").substr(0, 1))
        if (std::isalnum(c)) base.push_back(static_cast<char>(std::tolower(c)));
    if (base.empty()) base = "player";
    std::string name = base;
    // Numbers start at 2: if "maryannl" is taken, "maryannl2" is tried, then "maryannl3".
    for (int n = 2; users_.count(name); ++n) name = base + std::to_string(n);
    const std::string password = randomHex(4);
    // The answer is made first: nothing that fails after the account exists.
    json reply = json::object();
    reply["success"] = 1;
    reply["msg"] = "Thank you, " + text("first_name") + ". Your user name is " + name +
                   "; your password is shown on the game server's console.";
    std::string answer = reply.dump();
    ++registrations_;
    addAccount({name, password, text("first_name"), text("last_name")}, email);
    // Called with the mutex held, so the callback must not call back into this object's locking
    // methods. It is the only way the new password gets out, as the reply leaves it out.
    if (options_.onRegistered) options_.onRegistered(name, password);
    return answer;
}

}  // namespace zandrel::testserver
