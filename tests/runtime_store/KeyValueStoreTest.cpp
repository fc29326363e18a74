/*
 * Tests the SQLite-backed key-value store on real files: what set() confirmed must read back byte
 * for byte, and a write that fails must report it and leave the old value. The fixture gives each
 * test its own directory and database path; several tests close a store and open another so that
 * reads come from the file. checkFile() inspects that file through plain SQLite, as a witness
 * apart from the store. Crashes and file-size limits are tried in a forked child, with no store
 * open at the fork, because a SQLite connection must not be carried across one.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "ChildReport.hpp"
#include "TempDir.hpp"
#include "runtime/app/Settings.hpp"
#include "runtime/store/KeyValueStore.hpp"

namespace {

// Gives 768 bytes, the values 0 to 255 three times over, so NUL, quotes and invalid UTF-8 all sit
// in the middle of a value where a text-based path would cut or alter them.
std::string everyByte() {
    std::string bytes;
    for (int round = 0; round < 3; ++round) {
        for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
    }
    return bytes;
}

// What the database file says about itself, read without our class.
struct FileCheck {
    // "ok" when SQLite finds no damage; "cannot open" or "no result" when the check itself could
    // not run.
    std::string integrity;
    std::string journalMode;
};

// Opens read-only, so a wrong path gives "cannot open" instead of creating an empty database that
// would pass the check.
FileCheck checkFile(const std::string& path) {
    FileCheck result;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        result.integrity = "cannot open";
        // SQLite usually hands out a handle even when opening fails, and that handle has to be
        // closed too.
        sqlite3_close(db);
        return result;
    }
    // Takes the first column of the first row. The text is copied into a std::string before the
    // finalize, because SQLite's pointer dies with the statement.
    auto one = [&](const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        std::string text = "no result";
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
            text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        sqlite3_finalize(stmt);
        return text;
    };
    result.integrity = one("PRAGMA integrity_check");
    result.journalMode = one("PRAGMA journal_mode");
    sqlite3_close(db);
    return result;
}

class KeyValueStoreTest : public testing::Test {
protected:
    TempDir dir;
    // Must stay below `dir`: members are initialised in the order they are declared, and this one
    // calls dir.file().
    std::string path = dir.file("stores.sqlite");
};

TEST_F(KeyValueStoreTest, BinaryValuesRoundTripAcrossReopen) {
    // Values with NUL bytes are built with an explicit length, since a plain literal would end at
    // the first NUL. The large one is 3,145,728 + 768 bytes, far more than one database page.
    const std::map<std::string, std::string> values = {
        {"every byte", everyByte()},
        {"empty", ""},
        {"nul only", std::string(5, '\0')},
        {"invalid utf-8", "\xC3\x28 \xFF\xFE \xED\xA0\x80 \xF8\x88\x80\x80\x80"},
        {"utf-16 units", std::string("\x00\x01\x61\x00\x3D\xD8\x00\xDE", 8)},
        {"large", std::string(3 << 20, 'z') + everyByte()},
    };
    {
        // The first pass reads through the connection that wrote. The scope then closes it, so the
        // second pass depends on what reached the disk.
        rt::KeyValueStore store(path);
        for (const auto& [key, value] : values) ASSERT_TRUE(store.set("bytes", key, value)) << store.lastError();
        for (const auto& [key, value] : values) EXPECT_EQ(store.get("bytes", key), value) << key;
    }
    rt::KeyValueStore reopened(path);
    for (const auto& [key, value] : values) {
        auto got = reopened.get("bytes", key);
        ASSERT_TRUE(got) << key;
        EXPECT_EQ(got->size(), value.size()) << key;
        // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of binary; the
        // size check above gives the useful hint.
        EXPECT_TRUE(*got == value) << key;
    }
    // WAL mode is recorded in the database file, which is why a separate connection can see it.
    EXPECT_EQ(checkFile(path).journalMode, "wal");
}

TEST_F(KeyValueStoreTest, NamesAndKeysAreData) {
    // SQL fragments, wildcards, a path, several scripts, an embedded NUL and the empty string.
    // Each serves both as store name and as key, giving 11 x 11 = 121 entries.
    const std::vector<std::string> hostile = {
        "guest",
        "x'); DROP TABLE kv; --",
        "\" OR 1=1 --",
        "a'b\"c;d",
        "%",
        "_",
        "*",
        "../../etc/passwd",
        "名前 이름 ชื่อ ឈ្មោះ tên",
        std::string("nul\0inside", 10),
        "",
    };
    {
        rt::KeyValueStore store(path);
        for (size_t s = 0; s < hostile.size(); ++s) {
            for (size_t k = 0; k < hostile.size(); ++k) {
                // The value spells its own position, so "4/5" can only belong to store 4, key 5,
                // and an entry that landed under another name shows up.
                ASSERT_TRUE(store.set(hostile[s], hostile[k], std::to_string(s) + "/" + std::to_string(k)))
                    << store.lastError();
            }
        }
        // Clearing one store touches no other, whatever its name looks like.
        ASSERT_TRUE(store.clear("%"));
        // As a LIKE pattern "%" would match every store and "_" any single character. Taken
        // literally, the clear drops the 11 entries of store 4 and this removal drops entry 6/5,
        // leaving 109.
        ASSERT_TRUE(store.remove("*", "_"));
    }
    rt::KeyValueStore store(path);
    std::set<std::string> expectedKeys(hostile.begin(), hostile.end());
    for (size_t s = 0; s < hostile.size(); ++s) {
        auto keys = store.keys(hostile[s]);
        // Starts from the full key set and takes away just what the two deletions above should
        // have removed.
        std::set<std::string> expected = expectedKeys;
        if (hostile[s] == "%") expected.clear();
        if (hostile[s] == "*") expected.erase("_");
        EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), expected) << "store " << s;
        for (size_t k = 0; k < hostile.size(); ++k) {
            auto got = store.get(hostile[s], hostile[k]);
            if (expected.count(hostile[k])) {
                EXPECT_EQ(got, std::to_string(s) + "/" + std::to_string(k));
            } else {
                EXPECT_FALSE(got);
            }
        }
    }
    EXPECT_EQ(checkFile(path).integrity, "ok");
}

TEST_F(KeyValueStoreTest, OverwriteRemoveAndMissing) {
    rt::KeyValueStore store(path);
    EXPECT_FALSE(store.get("player", "infoString"));
    EXPECT_FALSE(store.has("player", "infoString"));
    ASSERT_TRUE(store.set("player", "infoString", "one"));
    ASSERT_TRUE(store.set("player", "infoString", "two"));
    ASSERT_TRUE(store.set("player", "other", "x"));
    EXPECT_EQ(store.get("player", "infoString"), "two");
    // The order is part of the check. Insertion order and alphabetical order agree here, so this
    // line does not tell which of the two keys() follows.
    EXPECT_EQ(store.keys("player"), (std::vector<std::string>{"infoString", "other"}));
    ASSERT_TRUE(store.remove("player", "infoString"));
    // Removing a key that was never stored counts as success: the result says whether the
    // operation worked, not whether something was deleted.
    ASSERT_TRUE(store.remove("player", "never there"));
    EXPECT_FALSE(store.has("player", "infoString"));
    EXPECT_TRUE(store.has("player", "other"));
}

TEST_F(KeyValueStoreTest, FileThatIsNotADatabaseIsRefusedAtOpen) {
    // The temporary stream closes at the end of this statement, so all 8192 bytes are in the file
    // before the store opens it.
    std::ofstream(path, std::ios::binary) << std::string(8192, '\x5A');
    try {
        // SQLite itself opens such a file without complaint and objects at the first access, so
        // the constructor has to touch the database for the error to surface here.
        rt::KeyValueStore store(path);
        FAIL() << "opened a file that is not a database";
    } catch (const rt::StoreError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    // The constructor does not create a missing parent directory; it throws.
    EXPECT_THROW(rt::KeyValueStore(dir.file("missing-dir/stores.sqlite")), rt::StoreError);
}

// The storage filling up in the middle of a write: the child may not grow any
// file, so the write of a large value must fail, say so, and keep what was there.
TEST_F(KeyValueStoreTest, WriteOnFullStorageFailsAndKeepsOldValue) {
    {
        rt::KeyValueStore store(path);
        ASSERT_TRUE(store.set("player", "infoString", "old value"));
        ASSERT_TRUE(store.set("player", "untouched", everyByte()));
    }
    // The limit applies to a whole process, and a lowered hard limit cannot be raised again
    // without privilege, so it is set in a child that then exits.
    const std::string report = reportFromChild([&] {
        std::string line;
        try {
            rt::KeyValueStore store(path);
            store.get("player", "infoString");  // the log and the shared-memory files exist now
            uintmax_t largest = 0;
            for (const char* suffix : {"", "-wal", "-shm"}) {
                // With an error_code, a file that does not exist is skipped instead of throwing.
                std::error_code ec;
                auto size = std::filesystem::file_size(path + suffix, ec);
                if (!ec && size > largest) largest = size;
            }
            // By default SIGXFSZ kills the process that passes the limit. Ignored, it lets the
            // write fail with an error that the store can report.
            signal(SIGXFSZ, SIG_IGN);
            // No file may grow beyond the largest present one plus 4096 bytes: with a largest file
            // of 32768 bytes the limit is 36864, while the value below needs 4,194,304.
            rlim_t limit = largest + 4096;
            rlimit lim{limit, limit};
            setrlimit(RLIMIT_FSIZE, &lim);
            bool ok = store.set("player", "infoString", std::string(4 << 20, 'n'));
            // Read through the same connection, which must still be usable after the failed write.
            auto after = store.get("player", "infoString");
            // Reports outcome, value and error, separated by bars. lastError() is asked after the
            // get(), so a successful read must not wipe the reason for the failed write.
            line = std::string(ok ? "written" : "refused") + "|" + (after ? *after : "<none>") + "|" +
                     store.lastError();
        } catch (const std::exception& e) {
            line = std::string("exception|") + e.what();
        }
        return line;
    });

    // rfind() from position 0 tests for a prefix. The error text after it varies and is checked
    // just for being there.
    ASSERT_EQ(report.rfind("refused|old value|", 0), 0u) << report;
    EXPECT_GT(report.size(), std::string("refused|old value|").size()) << "lastError() must say why";
    rt::KeyValueStore store(path);
    EXPECT_EQ(store.get("player", "infoString"), "old value");
    EXPECT_EQ(store.get("player", "untouched"), everyByte());
    EXPECT_EQ(checkFile(path).integrity, "ok");
}

// Another program holding the write lock: the write gives up and says so.
TEST_F(KeyValueStoreTest, WriteWhileLockedElsewhereFailsAndKeepsOldValue) {
    rt::KeyValueStore store(path);
    ASSERT_TRUE(store.set("player", "infoString", "old value"));

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once. The INSERT relies on a table `kv` with three
    // columns, so a schema change has to be followed here.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO kv VALUES ('x', 'y', x'00');", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_FALSE(store.set("player", "infoString", "new value"));
    EXPECT_FALSE(store.lastError().empty());
    EXPECT_EQ(store.get("player", "infoString"), "old value") << "readers are not blocked by the writer";
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // The same store object writes again once the lock is gone: a refused write leaves it usable.
    EXPECT_TRUE(store.set("player", "infoString", "new value")) << store.lastError();
    EXPECT_EQ(store.get("player", "infoString"), "new value");
}

// A read that cannot be done (here a damaged table page) is told apart from
// a value that is not there, so that a profile is never taken for missing.
TEST_F(KeyValueStoreTest, FailedReadIsNotAnAbsentValue) {
    {
        rt::KeyValueStore store(path);
        ASSERT_TRUE(store.set("kim", "infoString", "profile"));
        std::string value;
        EXPECT_EQ(store.read("kim", "infoString", value), rt::KeyValueStore::Read::FOUND);
        EXPECT_EQ(value, "profile");
        EXPECT_EQ(store.read("kim", "nothing", value), rt::KeyValueStore::Read::ABSENT);
    }
    // Closing the last connection folded the log into the file; page 2 is the table.
    ASSERT_FALSE(std::filesystem::exists(path + "-wal"));
    {
        // Opening for both input and output keeps the contents; output alone would truncate the
        // file.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        // With 4096-byte pages, page 2 covers bytes 4096 to 8191. Page 1 stays intact, so the
        // store still opens and the damage shows at the read.
        file.seekp(4096);
        file << std::string(4096, '\xEE');
    }
    rt::KeyValueStore store(path);
    std::string value;
    EXPECT_EQ(store.read("kim", "infoString", value), rt::KeyValueStore::Read::FAILED);
    EXPECT_FALSE(store.lastError().empty());
    // get() gives the same empty result for a failed read and an absent key. Code that must tell
    // them apart has to use read().
    EXPECT_FALSE(store.get("kim", "infoString"));
    EXPECT_FALSE(store.set("kim", "infoString", "new")) << "a damaged table takes no writes either";
}

// Depends on `i` alone, so the parent can recompute what the child wrote. Lengths run from 200 to
// 9199: i = 0 gives 200, i = 1 gives 1177, and i = 10 wraps round to 970.
std::string burstValue(int32_t i) {
    // Lengths vary so that some writes span several pages.
    std::string value(200 + (i * 977) % 9000, '\0');
    for (size_t j = 0; j < value.size(); ++j) value[j] = static_cast<char>((i * 31 + j * 7) & 0xFF);
    return value;
}

// Joins the database fixture with an int parameter, the number of confirmations to wait for before
// the kill.
class KilledMidBurst : public KeyValueStoreTest, public testing::WithParamInterface<int> {};

// A child writes numbered values as fast as it can and reports each write
// that set() confirmed; it is killed after `GetParam()` confirmations. Every
// confirmed write must be there afterwards, and nothing may read half-written.
TEST_P(KilledMidBurst, EveryConfirmedWriteSurvives) {
    const int killAfter = GetParam();
    {
        rt::KeyValueStore store(path);
        ASSERT_TRUE(store.set("burst", "before", "kept"));
    }
    int pipeFd[2];
    ASSERT_EQ(pipe(pipeFd), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFd[0]);
        rt::KeyValueStore store(path);
        for (int32_t i = 0;; ++i) {
            // The report goes out after set() has returned, so a number in the pipe stands for a
            // finished write. -1 stands for a refused one and ends the child.
            int32_t report = store.set("burst", "k" + std::to_string(i), burstValue(i)) ? i : -1;
            // Four bytes are below the pipe's atomic limit, so a kill cannot leave half a report.
            // _exit() keeps the child from tearing down the fixture it inherited.
            if (write(pipeFd[1], &report, sizeof report) != sizeof report || report < 0) _exit(1);
        }
    }
    // Without this the parent would hold a write end itself, and the draining loop below would
    // never see the end of the pipe.
    close(pipeFd[1]);
    std::vector<int32_t> confirmed;
    int32_t number;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (static_cast<int>(confirmed.size()) < killAfter && std::chrono::steady_clock::now() < deadline &&
           read(pipeFd[0], &number, sizeof number) == sizeof number) {
        confirmed.push_back(number);
    }
    // SIGKILL cannot be caught, so the child gets no chance to close its database.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // Reports already in the pipe when the child died were confirmed too.
    while (read(pipeFd[0], &number, sizeof number) == sizeof number) confirmed.push_back(number);
    close(pipeFd[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child must have been killed mid-burst";
    // The child keeps writing while the parent reads, so there may be more confirmations than
    // asked for.
    ASSERT_GE(static_cast<int>(confirmed.size()), killAfter);
    for (size_t i = 0; i < confirmed.size(); ++i) ASSERT_EQ(confirmed[i], static_cast<int32_t>(i)) << "a write failed";

    EXPECT_EQ(checkFile(path).integrity, "ok");
    rt::KeyValueStore store(path);
    EXPECT_EQ(store.get("burst", "before"), "kept");
    for (int32_t i : confirmed) {
        auto got = store.get("burst", "k" + std::to_string(i));
        ASSERT_TRUE(got) << "confirmed write " << i << " lost";
        ASSERT_TRUE(*got == burstValue(i)) << "confirmed write " << i << " damaged";
    }
    // At most the one write in flight may be there unconfirmed, and whole.
    auto keys = store.keys("burst");
    // The two extras are "before" and one unreported write. With 37 confirmations, k0 to k36, the
    // store may also hold k37: 39 keys at most.
    EXPECT_LE(keys.size(), confirmed.size() + 2);
    for (const auto& key : keys) {
        if (key == "before") continue;
        int32_t i = std::stoi(key.substr(1));
        EXPECT_LE(i, static_cast<int32_t>(confirmed.size()));
        EXPECT_TRUE(store.get("burst", key) == burstValue(i)) << key << " half-written";
    }
    EXPECT_TRUE(store.set("burst", "after", "fine")) << store.lastError();
}

INSTANTIATE_TEST_SUITE_P(KillPoints, KilledMidBurst, testing::Values(1, 37, 400));

TEST_F(KeyValueStoreTest, InstanceLivesInTheDataDirectory) {
    rt::Settings settings = rt::Settings::current();
    rt::Settings moved = settings;
    moved.dataDir = dir.file("nested/data");
    rt::Settings::setCurrent(moved);
    // Drops any instance opened under the former settings, so that the next instance() call picks
    // up the moved directory.
    rt::KeyValueStore::resetInstance();
    {
        auto& store = rt::KeyValueStore::instance();
        // EXPECT rather than ASSERT: an early return would skip restoring the settings for later
        // tests.
        EXPECT_TRUE(store.set("lastUser", "lastUser", "kim"));
        EXPECT_EQ(&store, &rt::KeyValueStore::instance());
    }
    rt::KeyValueStore::resetInstance();
    rt::Settings::setCurrent(settings);
    // Opening the file by its full path proves both the directory and the file name that
    // instance() used.
    rt::KeyValueStore direct(dir.file("nested/data/stores.sqlite"));
    EXPECT_EQ(direct.get("lastUser", "lastUser"), "kim");
}

}  // namespace
