#pragma once

#include <memory>
#include <optional>
#include <string>

#include "runtime/store/KeyValueStore.hpp"

namespace rt {

// Opens the game's stores database at start. A file there that this version
// cannot read as a store (a folder, an empty file, not a database, damaged
// pages, a newer layout) is renamed beside it under a dated name that nothing
// holds yet, with its log, and a fresh store is made in its place. What the
// machine refuses (a read-only file, a full disk) moves nothing and throws
// StoreError.
class StoreOpening {
public:
    static std::unique_ptr<KeyValueStore> open(const std::string& path, std::optional<SetAsideStore>& setAside);

    // Why the file at `path` is not a store this version reads, inspected
    // without writing to it; empty when it is one or when there is none.
    // Throws StoreError when it cannot be inspected at all.
    static std::string fault(const std::string& path);
    // Renames the file (and its log and index) to a free dated name beside
    // it and returns that name; throws StoreError when it cannot.
    static std::string keepAside(const std::string& path);
};

}  // namespace rt
