/*
 * Turns a relative asset name into a full path by trying three base folders in turn and taking the
 * first where it exists. path() rejects names that could leave the folder before touching the
 * disk. exists() builds on it but checks the disk again, because path() also returns a fallback
 * for files found nowhere.
 */
#include "runtime/app/Assets.hpp"

#include <filesystem>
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

fs::path programAssetsDir() {
    std::error_code ec;
    fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return program.parent_path() / "assets";
}

}  // namespace

std::string Assets::path(const std::string& relative) {
    if (!isSafeRelative(relative)) return {};
    std::error_code ec;
    for (const fs::path& base : {fs::path(build::kBuildAssetsDir), fs::path(build::kSourceAssetsDir), programAssetsDir()}) {
        // The program's folder is empty when its link could not be read; joining to it would
        // search the working directory.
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

}  // namespace rt
