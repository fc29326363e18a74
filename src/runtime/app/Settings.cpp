/*
 * Holds one process-wide settings value and checks that a data directory is usable. current() and
 * setCurrent() share a function-local static, so a reference obtained from current() shows later
 * changes. prepareDataDir() neither reads nor alters that value.
 */
#include "runtime/app/Settings.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace rt {

namespace {

Settings& currentSettings() {
    static Settings settings;
    return settings;
}

}  // namespace

const Settings& Settings::current() { return currentSettings(); }

void Settings::setCurrent(const Settings& settings) { currentSettings() = settings; }

std::string prepareDataDir(const std::string& dir) {
    namespace fs = std::filesystem;
    if (dir.empty()) return "the data directory is not set";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return "cannot create the data directory " + dir + ": " + ec.message();
    if (!fs::is_directory(dir, ec)) return "the data directory " + dir + " is not a directory";

    // Write access is what matters, so try it rather than reading mode bits.
    std::string probe = dir + "/.write-test-" + std::to_string(getpid());
    // O_EXCL refuses an existing file, so the probe never overwrites one that is already there.
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return "cannot write in the data directory " + dir + ": " + std::strerror(errno);
    bool written = ::write(fd, "ok", 2) == 2;
    // close() and unlink() may change errno, so the write's reason is kept for the message.
    int savedErrno = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    if (!written) return "cannot write in the data directory " + dir + ": " + std::strerror(savedErrno);
    return {};
}

}  // namespace rt
