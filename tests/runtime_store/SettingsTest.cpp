/*
 * Tests how environment variables become the game's settings, and how the data directory is
 * prepared. loadFrom() hands the loader a map in place of the process environment, so cases cannot
 * disturb one another. Two tables drive the parameterised tests: accepted environments with the
 * exact values they must give, and refused ones with the variable the error must name. A load
 * yields either settings or an error, so tests check for settings before reading a field. Tests
 * that write files do so in a temporary directory.
 */
#include <pwd.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "BuildDefaults.hpp"
#include "GameSettings.hpp"
#include "TempDir.hpp"
#include "TestCertificates.hpp"
#include "runtime/app/Settings.hpp"

namespace {

using Env = std::map<std::string, std::string>;

// The lookup behaves like getenv(): null for a name that is not in the map, but a pointer to ""
// for one set to nothing. The pointers belong to `env` and stay valid throughout the load.
zandrel::GameSettings::Result loadFrom(const Env& env) {
    return zandrel::GameSettings::load([&](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });
}

struct GoodCase {
    // Also becomes the test's name, so it must be unique within the table and made of letters and
    // digits.
    const char* label;
    Env env;
    std::string serverUrl;
    std::string dataDir;
    int width;
    int height;
    bool headless;
};

// googletest finds this by argument lookup and prints the label on a failure, not the raw bytes of
// the struct.
void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.label; }

class SettingsGood : public testing::TestWithParam<GoodCase> {};

TEST_P(SettingsGood, Loads) {
    const GoodCase& c = GetParam();
    auto result = loadFrom(c.env);
    // Has to be an ASSERT, since the next line dereferences the settings.
    ASSERT_TRUE(result.settings) << result.error;
    const zandrel::GameSettings& s = *result.settings;
    EXPECT_EQ(s.serverUrl, c.serverUrl);
    EXPECT_EQ(s.dataDir, c.dataDir);
    EXPECT_EQ(s.windowWidth, c.width);
    EXPECT_EQ(s.windowHeight, c.height);
    EXPECT_EQ(s.headless, c.headless);
}

// Taken from the build's own constant, so the table holds whatever server the build is configured
// with.
const std::string DEFAULT_URL = zandrel::build::kServerUrl;

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsGood,
    testing::Values(
        GoodCase{"defaults", {{"HOME", "/home/kim"}}, DEFAULT_URL, "/home/kim/.local/share/zandrel", 960, 640, false},
        GoodCase{"xdgDataHome", {{"HOME", "/home/kim"}, {"XDG_DATA_HOME", "/srv/data"}}, DEFAULT_URL,
                 "/srv/data/zandrel", 960, 640, false},
        GoodCase{"relativeXdgIgnored", {{"HOME", "/home/kim"}, {"XDG_DATA_HOME", "data"}}, DEFAULT_URL,
                 "/home/kim/.local/share/zandrel", 960, 640, false},
        GoodCase{"dataDirWins",
                 {{"HOME", "/home/kim"}, {"XDG_DATA_HOME", "/srv/data"}, {"ZANDREL_DATA_DIR", "/tmp/z"}},
                 DEFAULT_URL, "/tmp/z", 960, 640, false},
        GoodCase{"emptyMeansUnset",
                 {{"HOME", "/h"}, {"ZANDREL_WINDOW", ""}, {"ZANDREL_HEADLESS", ""}, {"ZANDREL_SERVER_URL", ""}},
                 DEFAULT_URL, "/h/.local/share/zandrel", 960, 640, false},
        GoodCase{"windowAndHeadless", {{"HOME", "/h"}, {"ZANDREL_WINDOW", "1920x1080"}, {"ZANDREL_HEADLESS", "1"}},
                 DEFAULT_URL, "/h/.local/share/zandrel", 1920, 1080, true},
        GoodCase{"windowBounds", {{"HOME", "/h"}, {"ZANDREL_WINDOW", "320x16384"}, {"ZANDREL_HEADLESS", "0"}},
                 DEFAULT_URL, "/h/.local/share/zandrel", 320, 16384, false},
        GoodCase{"windowLargestArt", {{"HOME", "/h"}, {"ZANDREL_WINDOW", "16384x10922"}}, DEFAULT_URL,
                 "/h/.local/share/zandrel", 16384, 10922, false},
        GoodCase{"dataDirNormalised", {{"HOME", "/h"}, {"ZANDREL_DATA_DIR", "/tmp/a/../z/"}}, DEFAULT_URL, "/tmp/z",
                 960, 640, false},
        GoodCase{"urlTrailingSlashDropped", {{"HOME", "/h"}, {"ZANDREL_SERVER_URL", "https://game.example.org/"}},
                 "https://game.example.org", "/h/.local/share/zandrel", 960, 640, false},
        GoodCase{"urlPortAndPath", {{"HOME", "/h"}, {"ZANDREL_SERVER_URL", "HTTPS://Play.example.org:8443/zg/"}},
                 "https://Play.example.org:8443/zg", "/h/.local/share/zandrel", 960, 640, false},
        GoodCase{"urlIpv6", {{"HOME", "/h"}, {"ZANDREL_SERVER_URL", "https://[::1]:8443"}}, "https://[::1]:8443",
                 "/h/.local/share/zandrel", 960, 640, false}),
    [](const auto& p) { return p.param.label; });

// A single faulty setting; HOME is left out because the test supplies it.
struct BadCase {
    const char* label;
    Env env;
    const char* variable;  // the error line must name it
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.label; }

class SettingsBad : public testing::TestWithParam<BadCase> {};

TEST_P(SettingsBad, RefusedWithOneLineNamingTheVariable) {
    const BadCase& c = GetParam();
    Env env = c.env;
    // Gives the loader a valid home, so the variable under test is the one thing left to refuse.
    // emplace() would leave a HOME set by the case alone.
    env.emplace("HOME", "/home/kim");
    auto result = loadFrom(env);
    EXPECT_FALSE(result.settings);
    EXPECT_NE(result.error.find(c.variable), std::string::npos) << result.error;
    // The message may quote the bad value, so the line-break cases in the table check that a break
    // in the value does not split the message.
    EXPECT_EQ(result.error.find('\n'), std::string::npos) << result.error;
}

// Many rows sit next to an accepted value. Width 200 is refused where 320 passes, height 20000
// where 16384 passes, and 16384x10923 where 16384x10922 passes. The last pair fits pictures with
// sides 3:2, as 10923 x 1.5 = 16384.5 is over 16384 and 10922 x 1.5 = 16383 is not. 99999999999
// does not fit in 32 bits and must be refused, not wrapped into a plausible width. Port 70000 is
// above the highest TCP port, 65535.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsBad,
    testing::Values(BadCase{"windowNoSeparator", {{"ZANDREL_WINDOW", "1280"}}, "ZANDREL_WINDOW"},
                    BadCase{"windowMissingHeight", {{"ZANDREL_WINDOW", "1280x"}}, "ZANDREL_WINDOW"},
                    BadCase{"windowMissingWidth", {{"ZANDREL_WINDOW", "x720"}}, "ZANDREL_WINDOW"},
                    BadCase{"windowZero", {{"ZANDREL_WINDOW", "0x640"}}, "ZANDREL_WINDOW"},
                    BadCase{"windowNegative", {{"ZANDREL_WINDOW", "-960x640"}}, "ZANDREL_WINDOW"},
                    BadCase{"windowPlusSign", {{"ZANDREL_WINDOW", "+960x640"}}, "ZANDREL_WINDOW"},
                    BadCase{"windowThreeParts", {{"ZANDREL_WINDOW", "960x640x2"}}, "ZANDREL_WINDOW"},
                    BadCase{"windowSpaces", {{"ZANDREL_WINDOW", "960 x 640"}}, "ZANDREL_WINDOW"},
                    BadCase{"windowTooSmall", {{"ZANDREL_WINDOW", "200x640"}}, "ZANDREL_WINDOW"},
                    BadCase{"windowTooLarge", {{"ZANDREL_WINDOW", "960x20000"}}, "ZANDREL_WINDOW"},
                    BadCase{"windowHuge", {{"ZANDREL_WINDOW", "99999999999x640"}}, "ZANDREL_WINDOW"},
                    // Full-screen pictures 16500x11000, past the largest bitmap.
                    BadCase{"windowArtTooLarge", {{"ZANDREL_WINDOW", "11000x11000"}}, "ZANDREL_WINDOW"},
                    BadCase{"windowArtTooTall", {{"ZANDREL_WINDOW", "16384x10923"}}, "ZANDREL_WINDOW"},
                    BadCase{"windowArtTooLargePortrait", {{"ZANDREL_WINDOW", "10923x16384"}}, "ZANDREL_WINDOW"},
                    BadCase{"urlPlainHttp", {{"ZANDREL_SERVER_URL", "http://game.example.org"}}, "ZANDREL_SERVER_URL"},
                    BadCase{"urlOtherScheme", {{"ZANDREL_SERVER_URL", "ftp://game.example.org"}}, "ZANDREL_SERVER_URL"},
                    BadCase{"urlNoScheme", {{"ZANDREL_SERVER_URL", "game.example.org"}}, "ZANDREL_SERVER_URL"},
                    BadCase{"urlNoHost", {{"ZANDREL_SERVER_URL", "https://"}}, "ZANDREL_SERVER_URL"},
                    BadCase{"urlPathOnly", {{"ZANDREL_SERVER_URL", "https:///controller"}}, "ZANDREL_SERVER_URL"},
                    BadCase{"urlCredentials", {{"ZANDREL_SERVER_URL", "https://me:pw@game.example.org"}},
                            "ZANDREL_SERVER_URL"},
                    BadCase{"urlPortZero", {{"ZANDREL_SERVER_URL", "https://game.example.org:0"}}, "ZANDREL_SERVER_URL"},
                    BadCase{"urlPortTooBig", {{"ZANDREL_SERVER_URL", "https://game.example.org:70000"}},
                            "ZANDREL_SERVER_URL"},
                    BadCase{"urlQuery", {{"ZANDREL_SERVER_URL", "https://game.example.org/?a=1"}}, "ZANDREL_SERVER_URL"},
                    BadCase{"urlSpace", {{"ZANDREL_SERVER_URL", "https://game example.org"}}, "ZANDREL_SERVER_URL"},
                    // A value with line breaks still gives one line.
                    BadCase{"urlLineBreak", {{"ZANDREL_SERVER_URL", "https://a.example.org\nb"}}, "ZANDREL_SERVER_URL"},
                    BadCase{"windowLineBreak", {{"ZANDREL_WINDOW", "960x640\r\n"}}, "ZANDREL_WINDOW"},
                    BadCase{"headlessLineBreak", {{"ZANDREL_HEADLESS", "1\n"}}, "ZANDREL_HEADLESS"},
                    BadCase{"headlessWord", {{"ZANDREL_HEADLESS", "yes"}}, "ZANDREL_HEADLESS"},
                    BadCase{"headlessTwo", {{"ZANDREL_HEADLESS", "2"}}, "ZANDREL_HEADLESS"},
                    BadCase{"caFileMissing", {{"ZANDREL_CA_FILE", "/nonexistent/ca.pem"}}, "ZANDREL_CA_FILE"},
                    BadCase{"caFileDirectory", {{"ZANDREL_CA_FILE", "/"}}, "ZANDREL_CA_FILE"}),
    [](const auto& p) { return p.param.label; });

// The file has to contain a certificate that can be read in full; existing and looking like PEM is
// not enough.
TEST(Settings, CaFileMustHoldACertificate) {
    using zandrel::testserver::TestCertificates;
    TempDir dir;
    // Certificate and key come from separate calls and need not match, because no case puts them
    // in the same file.
    const std::string cert = TestCertificates::makeCa("settings test").certPem;
    const std::string key = TestCertificates::makeCa("settings test").keyPem;
    struct Case {
        const char* label;
        std::string text;
        // Whether the load must succeed with this text in the file.
        bool kept;
    } cases[] = {
        {"certificate", cert, true},
        {"certificateAfterComments", "# our private server\n" + cert, true},
        {"beginLineOnly", "-----BEGIN CERTIFICATE-----\n", false},
        {"truncated", cert.substr(0, cert.size() / 2), false},
        {"keyOnly", key, false},
        {"text", "not a certificate\n", false},
    };
    // "truncated" keeps the opening line and loses the second half, so looking for the BEGIN
    // marker alone would wrongly accept it. "certificateAfterComments" shows that text ahead of
    // the marker is allowed.
    for (const auto& c : cases) {
        std::string ca = dir.file(std::string(c.label) + ".pem");
        // The temporary stream is closed at the end of the statement, so the loader finds the
        // complete text.
        std::ofstream(ca) << c.text;
        auto result = loadFrom({{"HOME", "/h"}, {"ZANDREL_CA_FILE", ca}});
        EXPECT_EQ(result.settings.has_value(), c.kept) << c.label << ": " << result.error;
        if (result.settings) {
            // The setting holds the path as given, not the certificate's contents.
            EXPECT_EQ(result.settings->caFile, ca);
        } else {
            EXPECT_NE(result.error.find("ZANDREL_CA_FILE"), std::string::npos) << result.error;
            EXPECT_EQ(result.error.find('\n'), std::string::npos) << result.error;
        }
    }
}

// With a relative HOME the loader turns to the account's home in the password database. Joining
// "kim" as it stands would make the data directory depend on where the game was started.
TEST(Settings, ARelativeHomeIsNotTakenForTheDataDirectory) {
    struct passwd* account = getpwuid(getuid());
    // The expected paths below are built from this entry, so the test needs an account with an
    // absolute home directory.
    ASSERT_TRUE(account && account->pw_dir && account->pw_dir[0] == '/');
    for (const char* home : {"0", "kim", "./h"}) {
        auto result = loadFrom({{"HOME", home}});
        ASSERT_TRUE(result.settings) << result.error;
        EXPECT_EQ(result.settings->dataDir, std::string(account->pw_dir) + "/.local/share/zandrel") << home;
    }
}

// A relative ZANDREL_DATA_DIR is resolved against the working directory, unlike a relative
// XDG_DATA_HOME, which is ignored. The "." is removed as well: started in /work, "saves/./kim"
// becomes /work/saves/kim.
TEST(Settings, RelativeDataDirIsMadeAbsolute) {
    auto result = loadFrom({{"HOME", "/h"}, {"ZANDREL_DATA_DIR", "saves/./kim"}});
    ASSERT_TRUE(result.settings) << result.error;
    EXPECT_EQ(result.settings->dataDir, (std::filesystem::current_path() / "saves/kim").string());
}

// checkWindowFits() takes width, height and the largest picture side, and returns an empty string
// when the window fits, otherwise a message.
TEST(Settings, WindowMustFitTheDisplaysLargestPicture) {
    // Widened to 3:2, the pictures for this window would be 1920x1280, well under 4096.
    EXPECT_EQ(zandrel::GameSettings::checkWindowFits(1920, 1080, 4096), "");
    // One pixel taller and the pictures grow wider than the window, past the limit.
    EXPECT_NE(zandrel::GameSettings::checkWindowFits(4096, 2731, 4096), "");
    // The same limit with the sides swapped: a portrait window is measured by its width, and 2731
    // x 1.5 = 4096.5 is just over.
    EXPECT_NE(zandrel::GameSettings::checkWindowFits(2731, 4096, 4096), "");
    // The largest height that passes at this width: 2730 x 1.5 = 4095, so the pictures need not be
    // wider than the window.
    EXPECT_EQ(zandrel::GameSettings::checkWindowFits(4096, 2730, 4096), "");
}

// These values are compared exactly as given, with no trimming or rewriting; when unset, the salt
// and the analytics id come from the build's constants.
TEST(Settings, OtherValuesPassThrough) {
    auto result = loadFrom({{"HOME", "/h"},
                            {"ZANDREL_SIGN_SALT", "s4lt"},
                            {"ZANDREL_SIGN_SEPARATOR", "::"},
                            {"ZANDREL_ANALYTICS_ID", "kiosk-7"}});
    ASSERT_TRUE(result.settings) << result.error;
    EXPECT_EQ(result.settings->signSalt, "s4lt");
    EXPECT_EQ(result.settings->signSeparator, "::");
    EXPECT_EQ(result.settings->analyticsId, "kiosk-7");
    auto defaults = loadFrom({{"HOME", "/h"}});
    ASSERT_TRUE(defaults.settings);
    EXPECT_EQ(defaults.settings->signSalt, zandrel::build::kSignSalt);
    EXPECT_EQ(defaults.settings->analyticsId, zandrel::build::kAnalyticsId);
}

// prepareDataDir() reports through its return value: an empty string for success, otherwise the
// error text. It creates every missing level of the path.
TEST(PrepareDataDir, CreatesNestedDirectories) {
    TempDir dir;
    std::string nested = dir.file("a/b/c");
    EXPECT_EQ(rt::prepareDataDir(nested), "");
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    // Nothing is left behind by the write check.
    EXPECT_TRUE(std::filesystem::is_empty(nested));
    // The game can call this at each start, so a directory that is already there has to count as
    // success.
    EXPECT_EQ(rt::prepareDataDir(nested), "") << "an existing directory is fine";
}

// Covers a path that is itself a file and one that would need a file as its parent. Neither can
// become a directory, and the one-line error must name the path that was asked for.
TEST(PrepareDataDir, RefusesAPathThroughAFile) {
    TempDir dir;
    std::ofstream(dir.file("plain")) << "x";
    for (std::string bad : {dir.file("plain"), dir.file("plain/sub")}) {
        std::string error = rt::prepareDataDir(bad);
        EXPECT_NE(error.find(bad), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    // An empty path is refused too, instead of being read as the working directory.
    EXPECT_NE(rt::prepareDataDir(""), "");
}

}  // namespace
