#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace rt {

// A stores database that could not be used as it was, and where it went.
struct SetAsideStore {
    std::string path;    // where it was (a fresh store is there now)
    std::string keptAs;  // where it is now, untouched
    std::string reason;  // why it could not be used
};

// Named stores of key-value pairs in one SQLite database. Every write is its
// own committed transaction: after set() returns true the value survives a
// crash; when it returns false nothing already stored was changed. Store
// names and keys are data, never paths. Values are bytes.
class KeyValueStore {
public:
    // The layout this version writes (the database's user_version); a file
    // of a later one is set aside at start.
    static constexpr int LAYOUT_VERSION = 1;
    // A second program holding the write lock (another copy of the game) gets
    // this long before a write gives up and reports failure.
    static constexpr int BUSY_TIMEOUT_MS = 1000;

    // The database file (stores.sqlite) in the data directory, opened on
    // first use; the directory is created when missing. A file there that
    // cannot be read as a store is set aside (StoreOpening), named in one
    // line on standard error, and a fresh one is made. Throws StoreError
    // when the store cannot be opened or made.
    static KeyValueStore& instance();
    // The same, or null when it cannot be opened (its users then read nothing
    // and write nothing).
    static KeyValueStore* tryInstance();
    // Closes the shared database (tests that change the data directory).
    static void resetInstance();
    // The file instance() set aside, handed out once so that the player is
    // told once; empty when there was none.
    static std::optional<SetAsideStore> takeSetAside();

    // Opens (creating) the database at `path`; throws StoreError when it
    // cannot, or when it could only be opened for reading.
    explicit KeyValueStore(const std::string& path);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // A read that fails is reported like an absent value, with lastError() set.
    std::optional<std::string> get(const std::string& store, const std::string& key) const;
    // The same read, telling an absent value from a failed read, so that a
    // caller never mistakes a database it cannot read for an empty one.
    enum class Read { FOUND, ABSENT, FAILED };
    Read read(const std::string& store, const std::string& key, std::string& value) const;
    bool set(const std::string& store, const std::string& key, const std::string& value);
    bool remove(const std::string& store, const std::string& key);
    bool clear(const std::string& store);
    // The keys of a store in byte order.
    std::vector<std::string> keys(const std::string& store) const;
    bool has(const std::string& store, const std::string& key) const { return get(store, key).has_value(); }

    // While on, every write fails as on a full disk (SQLite's query_only:
    // reads go on): for tests of what a refused write leaves. False when the
    // setting could not be changed.
    bool refuseWrites(bool refuse);

    // The last failure's message, for the caller to report.
    const std::string& lastError() const { return lastError_; }

private:
    enum Statement { GET, SET, REMOVE, CLEAR, KEYS, STATEMENT_COUNT };

    bool exec(const char* sql);
    // Marks a store of an earlier layout (or a new one) as of this one.
    bool markLayout();
    sqlite3_stmt* prepared(Statement which) const;
    bool fail(const char* what) const;

    sqlite3* db_ = nullptr;
    mutable sqlite3_stmt* statements_[STATEMENT_COUNT] = {};
    mutable std::string lastError_;
};

class StoreError : public std::exception {
public:
    explicit StoreError(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

}  // namespace rt
