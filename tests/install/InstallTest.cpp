#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const kAppId = "org.zandrel.Zandrel";

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

int run(const std::string& command) {
    int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// A copy of this build installed with DESTDIR into a fresh temporary folder
// and then moved to another place in it, so that the game runs neither from
// the prefix it was installed for nor from where it was put.
class Installed {
public:
    Installed() {
        std::string pattern = (fs::temp_directory_path() / "zandrel-install-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        root_ = pattern;
        const fs::path stage = root_ / "stage";
        status_ = run("DESTDIR=" + quoted(stage) + " " ZANDREL_CMAKE " --install " ZANDREL_BUILD_DIR
                      " --component game --prefix /opt/zandrel >" + quoted(root_ / "install.log") + " 2>&1");
        std::error_code ec;
        fs::rename(stage / "opt" / "zandrel", prefix(), ec);
        if (ec) status_ = -1;
    }
    ~Installed() {
        std::error_code ec;
        if (!root_.empty()) fs::remove_all(root_, ec);
    }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;

    bool ok() const { return !root_.empty() && status_ == 0; }
    std::string log() const { return readText(root_ / "install.log"); }
    fs::path root() const { return root_; }
    fs::path prefix() const { return root_ / "game"; }
    fs::path data() const { return prefix() / "share" / "zandrel"; }

private:
    fs::path root_;
    int status_ = -1;
};

// The width and height in a PNG's header, or 0x0 when it is not a PNG.
std::pair<int, int> pngSize(const fs::path& path) {
    std::string bytes = readText(path);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
    auto be32 = [&](size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
    };
    return {be32(16), be32(20)};
}

// The command of the launcher entry's Exec key.
std::string launcherCommand(const fs::path& desktopFile) {
    std::istringstream lines(readText(desktopFile));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Exec=", 0) == 0) return line.substr(5);
    return {};
}

// Lines on stderr other than the one a machine without a sound device gets.
std::vector<std::string> unexpectedLines(const std::string& text) {
    static const std::regex sound("zandrel: no sound( device)? \\(.*\\); the game goes on silently");
    std::vector<std::string> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!std::regex_match(line, sound)) out.push_back(line);
    return out;
}

bool mountNamespaceAvailable() { return run("unshare --mount --map-root-user true >/dev/null 2>&1") == 0; }

// Starts `command` the way a launcher does (the installed bin folder on PATH,
// only ZANDREL_HEADLESS and a data folder set) in a mount namespace of its
// own where tmpfs covers the build and the source tree.
pid_t startWithoutTrees(const Installed& copy, const std::string& command, const fs::path& errFile) {
    // A sanitized build's leak suppressions live in the source tree, which is
    // hidden: the game reads a copy beside the installed one instead.
    std::string lsanOptions;
    if (const char* lsan = std::getenv("LSAN_OPTIONS")) {
        static const std::regex supp("suppressions=([^:]+)");
        lsanOptions = lsan;
        std::smatch m;
        if (std::regex_search(lsanOptions, m, supp)) {
            const fs::path copied = copy.root() / "lsan.supp";
            std::error_code ignored;
            fs::copy_file(m[1].str(), copied, fs::copy_options::overwrite_existing, ignored);
            lsanOptions = m.prefix().str() + "suppressions=" + copied.string() + m.suffix().str();
        }
    }
    pid_t pid = fork();
    if (pid != 0) return pid;
    int fd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) dup2(fd, 2);
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
    setenv("ZANDREL_HEADLESS", "1", 1);
    setenv("ZANDREL_DATA_DIR", (copy.root() / "player").c_str(), 1);
    const char* path = std::getenv("PATH");
    setenv("PATH", ((copy.prefix() / "bin").string() + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
    if (!lsanOptions.empty()) setenv("LSAN_OPTIONS", lsanOptions.c_str(), 1);
    // Exit 97: the trees could not be hidden.
    const char* script =
        "for d in \"$1\" \"$2\"; do [ -d \"$d\" ] && { mount -t tmpfs tmpfs \"$d\" || exit 97; }; done; "
        "[ -e \"$1/CMakeCache.txt\" ] || [ -e \"$2/CMakeLists.txt\" ] && exit 97; exec $3";
    execlp("unshare", "unshare", "--mount", "--map-root-user", "sh", "-c", script, "sh", ZANDREL_BUILD_DIR,
           ZANDREL_SOURCE_DIR, command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
}

// Waits until each file of `names` in the folder `inotify` watches has been
// read and closed, or the deadline, or the end of `pid` (its status in `raw`).
bool waitForReads(int inotify, const std::set<std::string>& names, pid_t pid, int& raw, Clock::time_point deadline) {
    std::set<std::string> left = names;
    std::array<char, 8192> buffer{};
    while (!left.empty() && Clock::now() < deadline) {
        if (waitpid(pid, &raw, WNOHANG) == pid) return false;
        ssize_t n = ::read(inotify, buffer.data(), buffer.size());
        if (n <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            if (event->len > 0) left.erase(event->name);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return left.empty();
}

TEST(Install, TheInstalledGameStartsFromItsLauncherWithoutTheTrees) {
    Installed copy;
    ASSERT_TRUE(copy.ok()) << copy.log();

    // The launcher entry, the AppStream data and the icons.
    const fs::path share = copy.prefix() / "share";
    const fs::path desktop = share / "applications" / (std::string(kAppId) + ".desktop");
    const fs::path metainfo = share / "metainfo" / (std::string(kAppId) + ".metainfo.xml");
    EXPECT_EQ(run("desktop-file-validate " + quoted(desktop)), 0);
    EXPECT_EQ(run("appstreamcli validate --no-net " + quoted(metainfo) + " >/dev/null"), 0);
    EXPECT_TRUE(fs::is_regular_file(share / "icons/hicolor/scalable/apps" / (std::string(kAppId) + ".svg")));
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        auto name = std::to_string(size) + "x" + std::to_string(size);
        EXPECT_EQ(pngSize(share / "icons/hicolor" / name / "apps" / (std::string(kAppId) + ".png")),
                  std::make_pair(size, size))
            << name;
    }

    if (!mountNamespaceAvailable()) GTEST_SKIP() << "no mount namespace here: the trees cannot be hidden";
    const std::string command = launcherCommand(desktop);
    ASSERT_FALSE(command.empty());

    // The title's art, read from the installed copy.
    int inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(inotify, 0);
    ASSERT_GE(inotify_add_watch(inotify, (copy.data() / "art").c_str(), IN_CLOSE_NOWRITE), 0);
    const fs::path errFile = copy.root() / "stderr.txt";
    pid_t pid = startWithoutTrees(copy, command, errFile);
    ASSERT_GT(pid, 0);
    int raw = 0;
    bool title = waitForReads(
        inotify, {"StartBackground.svg", "StartSplashLogo.svg", "StartSplashBand.svg", "StartSplashManager.svg"}, pid,
        raw, Clock::now() + std::chrono::seconds(60));
    ::close(inotify);
    bool running = waitpid(pid, &raw, WNOHANG) == 0;
    if (running) {
        // A few frames of the title, then the end a desktop's logout sends.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        kill(pid, SIGTERM);
        auto deadline = Clock::now() + std::chrono::seconds(30);
        while (waitpid(pid, &raw, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &raw, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    const std::string err = readText(errFile);
    EXPECT_TRUE(title) << "the title's art was never read from " << copy.data() << "\n" << err;
    EXPECT_TRUE(running) << "ended before SIGTERM\n" << err;
    ASSERT_TRUE(WIFEXITED(raw)) << "killed by signal " << (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0) << "\n" << err;
    ASSERT_NE(WEXITSTATUS(raw), 97) << "the build and source trees could not be hidden\n" << err;
    EXPECT_EQ(WEXITSTATUS(raw), 0) << err;
    EXPECT_EQ(unexpectedLines(err), std::vector<std::string>{}) << err;
}

// The build tree stays reachable here: the installed copy must not fall back on it.
TEST(Install, AFileMissingFromTheInstalledCopyStopsTheStartWithItsName) {
    Installed copy;
    ASSERT_TRUE(copy.ok()) << copy.log();
    const fs::path errFile = copy.root() / "stderr.txt";
    for (const char* file : {"art/StartSplashLogo.svg", "art/GameKesh.clip.json", "music/BGMHub.ogg",
                             "music/TallimoSong1.chart.json", "text/localization.xml", "text/badwords.txt",
                             "fonts/fonts.conf", "installed-files"}) {
        const fs::path path = copy.data() / file;
        const fs::path aside = copy.root() / "aside";
        fs::rename(path, aside);
        int status = run("env ZANDREL_HEADLESS=1 ZANDREL_DATA_DIR=" + quoted(copy.root() / "player") + " timeout 20 " +
                         quoted(copy.prefix() / "bin" / "zandrel") + " 2>" + quoted(errFile));
        fs::rename(aside, path);
        const std::string err = readText(errFile);
        EXPECT_EQ(status, 2) << file << ": " << err;
        EXPECT_EQ(err, "zandrel: the installed file " + path.string() + " is missing or unreadable\n") << file;
    }
}

}  // namespace
