#include "runtime/app/Assets.hpp"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "runtime/BuildDefaults.hpp"

namespace rt {

namespace fs = std::filesystem;

namespace {

// A relative path that stays inside the assets folder: not absolute, no ".."
// component, no empty name and no NUL.
bool isSafeRelative(const std::string& relative) {
    if (relative.empty() || relative.find('\0') != std::string::npos) return false;
    fs::path path(relative);
    if (path.is_absolute() || path.has_root_name() || path.has_root_directory()) return false;
    // Compared component by component, so "a..b" is accepted while "a/../b" is not.
    for (const auto& part : path) {
        if (part == "..") return false;
    }
    return true;
}

fs::path programDir() {
    std::error_code ec;
    fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return program.parent_path();
}

fs::path programAssetsDir() {
    fs::path dir = programDir();
    return dir.empty() ? dir : dir / "assets";
}

// PREFIX/share/zandrel for a program in PREFIX/bin; the program does not move
// while it runs, so this is looked up once.
const fs::path& installedAssetsDir() {
    static const fs::path dir = [] {
        fs::path program = programDir();
        if (program.empty()) return fs::path();
        fs::path candidate = (program.parent_path() / "share" / "zandrel").lexically_normal();
        std::error_code ec;
        return fs::is_directory(candidate, ec) ? candidate : fs::path();
    }();
    return dir;
}

}  // namespace

std::string Assets::path(const std::string& relative) {
    if (!isSafeRelative(relative)) return {};
    if (const fs::path& installed = installedAssetsDir(); !installed.empty()) return (installed / relative).string();
    std::error_code ec;
    for (const fs::path& base : {fs::path(build::kBuildAssetsDir), fs::path(build::kSourceAssetsDir), programAssetsDir()}) {
        if (base.empty()) continue;
        fs::path candidate = base / relative;
        if (fs::exists(candidate, ec)) return candidate.string();
    }
    return (fs::path(build::kSourceAssetsDir) / relative).string();
}

bool Assets::exists(const std::string& relative) {
    std::string full = path(relative);
    std::error_code ec;
    return !full.empty() && fs::exists(full, ec);
}

std::string Assets::missingInstalledFile() {
    const fs::path& installed = installedAssetsDir();
    if (installed.empty()) return {};
    const fs::path list = installed / kListedFiles;
    std::ifstream in(list);
    if (!in) return list.string();
    std::error_code ec;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        fs::path file = installed / line;
        // An unsafe line names a file outside the copy: the list is damaged.
        if (!isSafeRelative(line) || !fs::is_regular_file(file, ec) || !std::ifstream(file)) return file.string();
    }
    return {};
}

}  // namespace rt
