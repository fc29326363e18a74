/*
 * Gives a test its own empty directory for the lifetime of one object, named after the running
 * test and the process id so that parallel test processes do not share it.
 */
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

// A fresh directory per test under the test's data directory, removed afterwards.
class TempDir {
public:
    TempDir() {
        const char* base = std::getenv("ZANDREL_DATA_DIR");
        std::filesystem::path root = base && *base ? base : std::filesystem::temp_directory_path();
        std::filesystem::create_directories(root);
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info ? info->name() : "test") + "-" + std::to_string(getpid());
        // Names of parameterized tests hold slashes, as in "ScoreComboAndPercentage/3", which
        // would otherwise make nested directories.
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        path_ = root / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // With an error_code a failed removal cannot throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string str() const { return path_.string(); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};
