#pragma once

#include <string>

namespace rt {

// What the runtime is told by the program that runs on it: where its stores
// and its log live.
struct Settings {
    std::string dataDir;  // an absolute path; empty until the program sets it

    static const Settings& current();
    static void setCurrent(const Settings& settings);
};

// Creates the data directory if needed and checks that it can be written.
// Returns an error line, or empty on success.
std::string prepareDataDir(const std::string& dir);

}  // namespace rt
