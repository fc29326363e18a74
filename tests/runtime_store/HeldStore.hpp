#pragma once

#include <sqlite3.h>

#include <string>

#include <gtest/gtest.h>

// Another writer holding the stores database in a write transaction, so
// every write of the game to it is refused until this is destroyed.
class HeldStore {
public:
    explicit HeldStore(const std::string& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE; INSERT INTO kv VALUES ('x', 'y', x'00');", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
    }
    ~HeldStore() {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    HeldStore(const HeldStore&) = delete;
    HeldStore& operator=(const HeldStore&) = delete;

private:
    sqlite3* db_ = nullptr;
};
