#pragma once

// A profile saved in a folder of its own for the benchmark's run, so that
// what a benchmark records on it (a tutorial already seen) is kept as in the
// game, where a change that cannot be stored is taken back. The folder goes
// with it.

#include <unistd.h>

#include <filesystem>
#include <string>

#include "player/PlayerData.hpp"
#include "player/ProfileCatalogue.hpp"
#include "runtime/app/Settings.hpp"
#include "runtime/store/KeyValueStore.hpp"

namespace zandrel::bench {

class ScratchProfile {
public:
    explicit ScratchProfile(const std::string& tag)
        : dir_(std::filesystem::temp_directory_path() /
               ("zandrel-" + tag + "-bench-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir_);
        rt::Settings::setCurrent(rt::Settings{dir_.string()});
        rt::KeyValueStore::resetInstance();
        PlayerData& profile = PlayerData::instance();
        profile.setCatalogue(ProfileCatalogue::defaults());
        profile.init("bench");
    }
    ~ScratchProfile() {
        rt::KeyValueStore::resetInstance();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    ScratchProfile(const ScratchProfile&) = delete;
    ScratchProfile& operator=(const ScratchProfile&) = delete;

private:
    std::filesystem::path dir_;
};

}  // namespace zandrel::bench
