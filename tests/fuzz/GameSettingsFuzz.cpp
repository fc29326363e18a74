// Any environment as the settings read it: the input's NUL-separated pieces
// are the variables below in order (an empty or missing piece leaves one
// unset; the CA piece is the content of a file the variable names). Either
// the settings are refused with one line naming a ZANDREL_ variable, or they
// hold what the game relies on: an https:// server address without spaces,
// credentials (an "@" in the path is allowed) or a trailing "/", an absolute
// data directory, a window of an allowed size, and every text setting as
// given.
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "GameSettings.hpp"
#include "runtime/display/BitmapData.hpp"

using zandrel::GameSettings;

namespace {

const char* const VARIABLES[] = {"ZANDREL_SERVER_URL", "ZANDREL_SIGN_SALT", "ZANDREL_SIGN_SEPARATOR",
                                 "ZANDREL_ANALYTICS_ID", "ZANDREL_CA_FILE", "ZANDREL_DATA_DIR",
                                 "XDG_DATA_HOME", "HOME", "ZANDREL_WINDOW", "ZANDREL_HEADLESS"};

const std::string& caPath() {
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("zandrel-fuzz-settings-" + std::to_string(::getpid()) + ".pem"))
                                        .string();
    static const bool removedAtExit = (std::atexit([] { std::remove(path.c_str()); }), true);
    (void)removedAtExit;
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::map<std::string, std::string> env;
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    for (const char* name : VARIABLES) {
        if (at > input.size()) break;
        size_t end = input.find('\0', at);
        if (end == std::string::npos) end = input.size();
        std::string value = input.substr(at, end - at);
        at = end + 1;
        if (value.empty()) continue;
        if (std::string(name) == "ZANDREL_CA_FILE") {
            std::ofstream(caPath(), std::ios::binary | std::ios::trunc) << value;
            value = caPath();
        }
        env[name] = value;
    }
    const auto result = GameSettings::load([&](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });
    if (!result.settings) {
        if (result.error.find("ZANDREL_") == std::string::npos || result.error.find_first_of("\r\n") != std::string::npos)
            std::abort();
        return 0;
    }
    const GameSettings& s = *result.settings;
    const std::string& url = s.serverUrl;
    if (url.size() <= 8 || url.back() == '/' || url.find_first_of("?#") != std::string::npos) std::abort();
    if (url.substr(0, url.find('/', 8)).find('@') != std::string::npos) std::abort();
    for (size_t i = 0; i < url.size(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (c <= 0x20 || c >= 0x7f || (i < 8 && std::tolower(c) != "https://"[i])) std::abort();
    }
    auto given = [&](const char* name, const std::string& value) {
        auto it = env.find(name);
        return it == env.end() || it->second == value;
    };
    if (!given("ZANDREL_SIGN_SALT", s.signSalt) || !given("ZANDREL_SIGN_SEPARATOR", s.signSeparator) ||
        !given("ZANDREL_ANALYTICS_ID", s.analyticsId) || !given("ZANDREL_CA_FILE", s.caFile))
        std::abort();
    if (s.dataDir.empty() || s.dataDir[0] != '/' || (s.dataDir.size() > 1 && s.dataDir.back() == '/')) std::abort();
    const int lo = 320, hi = rt::BitmapData::MAX_SIDE;
    if (s.windowWidth < lo || s.windowWidth > hi || s.windowHeight < lo || s.windowHeight > hi ||
        !GameSettings::checkWindowFits(s.windowWidth, s.windowHeight, hi).empty())
        std::abort();
    if (!env.count("ZANDREL_WINDOW") && (s.windowWidth != 960 || s.windowHeight != 640)) std::abort();
    if (s.headless != (env.count("ZANDREL_HEADLESS") && env["ZANDREL_HEADLESS"] == "1")) std::abort();
    return 0;
}
