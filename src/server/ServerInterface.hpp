#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "server/RequestHandler.hpp"
#include "server/ServerProfile.hpp"

namespace zandrel {

// The game-server client: one operation per server method. Every operation
// sends one request at once and returns; its callback later receives the
// status and the reply text (RequestHandler). It holds the session: the
// session code and the logged-in flag.
class ServerInterface {
public:
    using Callback = RequestHandler::Callback;

    static constexpr const char* GAME_CONTROLLER = "/controller/vt_game_ctrl.php";
    static constexpr const char* REGISTRATION_CONTROLLER = "/controller/registration_ctrl.php";

    struct Config {
        std::string baseUrl;  // https://host[:port], with or without a final "/"
        std::string signSalt;
        std::string signSeparator;
    };

    // The fields of the registration form, sent as they stand.
    struct RegistrationForm {
        std::string firstName;
        std::string lastName;
        std::string email;
        std::string parentEmail;
        std::string parentName;
        std::string gender;
        int month = 0;
        int day = 0;
        int year = 0;
        std::string parentFirstName;
        std::string parentLastName;
        int tnc = 0;
    };

    // The game's client, on the game's queue and the settings.
    static ServerInterface& instance();

    ServerInterface(RequestHandler& handler, Config config, const ServerProfile* profile = nullptr);
    ServerInterface(const ServerInterface&) = delete;
    ServerInterface& operator=(const ServerInterface&) = delete;

    // The session code that signs every game-method request; empty until a login.
    const std::string& key() const { return _key; }
    void setKey(std::string key) { _key = std::move(key); }
    // False until an online login; clearing it empties the session code too.
    bool loggedIn() const { return _loggedIn; }
    void setLoggedIn(bool loggedIn);

    // The profile that game methods read; without one they end with ERROR.
    void setProfile(const ServerProfile* profile) { _profile = profile; }
    const ServerProfile* profile() const { return _profile; }

    void login(const std::string& userName, const std::string& password, Callback callback);
    void getRegistrationInfo(Callback callback);
    void sendRegistration(const RegistrationForm& form, Callback callback);
    void downloadData(Callback callback);
    void uploadData(Callback callback);
    void publishSong(int songId, Callback callback);
    void getSongList(const std::string& filter, int page, Callback callback);
    void getSongInfo(int zandrelSongId, Callback callback);
    void rateSong(int zandrelSongId, int rating, Callback callback);
    void sendSongScore(int zandrelSongId, int score, Callback callback);
    void getLeaderboards(int zandrelSongId, Callback callback);
    void submitAchievement(int achievementId, Callback callback);
    void submitAssignment(int assignmentId, Callback callback);
    // The profile summary; the answer is read and dropped.
    void submitProfileInfo();

    // Walks the objects and lists of a parsed reply; it has no effect.
    static void displayObjectContent(const nlohmann::json& object, int depth = 0);

    // The `request` text of a game method: {"method":…,"params":{"data":…,"enc_data":…}}
    // with `payload` standing in it character for character.
    static std::string envelope(const std::string& method, const std::string& payload, const std::string& signature);
    // The compact JSON text of a value; text that is not UTF-8 is replaced, never refused.
    static std::string compact(const nlohmann::ordered_json& value);

private:
    std::string controllerUrl(const char* path) const;
    void sendGameMethod(const std::string& method, const nlohmann::ordered_json& data, Callback callback);

    RequestHandler& _handler;
    Config _config;
    const ServerProfile* _profile;
    std::string _key;
    bool _loggedIn = false;
};

}  // namespace zandrel
