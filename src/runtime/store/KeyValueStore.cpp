/*
 * Keeps one SQLite connection in a process-wide holder and serves reads and writes through
 * statements that are prepared on first use and then reused. An operation fetches its statement,
 * binds the caller's strings without copying them, steps it, and lets a scope guard reset it on
 * the way out. A failed operation leaves its message in lastError_, while a failed opening throws.
 * The constructor makes the table before any of these statements can be prepared.
 */
#include "runtime/store/KeyValueStore.hpp"

#include <sqlite3.h>

#include <cstdio>
#include <utility>

#include "runtime/app/Settings.hpp"
#include "runtime/store/StoreOpening.hpp"

namespace rt {

namespace {

std::unique_ptr<KeyValueStore>& sharedStore() {
    static std::unique_ptr<KeyValueStore> store;
    return store;
}

std::optional<SetAsideStore>& sharedSetAside() {
    static std::optional<SetAsideStore> setAside;
    return setAside;
}

// Indexed by the Statement enum, so both must keep the same order.
const char* const SQL[] = {
    "SELECT value FROM kv WHERE store = ?1 AND key = ?2",
    "INSERT INTO kv (store, key, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (store, key) DO UPDATE SET value = excluded.value",
    "DELETE FROM kv WHERE store = ?1 AND key = ?2",
    "DELETE FROM kv WHERE store = ?1",
    "SELECT key FROM kv WHERE store = ?1 ORDER BY key",
};

// SQLITE_STATIC makes SQLite keep a pointer to the caller's bytes, so the string must stay alive
// and unchanged until the statement has been stepped and its bindings cleared.
void bindText(sqlite3_stmt* stmt, int index, const std::string& text) {
    sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string columnBytes(sqlite3_stmt* stmt, int column) {
    // SQLite gives a null pointer for a zero-length blob, so an empty stored value comes out as an
    // empty string. The bytes are copied because the pointer is no longer valid after the next
    // step or reset.
    const void* data = sqlite3_column_blob(stmt, column);
    int size = sqlite3_column_bytes(stmt, column);
    if (!data || size <= 0) return {};
    return std::string(static_cast<const char*>(data), static_cast<size_t>(size));
}

// Resets a statement after use so it holds no lock and no bound buffer.
struct StatementUse {
    sqlite3_stmt* stmt;
    ~StatementUse() {
        if (stmt) {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    }
};

}  // namespace

// The holder is assigned only once opening has succeeded, so a call that throws leaves it empty
// and the next call tries again.
KeyValueStore& KeyValueStore::instance() {
    auto& store = sharedStore();
    if (!store) {
        const std::string& dir = Settings::current().dataDir;
        std::string problem = prepareDataDir(dir);
        if (!problem.empty()) throw StoreError(problem);
        auto& setAside = sharedSetAside();
        store = StoreOpening::open(dir + "/stores.sqlite", setAside);
        if (setAside) {
            std::fprintf(stderr, "zandrel: the stores database %s could not be read (%s); kept as %s, a new one was made\n",
                         setAside->path.c_str(), setAside->reason.c_str(), setAside->keptAs.c_str());
        }
    }
    return *store;
}

KeyValueStore* KeyValueStore::tryInstance() {
    try {
        return &instance();
    } catch (const StoreError&) {
        return nullptr;
    }
}

// References obtained from instance() dangle after this, and a set-aside notice nobody took is
// dropped too.
void KeyValueStore::resetInstance() {
    sharedStore().reset();
    sharedSetAside().reset();
}

std::optional<SetAsideStore> KeyValueStore::takeSetAside() { return std::exchange(sharedSetAside(), std::nullopt); }

KeyValueStore::KeyValueStore(const std::string& path) {
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, BUSY_TIMEOUT_MS);
        // A file that cannot be written is opened for reading without a word:
        // every save would then fail.
        bool writable = sqlite3_db_readonly(db_, "main") != 1;
        if (!writable) lastError_ = "it can only be read";
        // WAL keeps a committed write whole when the process dies in the next
        // one; FULL syncs the log on every commit.
        if (writable && exec("PRAGMA journal_mode = WAL") && exec("PRAGMA synchronous = FULL") &&
            exec("CREATE TABLE IF NOT EXISTS kv ("
                 " store TEXT NOT NULL, key TEXT NOT NULL, value BLOB NOT NULL,"
                 " PRIMARY KEY (store, key)) WITHOUT ROWID") &&
            markLayout()) {
            return;
        }
    }
    // Built before closing, because sqlite3_errmsg needs the handle. lastError_ is still empty
    // when the open itself failed.
    std::string message = "cannot open the stores database " + path + ": " +
                          (db_ ? (lastError_.empty() ? sqlite3_errmsg(db_) : lastError_) : "out of memory");
    // SQLite can hand out a handle even when opening fails, and the destructor does not run when
    // the constructor throws, so it is closed here.
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw StoreError(message);
}

KeyValueStore::~KeyValueStore() {
    // Statements go before the connection they belong to; finalizing one that was never prepared
    // does nothing.
    for (auto*& stmt : statements_) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    sqlite3_close_v2(db_);
}

bool KeyValueStore::markLayout() {
    sqlite3_stmt* stmt = nullptr;
    // -1 stands for a failed read. A new database reads 0 and is raised to 1; a number above
    // LAYOUT_VERSION is left as it is.
    int version = -1;
    if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        version = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    if (version < 0) return fail("cannot read the layout");
    if (version >= LAYOUT_VERSION) return true;
    return exec(("PRAGMA user_version = " + std::to_string(LAYOUT_VERSION)).c_str());
}

bool KeyValueStore::exec(const char* sql) {
    char* message = nullptr;
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        lastError_ = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool KeyValueStore::refuseWrites(bool refuse) {
    return exec(refuse ? "PRAGMA query_only = 1" : "PRAGMA query_only = 0");
}

// A failed preparation leaves the slot null, so callers must test for it, and the next use tries
// again. Operations of one kind share a statement, so one use must end before the next begins.
sqlite3_stmt* KeyValueStore::prepared(Statement which) const {
    if (!statements_[which]) {
        if (sqlite3_prepare_v3(db_, SQL[which], -1, SQLITE_PREPARE_PERSISTENT, &statements_[which], nullptr) !=
            SQLITE_OK) {
            fail("cannot prepare a statement");
            statements_[which] = nullptr;
        }
    }
    return statements_[which];
}

bool KeyValueStore::fail(const char* what) const {
    lastError_ = std::string(what) + ": " + sqlite3_errmsg(db_);
    return false;
}

std::optional<std::string> KeyValueStore::get(const std::string& store, const std::string& key) const {
    std::string value;
    if (read(store, key, value) != Read::FOUND) return std::nullopt;
    return value;
}

// Writes to value only on FOUND. The guard resets the statement after fail() has run, so the
// message still describes the failed step.
KeyValueStore::Read KeyValueStore::read(const std::string& store, const std::string& key, std::string& value) const {
    StatementUse use{prepared(GET)};
    if (!use.stmt) return Read::FAILED;
    bindText(use.stmt, 1, store);
    bindText(use.stmt, 2, key);
    int rc = sqlite3_step(use.stmt);
    if (rc == SQLITE_ROW) {
        value = columnBytes(use.stmt, 0);
        return Read::FOUND;
    }
    if (rc == SQLITE_DONE) return Read::ABSENT;
    fail("cannot read from the stores database");
    return Read::FAILED;
}

bool KeyValueStore::set(const std::string& store, const std::string& key, const std::string& value) {
    StatementUse use{prepared(SET)};
    if (!use.stmt) return false;
    bindText(use.stmt, 1, store);
    bindText(use.stmt, 2, key);
    // data() is never null, so an empty value binds as an empty blob, not NULL.
    sqlite3_bind_blob64(use.stmt, 3, value.data(), value.size(), SQLITE_STATIC);
    if (sqlite3_step(use.stmt) != SQLITE_DONE) return fail("cannot write to the stores database");
    return true;
}

bool KeyValueStore::remove(const std::string& store, const std::string& key) {
    StatementUse use{prepared(REMOVE)};
    if (!use.stmt) return false;
    bindText(use.stmt, 1, store);
    bindText(use.stmt, 2, key);
    // Deleting a key that is not there also ends in SQLITE_DONE, so it counts as success.
    if (sqlite3_step(use.stmt) != SQLITE_DONE) return fail("cannot write to the stores database");
    return true;
}

bool KeyValueStore::clear(const std::string& store) {
    StatementUse use{prepared(CLEAR)};
    if (!use.stmt) return false;
    bindText(use.stmt, 1, store);
    if (sqlite3_step(use.stmt) != SQLITE_DONE) return fail("cannot write to the stores database");
    return true;
}

std::vector<std::string> KeyValueStore::keys(const std::string& store) const {
    std::vector<std::string> result;
    StatementUse use{prepared(KEYS)};
    if (!use.stmt) return result;
    bindText(use.stmt, 1, store);
    int rc;
    while ((rc = sqlite3_step(use.stmt)) == SQLITE_ROW) result.push_back(columnBytes(use.stmt, 0));
    // After an error part way the keys gathered so far are still returned, and only lastError_
    // tells that the list is incomplete.
    if (rc != SQLITE_DONE) fail("cannot read from the stores database");
    return result;
}

}  // namespace rt
