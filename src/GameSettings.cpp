/*
 * Turns environment variables and compiled-in defaults into one checked settings object, and keeps
 * the object in force for the whole process. load() works on a local copy: a variable replaces its
 * default, a helper checks it, and the first problem ends the load with an error line and no
 * settings. The check helpers share one convention: an empty string means the value is good,
 * anything else is the line to show. current() loads on first use and setCurrent() replaces the
 * stored object; both can also pass the data directory on to the runtime.
 */
#include "GameSettings.hpp"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "BuildDefaults.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/app/Settings.hpp"
#include "runtime/display/BitmapData.hpp"
#include "runtime/net/HttpClient.hpp"

namespace zandrel {

namespace {

// Both limits are themselves allowed, for each side separately. A window within them can still be
// refused by checkWindowFits, because the art is larger than the window.
constexpr int MIN_WINDOW_SIDE = 320;
constexpr int MAX_WINDOW_SIDE = rt::BitmapData::MAX_SIDE;

// Built at the first call, and empty until current() has loaded successfully or setCurrent() has
// stored something. Both reach the settings only through this function.
std::optional<GameSettings>& currentSettings() {
    static std::optional<GameSettings> settings;
    return settings;
}

// A value in quotes for an error line: control characters as \xNN, so that
// the error stays one line whatever the environment holds.
std::string inQuotes(const std::string& value) {
    static const char* const HEX = "0123456789abcdef";
    std::string out = "\"";
    for (char c : value) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test below
        // 0x20. The cast keeps UTF-8 text as it is and gives the two shifts a value from 0 to 255.
        // A line feed, 0x0a, comes out as \x0a.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            out += "\\x";
            out += HEX[u >> 4];
            out += HEX[u & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A positive decimal number without sign, spaces or leading junk.
bool parseSide(const std::string& text, int& out) {
    // Six digits at most keep the value under 1,000,000, so the int cannot overflow. Zero passes
    // here and is refused by the range check in checkWindow.
    if (text.empty() || text.size() > 6) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

// Returns an empty string and sets both sides only when every check has passed; on a problem,
// width and height keep what they held.
std::string checkWindow(const std::string& value, int& width, int& height) {
    const std::string problem = "ZANDREL_WINDOW must be WIDTHxHEIGHT with each side from " +
                                std::to_string(MIN_WINDOW_SIDE) + " to " + std::to_string(MAX_WINDOW_SIDE) +
                                " (for example 960x640), not " + inQuotes(value);
    // Splits at the first x of either case. "960x640" gives 960 and 640; "960x640x2" leaves
    // "640x2" as the height, which parseSide refuses at the second x.
    auto x = value.find_first_of("xX");
    if (x == std::string::npos) return problem;
    int w = 0, h = 0;
    if (!parseSide(value.substr(0, x), w) || !parseSide(value.substr(x + 1), h)) return problem;
    if (w < MIN_WINDOW_SIDE || w > MAX_WINDOW_SIDE || h < MIN_WINDOW_SIDE || h > MAX_WINDOW_SIDE) return problem;
    if (auto tooLarge = GameSettings::checkWindowFits(w, h, rt::BitmapData::MAX_SIDE); !tooLarge.empty())
        return tooLarge;
    width = w;
    height = h;
    return {};
}

bool isHostChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

// An https:// address with a host, an optional port and an optional path;
// no user name or password, query or fragment. A trailing "/" is dropped so
// callers can append "/controller/...".
std::string checkServerUrl(std::string& url) {
    // Built before the address is rewritten, so the message quotes what was given.
    const std::string problem = "ZANDREL_SERVER_URL must be an https:// address with a host (for example "
                                "https://game.example.org), not " + inQuotes(url);
    const std::string scheme = "https://";
    // Refuses a bare scheme, and also guarantees that the loop below never reads past the end of
    // the address.
    if (url.size() <= scheme.size()) return problem;
    for (size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return problem;
    }
    for (char c : url) {
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f) return problem;
    }
    std::string rest = url.substr(scheme.size());
    auto slash = rest.find('/');
    // Without a slash the position is npos, and substr then takes the whole rest as host and port.
    std::string authority = rest.substr(0, slash);
    std::string path = slash == std::string::npos ? "" : rest.substr(slash);
    // An @ is refused only before the first slash, so a path may hold one. A ? or # is refused
    // wherever it stands.
    if (authority.find('@') != std::string::npos || rest.find_first_of("?#") != std::string::npos) return problem;

    std::string host = authority;
    std::string port;
    // An IPv6 address is written in brackets because it has colons of its own; only a colon after
    // the closing bracket starts a port. "[::1]:8443" gives port 8443.
    if (!authority.empty() && authority[0] == '[') {
        auto close = authority.find(']');
        // A closing bracket at position 1 means "[]", an address with nothing in it.
        if (close == std::string::npos || close == 1) return problem;
        for (char c : authority.substr(1, close - 1)) {
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return problem;
        }
        std::string after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') return problem;
            port = after.substr(1);
            if (port.empty()) return problem;
        }
    } else {
        // Cuts at the first colon. A second one, as in "host:80:90", ends up in the port text
        // "80:90" and fails the digit check below.
        auto colon = authority.find(':');
        if (colon != std::string::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
            if (port.empty()) return problem;
        }
        if (host.empty() || host.front() == '.' || host.front() == '-') return problem;
        for (char c : host) {
            if (!isHostChar(c)) return problem;
        }
    }
    if (!port.empty()) {
        if (port.size() > 5) return problem;
        long number = 0;
        for (char c : port) {
            if (c < '0' || c > '9') return problem;
            number = number * 10 + (c - '0');
        }
        if (number < 1 || number > 65535) return problem;
    }
    while (!path.empty() && path.back() == '/') path.pop_back();
    url = scheme + authority + path;
    return {};
}

// The file must hold a certificate the network client can read: a bundle it
// cannot use would only fail at the first request.
std::string checkCaFile(const std::string& path) {
    // With an error code the file test reports a missing or unreachable path as false instead of
    // throwing, so the caller gets an error line.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return "ZANDREL_CA_FILE must name a readable file; " + inQuotes(path) + " is not a file";
    }
    if (rt::HttpClient::certificatesIn(path) == 0) {
        return "ZANDREL_CA_FILE must name a PEM file with at least one certificate; " + inQuotes(path) +
               " cannot be read or holds none";
    }
    return {};
}

// HOME comes through the caller's lookup, but the fallback asks the system's account database. An
// empty result means that neither gave an absolute path.
std::string homeDirectory(const std::function<const char*(const char*)>& env) {
    // A relative HOME names no directory; the account's own home stands in.
    const char* home = env("HOME");
    if (home && *home == '/') return home;
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    // getpwuid_r also returns 0 when the user has no entry, leaving found null, so both are
    // tested. The directory text lies in the local buffer and is copied into the returned string.
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir &&
        *found->pw_dir == '/') {
        return found->pw_dir;
    }
    return {};
}

}  // namespace

std::string GameSettings::checkWindowFits(int width, int height, int maxSide) {
    // Full-screen art covers the design area scaled to fill the screen in
    // landscape order, so one of its sides overhangs the window.
    const double longSide = std::max(width, height), shortSide = std::min(width, height);
    // The larger of the two ratios makes the art cover the screen in both directions. Sides are
    // compared as long and short, so 640x960 gets the same answer as 960x640.
    const double bgScale = std::max(longSide / GlobalUtil::STAGE_WIDTH, shortSide / GlobalUtil::STAGE_HEIGHT);
    // The small subtraction absorbs floating-point error: a product of 960.0000000001 stays 960
    // instead of being rounded up to 961.
    const int artWidth = static_cast<int>(std::ceil(GlobalUtil::STAGE_WIDTH * bgScale - 1e-9));
    const int artHeight = static_cast<int>(std::ceil(GlobalUtil::STAGE_HEIGHT * bgScale - 1e-9));
    if (artWidth <= maxSide && artHeight <= maxSide) return {};
    return "ZANDREL_WINDOW " + std::to_string(width) + "x" + std::to_string(height) +
           " is too large: its full-screen pictures would be " + std::to_string(artWidth) + "x" +
           std::to_string(artHeight) + ", over the " + std::to_string(maxSide) + " pixels a side this display can draw";
}

GameSettings::Result GameSettings::load(const std::function<const char*(const char*)>& getenv) {
    std::function<const char*(const char*)> env = getenv ? getenv : [](const char* name) { return std::getenv(name); };
    // An empty variable counts as unset.
    auto value = [&](const char* name) -> std::optional<std::string> {
        const char* v = env(name);
        if (!v || !*v) return std::nullopt;
        return std::string(v);
    };

    GameSettings s;
    s.serverUrl = build::kServerUrl;
    s.signSalt = build::kSignSalt;
    s.signSeparator = build::kSignSeparator;
    s.analyticsId = build::kAnalyticsId;

    Result result;
    auto fail = [&](std::string message) {
        // Leaves result.settings empty, which is how callers tell a failed load from a good one.
        result.error = std::move(message);
        return result;
    };

    if (auto v = value("ZANDREL_SERVER_URL")) s.serverUrl = *v;
    // The compiled-in address goes through the same check as one from the environment, and the
    // check trims it in place.
    if (auto problem = checkServerUrl(s.serverUrl); !problem.empty()) return fail(problem);
    if (auto v = value("ZANDREL_SIGN_SALT")) s.signSalt = *v;
    if (auto v = value("ZANDREL_SIGN_SEPARATOR")) s.signSeparator = *v;
    if (auto v = value("ZANDREL_ANALYTICS_ID")) s.analyticsId = *v;

    if (auto v = value("ZANDREL_CA_FILE")) {
        if (auto problem = checkCaFile(*v); !problem.empty()) return fail(problem);
        s.caFile = *v;
    }

    if (auto v = value("ZANDREL_DATA_DIR")) {
        std::error_code ec;
        std::filesystem::path absolute = std::filesystem::absolute(*v, ec);
        if (ec) return fail("ZANDREL_DATA_DIR " + inQuotes(*v) + " cannot be made absolute: " + ec.message());
        // Normalising works on the text alone, without following links: "saves/../data/" started
        // from /home/u becomes /home/u/data/, and the loop below drops the last slash. The root
        // "/" stays.
        s.dataDir = absolute.lexically_normal().string();
        while (s.dataDir.size() > 1 && s.dataDir.back() == '/') s.dataDir.pop_back();
    } else if (auto xdg = value("XDG_DATA_HOME"); xdg && (*xdg)[0] == '/') {
        // The base directory rules ignore a relative XDG_DATA_HOME.
        s.dataDir = *xdg + "/zandrel";
    } else {
        std::string home = homeDirectory(env);
        if (home.empty()) return fail("ZANDREL_DATA_DIR is not set and there is no home directory to default to");
        s.dataDir = home + "/.local/share/zandrel";
    }

    if (auto v = value("ZANDREL_WINDOW")) {
        // When the variable is unset, the 960 by 640 of the struct's initialisers remains.
        if (auto problem = checkWindow(*v, s.windowWidth, s.windowHeight); !problem.empty()) return fail(problem);
    }

    if (auto v = value("ZANDREL_HEADLESS")) {
        if (*v == "1") {
            s.headless = true;
        } else if (*v == "0") {
            s.headless = false;
        } else {
            return fail("ZANDREL_HEADLESS must be 1 or 0, not " + inQuotes(*v));
        }
    }

    // Reached only after every check has passed, so settings that are present are complete.
    result.settings = std::move(s);
    return result;
}

const GameSettings& GameSettings::current() {
    auto& settings = currentSettings();
    // A failed load stores nothing, so the next call reads the environment again and may succeed
    // or throw anew.
    if (!settings) {
        Result loaded = load();
        if (!loaded.settings) throw std::runtime_error(loaded.error);
        settings = std::move(loaded.settings);
        // A program that set the runtime's data directory itself keeps it.
        if (rt::Settings::current().dataDir.empty()) rt::Settings::setCurrent(rt::Settings{settings->dataDir});
    }
    return *settings;
}

// Replaces the runtime's data directory even if one is set, unlike the first load in current().
// References obtained earlier from current() see the new values, as the stored object is assigned
// in place.
void GameSettings::setCurrent(const GameSettings& settings) {
    currentSettings() = settings;
    rt::Settings::setCurrent(rt::Settings{settings.dataDir});
}

}  // namespace zandrel
