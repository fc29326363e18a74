/*
 * Checks the analytics log and the asset lookup against real files. The analytics tests point the
 * process-wide settings at a temporary directory, let the calls write there, and read the log back
 * as one JSON document per line. The asset test puts a probe file into the source and build asset
 * directories in turn, to see which one a relative name resolves to.
 */
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "TempDir.hpp"
#include "runtime/BuildDefaults.hpp"
#include "runtime/app/Analytics.hpp"
#include "runtime/app/Assets.hpp"
#include "runtime/app/Settings.hpp"

namespace {

// Swaps the data directory in the process-wide settings for the length of a scope. Declare it
// after the TempDir it points into: locals are destroyed in reverse order, so the old settings are
// back before the directory object goes.
class WithDataDir {
public:
    explicit WithDataDir(const std::string& dir) : saved_(rt::Settings::current()) {
        rt::Settings moved = saved_;
        moved.dataDir = dir;
        rt::Settings::setCurrent(moved);
    }
    ~WithDataDir() { rt::Settings::setCurrent(saved_); }

private:
    rt::Settings saved_;
};

// A malformed line makes parse() throw and fails the test; a missing file gives an empty list,
// which the caller's size check catches.
std::vector<nlohmann::json> readLines(const std::string& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

TEST(Analytics, SessionsAndEventsAreJsonLines) {
    TempDir dir;
    WithDataDir data(dir.str());
    rt::Analytics::startSession("app-1");
    rt::Analytics::event("mapScreen");
    // The line feed in the label must be written escaped. Written raw, it would split this record
    // over two lines and break the parsing above.
    rt::Analytics::event("gameScreen", "network", "restart \"quoted\"\n", 3.5);
    rt::Analytics::endSession();

    auto lines = readLines(dir.file("analytics.jsonl"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["kind"], "sessionStart");
    EXPECT_EQ(lines[1]["kind"], "event");
    EXPECT_EQ(lines[1]["category"], "mapScreen");
    EXPECT_EQ(lines[1]["action"], "");
    EXPECT_TRUE(lines[1]["value"].is_null());
    EXPECT_EQ(lines[2]["action"], "network");
    EXPECT_EQ(lines[2]["label"], "restart \"quoted\"\n");
    EXPECT_EQ(lines[2]["value"], 3.5);
    EXPECT_EQ(lines[3]["kind"], "sessionEnd");
    for (const auto& line : lines) {
        EXPECT_EQ(line["applicationId"], "app-1");
        EXPECT_EQ(line["time"].get<std::string>().size(), std::string("2024-01-01T00:00:00.000Z").size());
    }
}

TEST(Analytics, UnwritableLogIsIgnored) {
    TempDir dir;
    std::ofstream(dir.file("file")) << "x";
    // The parent of this path is a regular file, so the directory cannot be created, whatever
    // rights the test runs with.
    WithDataDir data(dir.file("file/below-a-file"));
    EXPECT_NO_THROW({
        rt::Analytics::startSession("app");
        rt::Analytics::event("category", "action", "label", 1);
        rt::Analytics::endSession();
    });
}

TEST(Assets, FindsSourceTreeFilesAndRefusesEscapes) {
    std::filesystem::create_directories(rt::build::kSourceAssetsDir);
    // The process id keeps test processes running at the same time from sharing a probe file.
    const std::string probe = "assets-probe-" + std::to_string(getpid()) + ".txt";
    std::string sourcePath = std::string(rt::build::kSourceAssetsDir) + "/" + probe;
    std::ofstream(sourcePath) << "x";
    EXPECT_EQ(rt::Assets::path(probe), sourcePath);
    EXPECT_TRUE(rt::Assets::exists(probe));

    // Generated files in the build tree win over the sources.
    std::filesystem::create_directories(rt::build::kBuildAssetsDir);
    std::string buildPath = std::string(rt::build::kBuildAssetsDir) + "/" + probe;
    std::ofstream(buildPath) << "y";
    EXPECT_EQ(rt::Assets::path(probe), buildPath);
    std::filesystem::remove(buildPath);
    std::filesystem::remove(sourcePath);

    EXPECT_FALSE(rt::Assets::exists(probe));
    EXPECT_EQ(rt::Assets::path("art/none.svg"), std::string(rt::build::kSourceAssetsDir) + "/art/none.svg");
    // Refusal goes by the ".." component, not by where the path ends up: "a/../b" stays inside the
    // assets and is still refused.
    for (const char* bad : {"/etc/passwd", "../CMakeLists.txt", "art/../../x", "art/..", "", "a/../b"}) {
        EXPECT_EQ(rt::Assets::path(bad), "") << bad;
        EXPECT_FALSE(rt::Assets::exists(bad)) << bad;
    }
    EXPECT_NE(rt::Assets::path("art/..x/./y.svg"), "") << "a name that merely starts with dots is fine";
}

}  // namespace
