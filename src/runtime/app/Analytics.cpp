/*
 * Appends usage records to a file on the local disk, one JSON object per line. The three public
 * calls all go through append(), which stamps the time, adds the application id and opens, writes
 * and closes the file anew, so no descriptor is held between records. startSession() stores the id
 * that later records carry; records made before it have an empty one.
 */
#include "runtime/app/Analytics.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <ctime>

#include <nlohmann/json.hpp>

#include "runtime/app/Settings.hpp"

namespace rt {

namespace {

std::string& sessionApplicationId() {
    static std::string id;
    return id;
}

std::string utcTimestamp() {
    using namespace std::chrono;
    auto now = system_clock::now();
    // The calendar fields stop at whole seconds, so the milliseconds are taken apart here: 1234 ms
    // after the epoch leaves 234, and the text ends in 01.234Z.
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::time_t seconds = system_clock::to_time_t(now);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[40];
    size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(ms));
    return text;
}

// One line, one write() on a descriptor opened for appending, so lines of
// two running copies never interleave. Every failure is swallowed: usage
// records must never stop the game.
void append(const std::string& kind, const std::string& category, const std::string& action,
            const std::string& label, std::optional<double> value) {
    try {
        nlohmann::json line = {
            {"time", utcTimestamp()},
            {"kind", kind},
            {"applicationId", sessionApplicationId()},
            {"category", category},
            {"action", action},
            {"label", label},
            {"value", nullptr},
        };
        // JSON has no NaN or infinity, so such a value, like a missing one, leaves the null set
        // above.
        if (value && std::isfinite(*value)) line["value"] = *value;
        // Invalid UTF-8 in a string is replaced instead of making dump() throw, which would lose
        // the record.
        std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
        std::string path = Settings::current().dataDir + "/analytics.jsonl";
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return;
        [[maybe_unused]] ssize_t written = ::write(fd, text.data(), text.size());
        ::close(fd);
    } catch (...) {
    }
}

}  // namespace

void Analytics::startSession(const std::string& applicationId) {
    sessionApplicationId() = applicationId;
    append("sessionStart", "", "", "", std::nullopt);
}

void Analytics::endSession() { append("sessionEnd", "", "", "", std::nullopt); }

void Analytics::event(const std::string& category, const std::string& action, const std::string& label,
                      std::optional<double> value) {
    append("event", category, action, label, value);
}

}  // namespace rt
