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
#include <vector>

#include "runtime/store/KeyValueStore.hpp"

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
Ending endBySignal(int signal, const std::string& dataDir = std::string(ZANDREL_TEST_DATA_DIR) + "/ending") {
    namespace fs = std::filesystem;
    // One file per process and signal: the tests of this program run side by side.
    const std::string errFile =
        (fs::temp_directory_path() /
         ("zandrel-ending-" + std::to_string(::getpid()) + "-" + std::to_string(signal) + ".err"))
            .string();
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

// The program with a stores database it cannot read: it starts, names the
// file and where it was kept on one line, and plays on a fresh store.
TEST(Program, AnUnreadableStoreIsKeptAsideAndTheGameStarts) {
    namespace fs = std::filesystem;
    const std::string dataDir = std::string(ZANDREL_TEST_DATA_DIR) + "/unreadable-store";
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    std::ofstream(dataDir + "/stores.sqlite", std::ios::binary) << std::string(16384, '\0');
    Ending out = endBySignal(SIGTERM, dataDir);
    EXPECT_TRUE(out.exited) << out.stderrText;
    EXPECT_EQ(out.status, 0) << out.stderrText;
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(dataDir))
        if (entry.path().filename().string().rfind("stores-unreadable-", 0) == 0) kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u) << out.stderrText;
    std::ifstream in(kept[0], std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), std::string(16384, '\0'));
    size_t line = out.stderrText.find(dataDir + "/stores.sqlite ");
    ASSERT_NE(line, std::string::npos) << out.stderrText;
    EXPECT_NE(out.stderrText.find(kept[0].string(), line), std::string::npos) << out.stderrText;
    EXPECT_EQ(out.stderrText.find("stores database", line + 1), std::string::npos) << "one line: " << out.stderrText;
}

// A full disk at start (no file may grow past 512 bytes, so the stores
// database cannot make its log): one line naming the store, status 2, and
// the store as it was.
TEST(Program, AFullDiskAtStartStopsWithOneLineAndKeepsTheStore) {
    namespace fs = std::filesystem;
    const std::string dataDir = std::string(ZANDREL_TEST_DATA_DIR) + "/full-disk";
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    const std::string store = dataDir + "/stores.sqlite";
    ASSERT_TRUE(rt::KeyValueStore(store).set("kim", "infoString", std::string(3000, 'k')));
    ASSERT_TRUE(fs::exists(store));
    std::ifstream before(store, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>());
    Outcome out = runGame("sh -c 'trap \"\" XFSZ; ulimit -f 1; exec \"$0\" \"$@\"' env ZANDREL_DATA_DIR=" + dataDir);
    EXPECT_EQ(out.status, 2) << out.stderrText;
    EXPECT_NE(out.stderrText.find(store), std::string::npos) << out.stderrText;
    EXPECT_EQ(std::count(out.stderrText.begin(), out.stderrText.end(), '\n'), 1) << out.stderrText;
    std::ifstream after(store, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()), bytes);
    for (const auto& entry : fs::directory_iterator(dataDir))
        EXPECT_EQ(entry.path().filename().string().rfind("stores-unreadable-", 0), std::string::npos);
}
