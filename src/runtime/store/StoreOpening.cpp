#include "runtime/store/StoreOpening.hpp"

#include <fcntl.h>
#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>

namespace rt {

namespace {

namespace fs = std::filesystem;

// The log and the index that belong to a database file; the log first, so
// that a file is never left beside a log that is not its own.
constexpr const char* COMPANIONS[] = {"-wal", "-shm"};

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// A rename that never replaces what is at `to`.
bool renameNoReplace(const std::string& from, const std::string& to, int& error) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    error = errno;
    // File systems without the flag: the name was free a moment ago.
    if ((error == EINVAL || error == ENOSYS) && !exists(to) && std::rename(from.c_str(), to.c_str()) == 0) return true;
    if (error == EINVAL || error == ENOSYS) error = errno;
    return false;
}

std::string dateStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// The check's report runs to a line per page: its start, on one line.
std::string oneLine(std::string text) {
    constexpr size_t LONGEST = 120;
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    if (text.size() > LONGEST) text = text.substr(0, LONGEST) + "...";
    return text;
}

// A damaged file or one of another layout is the file's fault; anything
// else (a lock, the disk, permissions, memory) is the machine's.
bool isFileFault(int rc) {
    int primary = rc & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_ERROR;
}

// The first column of the first row of a statement, with the step's result.
std::string firstValue(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    const unsigned char* value = rc == SQLITE_ROW ? sqlite3_column_text(stmt, 0) : nullptr;
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    sqlite3_finalize(stmt);
    return text;
}

// Inspects a database file on a read-only connection.
std::string inspect(const std::string& path) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> closing(db, sqlite3_close_v2);
    if (db) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, KeyValueStore::BUSY_TIMEOUT_MS);
    }
    const auto problem = [&](int code) {
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        if (!isFileFault(code)) throw StoreError("cannot read the stores database " + path + ": " + message);
        return message;
    };
    if (rc != SQLITE_OK) return problem(rc);
    std::string check = firstValue(db, "PRAGMA quick_check", rc);
    if (rc != SQLITE_ROW) return problem(rc);
    if (check != "ok") return "damaged: " + oneLine(check);
    std::string version = firstValue(db, "PRAGMA user_version", rc);
    if (rc != SQLITE_ROW) return problem(rc);
    if (std::stoll(version) > KeyValueStore::LAYOUT_VERSION) return "written by a newer version (layout " + version + ")";
    firstValue(db, "SELECT count(*) FROM (SELECT store, key, value FROM kv LIMIT 1)", rc);
    if (rc != SQLITE_ROW) return problem(rc);
    return {};
}

}  // namespace

std::string StoreOpening::fault(const std::string& path) {
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) return {};
    if (fs::is_directory(status)) return "it is a folder";
    if (!fs::is_regular_file(status)) return "it is not a file";
    if (fs::file_size(path, ec) == 0 && !ec) return "it is empty";
    return inspect(path);
}

std::string StoreOpening::keepAside(const std::string& path) {
    fs::path original(path);
    std::string base = (original.parent_path() / original.stem()).string() + "-unreadable-" + dateStamp();
    std::string extension = original.extension().string();
    for (int n = 1;; ++n) {
        std::string keptAs = base + (n > 1 ? "-" + std::to_string(n) : "") + extension;
        bool taken = exists(keptAs);
        for (const char* suffix : COMPANIONS) taken = taken || exists(keptAs + suffix);
        if (taken) continue;
        int error = 0;
        bool moved = true;
        for (const char* suffix : COMPANIONS) {
            if (exists(path + suffix)) moved = moved && renameNoReplace(path + suffix, keptAs + suffix, error);
        }
        if (moved && renameNoReplace(path, keptAs, error)) return keptAs;
        // Taken between the look and the move: the next name.
        if (error == EEXIST || error == ENOTEMPTY) continue;
        throw StoreError("cannot move the unreadable stores database " + path + " aside to " + keptAs + ": " +
                         std::strerror(error));
    }
}

std::unique_ptr<KeyValueStore> StoreOpening::open(const std::string& path, std::optional<SetAsideStore>& setAside) {
    setAside.reset();
    if (std::string reason = fault(path); !reason.empty()) setAside = SetAsideStore{path, keepAside(path), reason};
    return std::make_unique<KeyValueStore>(path);
}

}  // namespace rt
