#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "ChildReport.hpp"
#include "TempDir.hpp"
#include "runtime/app/Settings.hpp"
#include "runtime/store/KeyValueStore.hpp"

namespace {

namespace fs = std::filesystem;

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

void rawSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A store of ours with a few pages of data, its log folded into the file.
void healthyStore(const std::string& path) {
    rt::KeyValueStore store(path);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(store.set("kim", "k" + std::to_string(i), std::string(1500, 'a' + i % 26)));
}

// The shared store opened in a data directory of the test's own, with what
// it wrote on standard error.
// Opens the store in a child process, after `prepare` has limited the
// child, and returns what it met: "opened", or the refusal's message.
std::string openInChild(const std::function<void()>& prepare) {
    return reportFromChild([&] {
        prepare();
        try {
            rt::KeyValueStore::instance();
        } catch (const rt::StoreError& e) {
            return std::string(e.what());
        }
        return std::string("opened");
    });
}

class StoreAtStart : public testing::Test {
protected:
    void SetUp() override {
        saved_ = rt::Settings::current();
        rt::Settings moved = saved_;
        moved.dataDir = dir.str();
        rt::Settings::setCurrent(moved);
        rt::KeyValueStore::resetInstance();
    }
    void TearDown() override {
        rt::KeyValueStore::resetInstance();
        rt::Settings::setCurrent(saved_);
    }

    std::string openShared() {
        rt::KeyValueStore::resetInstance();
        testing::internal::CaptureStderr();
        try {
            rt::KeyValueStore::instance();
        } catch (...) {
            testing::internal::GetCapturedStderr();
            throw;
        }
        return testing::internal::GetCapturedStderr();
    }

    // The other files of the directory: what the start kept aside.
    std::vector<std::string> others() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.str())) {
            std::string name = entry.path().filename().string();
            if (name.rfind("stores.sqlite", 0) != 0) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
    std::string path = dir.file("stores.sqlite");
    rt::Settings saved_;
};

struct Damage {
    const char* name;
    std::function<void(const std::string& path)> plant;
};

const Damage DAMAGES[] = {
    {"a folder",
     [](const std::string& path) {
         fs::create_directory(path);
         writeBytes(path + "/inside.txt", "kept");
     }},
    {"an empty file", [](const std::string& path) { writeBytes(path, ""); }},
    {"a truncated store",
     [](const std::string& path) {
         healthyStore(path);
         fs::resize_file(path, 3 * 4096);
     }},
    {"zeros", [](const std::string& path) { writeBytes(path, std::string(16384, '\0')); }},
    {"random bytes", [](const std::string& path) { writeBytes(path, randomBytes(16384, 7)); }},
    {"one damaged page",
     [](const std::string& path) {
         healthyStore(path);
         std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(4096);  // page 2: the table's root
         file << std::string(4096, '\xEE');
     }},
    {"a newer layout",
     [](const std::string& path) {
         healthyStore(path);
         rawSql(path, "PRAGMA user_version = 2");
     }},
    {"a table of another layout",
     [](const std::string& path) { rawSql(path, "CREATE TABLE kv (store TEXT, entry TEXT, payload BLOB)"); }},
    {"a damaged file with its log",
     [](const std::string& path) {
         writeBytes(path, randomBytes(8192, 11));
         writeBytes(path + "-wal", randomBytes(5000, 12));
     }},
};

// Every kind of unreadable store: kept aside untouched under a new name beside
// it, named with the store on one line, a fresh store that keeps what is
// written across a restart, and the player's notice handed out once.
TEST_F(StoreAtStart, AnUnreadableStoreIsKeptAsideAndAFreshOneSaves) {
    for (const Damage& damage : DAMAGES) {
        SCOPED_TRACE(damage.name);
        fs::remove_all(dir.str());
        fs::create_directories(dir.str());
        damage.plant(path);
        const bool folder = fs::is_directory(path);
        const std::string planted = folder ? readBytes(path + "/inside.txt") : readBytes(path);
        const bool withLog = fs::exists(path + "-wal");
        const std::string plantedLog = withLog ? readBytes(path + "-wal") : "";

        std::string err;
        ASSERT_NO_THROW(err = openShared());
        auto aside = rt::KeyValueStore::takeSetAside();
        ASSERT_TRUE(aside);
        EXPECT_FALSE(rt::KeyValueStore::takeSetAside()) << "the notice is handed out once";
        EXPECT_EQ(aside->path, path);
        EXPECT_EQ(fs::path(aside->keptAs).parent_path(), fs::path(path).parent_path()) << "beside it";
        EXPECT_NE(aside->keptAs.find("stores-unreadable-"), std::string::npos) << aside->keptAs;
        EXPECT_FALSE(aside->reason.empty());

        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(path + " "), std::string::npos) << err;
        EXPECT_NE(err.find(aside->keptAs), std::string::npos) << err;

        EXPECT_EQ(fs::is_directory(aside->keptAs), folder);
        EXPECT_EQ(folder ? readBytes(aside->keptAs + "/inside.txt") : readBytes(aside->keptAs), planted)
            << "kept byte for byte";
        if (withLog) {
            EXPECT_EQ(readBytes(aside->keptAs + "-wal"), plantedLog) << "its log went with it";
        }

        ASSERT_TRUE(rt::KeyValueStore::instance().set("kim", "infoString", "after")) << "play is saved";
        ASSERT_EQ(openShared(), "") << "the fresh store opens without a word";
        EXPECT_FALSE(rt::KeyValueStore::takeSetAside());
        EXPECT_EQ(rt::KeyValueStore::instance().get("kim", "infoString"), "after");
        EXPECT_EQ(rt::KeyValueStore::instance().keys("kim"), std::vector<std::string>{"infoString"});
    }
}

// A dated name already there (from an earlier start in the same second, or
// anyone's) is never written over: the next free one is taken.
TEST_F(StoreAtStart, ADatedNameThatIsTakenIsLeftAlone) {
    std::vector<std::string> taken;
    std::time_t now = std::time(nullptr);
    for (std::time_t t : {now, now + 1}) {
        std::tm local{};
        localtime_r(&t, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        std::string name = dir.file(std::string("stores-unreadable-") + stamp + ".sqlite");
        writeBytes(name, "someone else's");
        writeBytes(name + "-wal", "someone else's log");
        taken.push_back(name);
    }
    writeBytes(path, std::string(8192, '\0'));
    openShared();
    auto aside = rt::KeyValueStore::takeSetAside();
    ASSERT_TRUE(aside);
    for (const auto& name : taken) {
        EXPECT_NE(aside->keptAs, name);
        EXPECT_EQ(readBytes(name), "someone else's");
        EXPECT_EQ(readBytes(name + "-wal"), "someone else's log");
    }
    EXPECT_EQ(readBytes(aside->keptAs), std::string(8192, '\0'));
    EXPECT_EQ(others().size(), 5u) << "two taken names with their logs and the kept store";
}

// Readable stores are opened as they are: today's (of no layout number), one
// whose last writes are still in its log after a kill, and one of this layout.
TEST_F(StoreAtStart, AReadableStoreIsNeverSetAside) {
    healthyStore(path);
    rawSql(path, "PRAGMA user_version = 0");
    EXPECT_EQ(openShared(), "");
    EXPECT_FALSE(rt::KeyValueStore::takeSetAside());
    EXPECT_EQ(rt::KeyValueStore::instance().get("kim", "k3"), std::string(1500, 'd'));
    rt::KeyValueStore::resetInstance();

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rt::KeyValueStore store(path);
        bool ok = store.set("kim", "killed", "in the log");
        kill(getpid(), SIGKILL);
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(fs::exists(path + "-wal")) << "the write is still in the log";
    EXPECT_EQ(openShared(), "");
    EXPECT_FALSE(rt::KeyValueStore::takeSetAside());
    EXPECT_EQ(rt::KeyValueStore::instance().get("kim", "killed"), "in the log");
    EXPECT_TRUE(others().empty());
}

// What the machine refuses is not the file's fault: nothing is moved, the
// start is refused with the folder's or the store's name. The child may not
// grow any file past the limit: with none, the data directory's own probe
// fails; with a few bytes, the store's log and index cannot be made.
TEST_F(StoreAtStart, AFullDiskMovesNothing) {
    healthyStore(path);
    const std::string before = readBytes(path);
    struct Case {
        rlim_t limit;
        std::string named;
    } cases[] = {{0, dir.str()}, {16, path}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        const std::string report = openInChild([&] {
            signal(SIGXFSZ, SIG_IGN);
            rlimit lim{c.limit, c.limit};
            setrlimit(RLIMIT_FSIZE, &lim);
        });
        EXPECT_NE(report.find(c.named), std::string::npos) << report;
        EXPECT_TRUE(others().empty()) << "nothing set aside";
        EXPECT_EQ(readBytes(path), before);
    }
}

// A store the game may read but not write (in a folder it may write): the
// start is refused with the store's name, nothing is moved or changed. As
// root every file is writable, so the child then plays an ordinary user.
TEST_F(StoreAtStart, AReadOnlyStoreMovesNothing) {
    healthyStore(path);
    const std::string before = readBytes(path);
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir.str(), fs::perms::all);
    const std::string report = openInChild([] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(1);
    });
    EXPECT_NE(report.find(path), std::string::npos) << report;
    EXPECT_NE(report.find("only be read"), std::string::npos) << report;
    EXPECT_TRUE(others().empty()) << "nothing set aside";
    EXPECT_EQ(readBytes(path), before);
}

}  // namespace
