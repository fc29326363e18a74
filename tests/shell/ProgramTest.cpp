#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

struct Outcome {
    int status = -1;
    std::string stderrText;
};

// Runs the game with extra environment settings, headless, and stops it soon
// if it starts at all.
Outcome runGame(const std::string& settings) {
    // One file per process: the cases of this program run side by side.
    std::string errFile =
        (std::filesystem::temp_directory_path() / ("zandrel-program-test-" + std::to_string(::getpid()) + ".err"))
            .string();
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

struct Ending {
    bool exited = false;  // by exit, not by a signal or a hang
    int status = -1;
    std::string stderrText;
};

// Starts the game headless, lets it reach its frame loop, sends `signal` and
// waits for the end (a game still running after 60 s is killed and counts as hung).
Ending endBySignal(int signal) {
    namespace fs = std::filesystem;
    const std::string errFile = (fs::temp_directory_path() / ("zandrel-ending-" + std::to_string(signal) + ".err")).string();
    const std::string dataDir = std::string(ZANDREL_TEST_DATA_DIR) + "/ending";
    pid_t pid = fork();
    if (pid == 0) {
        int fd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) dup2(fd, 2);
        setenv("ZANDREL_HEADLESS", "1", 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("ZANDREL_DATA_DIR", dataDir.c_str(), 1);
        execl(ZANDREL_PROGRAM, ZANDREL_PROGRAM, static_cast<char*>(nullptr));
        _exit(127);
    }
    Ending out;
    if (pid < 0) return out;
    int raw = 0;
    std::this_thread::sleep_for(std::chrono::seconds(3));
    if (waitpid(pid, &raw, WNOHANG) == 0) {
        kill(pid, signal);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (waitpid(pid, &raw, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &raw, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    out.exited = WIFEXITED(raw);
    out.status = out.exited ? WEXITSTATUS(raw) : -1;
    std::ifstream err(errFile);
    std::stringstream text;
    text << err.rdbuf();
    out.stderrText = text.str();
    return out;
}

}  // namespace

// SIGINT and SIGTERM come in as the quit event a closed window sends: the
// game takes itself down in order and exits 0, without a fault (the
// sanitizer build reports one as a failing exit and a message on stderr).
// A window's own close cannot be produced without a display server; SDL
// follows it, for the last window, with this same quit event.
TEST(Program, TerminationSignalsEndTheGameCleanly) {
    for (int signal : {SIGTERM, SIGINT}) {
        Ending out = endBySignal(signal);
        EXPECT_TRUE(out.exited) << "signal " << signal << ": " << out.stderrText;
        EXPECT_EQ(out.status, 0) << "signal " << signal << ": " << out.stderrText;
        EXPECT_EQ(out.stderrText.find("Sanitizer"), std::string::npos) << out.stderrText;
        EXPECT_EQ(out.stderrText.find("runtime error"), std::string::npos) << out.stderrText;
    }
}

TEST(Program, MalformedSettingsStopTheStartWithOneLineAndStatusTwo) {
    std::string dataDir = (std::filesystem::temp_directory_path() / "zandrel-program-data").string();
    std::string noCertificate = (std::filesystem::temp_directory_path() / "zandrel-program-no-cert.pem").string();
    std::ofstream(noCertificate) << "-----BEGIN CERTIFICATE-----\nnot one\n-----END CERTIFICATE-----\n";
    struct Case {
        std::string settings;
        std::string named;
    } cases[] = {
        {"ZANDREL_WINDOW=abc ZANDREL_DATA_DIR=" + dataDir, "ZANDREL_WINDOW"},
        {"ZANDREL_SERVER_URL=http://example.com ZANDREL_DATA_DIR=" + dataDir, "ZANDREL_SERVER_URL"},
        {"ZANDREL_DATA_DIR=/proc/zandrel-cannot-be-here", "/proc/zandrel-cannot-be-here"},
        // Full-screen pictures of 16500x11000 could not be made two seconds later.
        {"ZANDREL_WINDOW=11000x11000 ZANDREL_DATA_DIR=" + dataDir, "ZANDREL_WINDOW"},
        {"ZANDREL_CA_FILE=" + noCertificate + " ZANDREL_DATA_DIR=" + dataDir, "ZANDREL_CA_FILE"},
    };
    for (const auto& c : cases) {
        Outcome out = runGame(c.settings);
        EXPECT_EQ(out.status, 2) << c.settings;
        EXPECT_NE(out.stderrText.find(c.named), std::string::npos) << out.stderrText;
        EXPECT_EQ(std::count(out.stderrText.begin(), out.stderrText.end(), '\n'), 1) << out.stderrText;
    }
}
