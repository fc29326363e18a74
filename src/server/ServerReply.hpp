#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zandrel {

// How a request ended, as its callers tell the cases apart.
enum class ReplyOutcome {
    ACCEPTED,    // SUCCESS, a JSON object, `success` 1, and the fields the caller needs
    REFUSED,     // `success` 0
    OTHER,       // `success` of any other value, or none
    UNREADABLE,    // SUCCESS, but not a JSON object, or accepted without readable fields
    NO_ANSWER,     // ERROR or TIMEOUT
    TOO_LARGE,     // an answer longer than the client takes
    SERVER_ERROR,  // the server answered with an HTTP 5xx
};

struct LoginReply {
    ReplyOutcome outcome = ReplyOutcome::NO_ANSWER;
    std::string msg;  // the server's message when it refused, empty when none
    // When accepted:
    std::string username;
    std::string firstName;
    std::string lastName;
    std::string sessionCode;
    int assignmentCount = 0;
};

struct RegistrationReply {
    ReplyOutcome outcome = ReplyOutcome::NO_ANSWER;  // UNREADABLE also when `msg` is missing
    std::string msg;
};

struct DownloadReply {
    ReplyOutcome outcome = ReplyOutcome::NO_ANSWER;
    std::string localDataStr;  // as sent: line breaks may still be backslash-n pairs
    std::string modifyDate;
    std::string username;
};

struct PublishedSongEntry {
    std::string songName;
    std::string username;
    std::string publishDate;
    int rating = 0;  // truncated
    int zandrelSongId = 0;
};

struct SongListReply {
    ReplyOutcome outcome = ReplyOutcome::NO_ANSWER;
    std::vector<PublishedSongEntry> songs;  // when accepted: the entries read, in order
    bool complete = false;                  // false: an entry could not be read; `songs` stops before it
};

struct SongInfoReply {
    ReplyOutcome outcome = ReplyOutcome::NO_ANSWER;
    std::string dataStr;
    double rating = 0;  // as received, 0 when absent
};

struct LeaderboardEntry {
    std::string username;
    double scores = 0;       // for ordering
    std::string scoresText;  // for showing: the number as the server wrote it
};

struct LeaderboardReply {
    ReplyOutcome outcome = ReplyOutcome::NO_ANSWER;
    std::vector<LeaderboardEntry> entries;  // in the order received
    bool complete = false;                  // false: an entry could not be read; `entries` stops before it
};

struct AssignmentReply {
    ReplyOutcome outcome = ReplyOutcome::NO_ANSWER;
    int assignmentCount = 0;  // when accepted
};

// Reading the server's replies: the one place that decides what `success`
// says and how each method's fields are checked and converted. Every reader
// takes the status and text a request's callback received and never throws.
class ServerReply {
public:
    enum class Success { ONE, ZERO, OTHER };

    // The text read as a JSON object; none when it is absent, not JSON or not
    // an object (`error` then gets the reason).
    static std::optional<nlohmann::json> parse(const std::optional<std::string>& text, std::string* error = nullptr);

    // `success` compared as a number: the number 1, the text "1" and true
    // count as 1; 0, "0" and false as 0; anything else, or none, as other.
    static Success success(const nlohmann::json& reply);

    // The outcome for callers that read nothing but `success`.
    static ReplyOutcome outcome(unsigned status, const std::optional<std::string>& text);
    // Status SUCCESS, a JSON object and `success` 1.
    static bool accepted(unsigned status, const std::optional<std::string>& text);

    // A number, or a text that holds one (decimal notation).
    static std::optional<double> number(const nlohmann::json& value);

    static LoginReply readLogin(unsigned status, const std::optional<std::string>& text);
    static RegistrationReply readRegistration(unsigned status, const std::optional<std::string>& text);
    // The `policy` text of a policy reply, or none when the reply holds none.
    static std::optional<std::string> readPolicy(unsigned status, const std::optional<std::string>& text);
    static DownloadReply readDownload(unsigned status, const std::optional<std::string>& text);
    static SongListReply readSongList(unsigned status, const std::optional<std::string>& text);
    static SongInfoReply readSongInfo(unsigned status, const std::optional<std::string>& text);
    static LeaderboardReply readLeaderboard(unsigned status, const std::optional<std::string>& text);
    static AssignmentReply readAssignment(unsigned status, const std::optional<std::string>& text);
};

}  // namespace zandrel
