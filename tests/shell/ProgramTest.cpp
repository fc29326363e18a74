#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct Outcome {
    int status = -1;
    std::string stderrText;
};

// Runs the game with extra environment settings, headless, and stops it soon
// if it starts at all.
Outcome runGame(const std::string& settings) {
    std::string errFile = (std::filesystem::temp_directory_path() / "zandrel-program-test.err").string();
    std::string command = "env ZANDREL_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + settings +
                          " timeout 10 " ZANDREL_PROGRAM " 2>" + errFile;
    int raw = std::system(command.c_str());
    Outcome out;
    out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    if (FILE* f = std::fopen(errFile.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        size_t n = std::fread(buffer.data(), 1, buffer.size() - 1, f);
        out.stderrText.assign(buffer.data(), n);
        std::fclose(f);
    }
    return out;
}

}  // namespace

TEST(Program, MalformedSettingsStopTheStartWithOneLineAndStatusTwo) {
    std::string dataDir = (std::filesystem::temp_directory_path() / "zandrel-program-data").string();
    struct Case {
        std::string settings;
        std::string named;
    } cases[] = {
        {"ZANDREL_WINDOW=abc ZANDREL_DATA_DIR=" + dataDir, "ZANDREL_WINDOW"},
        {"ZANDREL_SERVER_URL=http://example.com ZANDREL_DATA_DIR=" + dataDir, "ZANDREL_SERVER_URL"},
        {"ZANDREL_DATA_DIR=/proc/zandrel-cannot-be-here", "/proc/zandrel-cannot-be-here"},
    };
    for (const auto& c : cases) {
        Outcome out = runGame(c.settings);
        EXPECT_EQ(out.status, 2) << c.settings;
        EXPECT_NE(out.stderrText.find(c.named), std::string::npos) << out.stderrText;
        EXPECT_EQ(std::count(out.stderrText.begin(), out.stderrText.end(), '\n'), 1) << out.stderrText;
    }
}
