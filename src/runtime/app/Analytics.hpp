#pragma once

#include <optional>
#include <string>

namespace rt {

// Usage analytics kept on the machine: sessions and events appended as JSON
// lines to analytics.jsonl in the data directory. Nothing leaves the machine.
class Analytics {
public:
    static void startSession(const std::string& applicationId);
    static void endSession();
    static void event(const std::string& category, const std::string& action = "", const std::string& label = "",
                      std::optional<double> value = std::nullopt);
};

}  // namespace rt
