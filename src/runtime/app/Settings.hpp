#pragma once

#include <functional>
#include <optional>
#include <string>

namespace rt {

// The game's settings: environment variables with defaults compiled in.
struct Settings {
    std::string serverUrl;      // ZANDREL_SERVER_URL, an https:// address
    std::string signSalt;       // ZANDREL_SIGN_SALT
    std::string signSeparator;  // ZANDREL_SIGN_SEPARATOR
    std::string analyticsId;    // ZANDREL_ANALYTICS_ID
    std::string caFile;         // ZANDREL_CA_FILE, empty when unset
    std::string dataDir;        // ZANDREL_DATA_DIR
    int windowWidth = 960;      // ZANDREL_WINDOW=WIDTHxHEIGHT
    int windowHeight = 640;
    bool headless = false;      // ZANDREL_HEADLESS=1

    // Reads the settings through `getenv` (the process environment by default).
    // An empty variable counts as unset. A malformed value gives an error
    // line naming the variable. The server address loses a trailing "/".
    // The data directory defaults to $XDG_DATA_HOME/zandrel (when that is an
    // absolute path), else ~/.local/share/zandrel.
    struct Result;
    static Result load(const std::function<const char*(const char*)>& getenv = nullptr);

    // The settings in force (loaded from the environment on first use;
    // throws std::runtime_error with the error line when that load fails).
    static const Settings& current();
    static void setCurrent(const Settings& settings);
};

struct Settings::Result {
    std::optional<Settings> settings;
    std::string error;  // one line, when settings is empty
};

// Creates the data directory if needed and checks that it can be written.
// Returns an error line, or empty on success.
std::string prepareDataDir(const std::string& dir);

}  // namespace rt
