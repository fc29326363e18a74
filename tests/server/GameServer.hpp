#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace httplib {
struct Request;
struct Response;
class ContentReader;
}  // namespace httplib

namespace zandrel::testserver {

class PolledListener;
class RequestRouter;

struct Account {
    std::string name;
    std::string password;
    std::string firstName;
    std::string lastName;
};

struct GameServerOptions {
    std::string signSalt;
    std::string signSeparator;
    std::vector<Account> accounts;
    int pageSize = 10;
    // Told of every account that a registration makes (name, password).
    std::function<void(const std::string&, const std::string&)> onRegistered;
    // What one run takes at most; past it a registration or a new song is refused.
    int maxRegistrations = 1000;
    int maxPublishedSongs = 1000;
    // What one account may send: its own published songs, and the size of a
    // song's chart and title.
    int maxSongsPerAccount = 50;
    std::size_t maxChartBytes = 64 * 1024;
    std::size_t maxTitleBytes = 200;
    // A TLS handshake, and each request, must arrive whole within these
    // times, however slowly their bytes come.
    int handshakeTimeoutMs = 5000;
    int requestTimeoutMs = 10000;
    // Requests answered at once; a connection holds no thread while it waits.
    int workerThreads = 8;
    // Connections open at once; more wait to be taken.
    int maxConnections = 4096;
    // Bytes of requests read but not yet answered, in all connections; a
    // connection whose request would pass it is ended.
    std::size_t maxBufferedBytes = 256 * 1024 * 1024;
};

// The game server for the tests and for local play: both controllers over
// HTTPS on 127.0.0.1, everything held in memory. Every game method but the
// login must carry a valid signature of its data made with the session code
// of the user it names.
class GameServer {
public:
    // The server ids of the franchise songs, in the order of their local ids -1, -2, ...
    static const std::vector<int>& franchiseSongIds();
    // The longest request body taken.
    static constexpr std::size_t MAX_BODY_BYTES = 2 * 1024 * 1024;

    explicit GameServer(GameServerOptions options);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Listens on 127.0.0.1:`port` (0: a free one) with the PEM files and
    // answers in threads of its own. Returns the port, or -1 (see error()).
    int start(const std::string& certFile, const std::string& keyFile, int port = 0);
    void stop();
    const std::string& error() const { return error_; }

    // What the server holds, for the tests.
    std::string sessionCode(const std::string& user) const;
    std::set<int> achievements(const std::string& user) const;
    int assignmentCount(const std::string& user) const;
    // coins, savings, fame, band_level as last sent; empty when none.
    std::vector<int64_t> representation(const std::string& user) const;
    int requestsRefusedForSignature() const;

    // One request of either controller, as its form variables; the JSON answer.
    std::string handleGame(const std::multimap<std::string, std::string>& form);
    std::string handleRegistration(const std::multimap<std::string, std::string>& form);

private:
    struct Song {
        int64_t id = 0;
        std::string owner;
        int64_t localId = 0;
        std::string name;
        std::string dataStr;
        std::string publishDate;
        int64_t order = 0;  // publishing order, for the newest list
        std::map<std::string, int> ratings;
        std::map<std::string, int64_t> bestScores;
    };
    struct User {
        Account account;
        std::string passwordSalt;
        std::string passwordHash;
        std::string email;
        std::string sessionCode;
        bool hasProgress = false;
        std::string progress;
        std::string modifyDate;
        std::set<int> achievements;
        int assignmentCount = 0;
        std::vector<int64_t> representation;
    };

    void addAccount(const Account& account, const std::string& email = {});
    bool passwordMatches(const User& user, const std::string& password) const;
    double ratingOf(const Song& song) const;
    std::string gameMethod(const std::string& userName, const std::string& method, const nlohmann::ordered_json& data);
    // Reads the body of a request to `handler` and answers with its reply.
    void serve(httplib::Response& res, const httplib::ContentReader& reader,
               std::string (GameServer::*handler)(const std::multimap<std::string, std::string>&));

    GameServerOptions options_;
    mutable std::mutex mutex_;
    std::map<std::string, User> users_;
    std::map<int64_t, Song> songs_;
    int64_t nextSongId_ = 5000001;
    int64_t publishCount_ = 0;
    int registrations_ = 0;
    int publishedSongs_ = 0;
    int refusedSignatures_ = 0;
    std::string error_;
    std::unique_ptr<RequestRouter> router_;
    std::unique_ptr<PolledListener> listener_;
};

}  // namespace zandrel::testserver
