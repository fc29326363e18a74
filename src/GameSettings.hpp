#pragma once

#include <functional>
#include <optional>
#include <string>

namespace zandrel {

// The game's settings: environment variables with defaults compiled in.
struct GameSettings {
    std::string serverUrl;      // ZANDREL_SERVER_URL, an https:// address
    std::string signSalt;       // ZANDREL_SIGN_SALT
    std::string signSeparator;  // ZANDREL_SIGN_SEPARATOR
    std::string analyticsId;    // ZANDREL_ANALYTICS_ID
    std::string caFile;         // ZANDREL_CA_FILE, empty when unset
    std::string dataDir;        // ZANDREL_DATA_DIR, always absolute
    int windowWidth = 960;      // ZANDREL_WINDOW=WIDTHxHEIGHT
    int windowHeight = 640;
    bool headless = false;      // ZANDREL_HEADLESS=1

    // Sent with every request to the game server.
    static constexpr const char* USER_AGENT = "Zandrel";

    // Reads the settings through `getenv` (the process environment by default).
    // An empty variable counts as unset. A malformed value gives an error
    // line naming the variable. The server address loses a trailing "/".
    // The data directory defaults to $XDG_DATA_HOME/zandrel (when that is an
    // absolute path), else ~/.local/share/zandrel; a relative one is taken
    // from the directory the game was started in and made absolute.
    struct Result;
    static Result load(const std::function<const char*(const char*)>& getenv = nullptr);

    // An error line when full-screen art for a window of this size would be
    // larger than `maxSide` pixels a side (the largest picture there can be),
    // else empty.
    static std::string checkWindowFits(int width, int height, int maxSide);

    // The settings in force (loaded from the environment on first use;
    // throws std::runtime_error with the error line when that load fails).
    static const GameSettings& current();
    // Also hands the runtime its data directory.
    static void setCurrent(const GameSettings& settings);
};

struct GameSettings::Result {
    std::optional<GameSettings> settings;
    std::string error;  // one line, when settings is empty
};

}  // namespace zandrel
