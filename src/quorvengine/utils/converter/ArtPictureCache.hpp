#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"

namespace zandrel {

// Pictures rasterised from art, kept across screens so that a screen built
// again (or another that shows the same art) does not rasterise it again: one
// entry per art, variant, scale and frame, under a key its maker chooses. The
// least recently used entries go when the total passes the budget; all go
// when the stage's scale, the language or the art a name loads changes
// (and with them the rasters live art shares, VectorCache's).
// The pictures are shared: whoever gets them must not draw into them.
class ArtPictureCache {
public:
    using Pictures = std::vector<BitmapSequenceItemPtr>;
    static constexpr size_t DEFAULT_BUDGET = 96u << 20;

    static ArtPictureCache& instance();

    // The pictures kept under `key`, made by `make` when there are none.
    Pictures get(const std::string& key, const std::function<Pictures()>& make);
    // The same for a single picture (null: the art draws nothing).
    BitmapSequenceItemPtr one(const std::string& key, const std::function<BitmapSequenceItemPtr()>& make);
    void clear();
    // Also drops the least recently used entries down to it at once.
    void setBudget(size_t bytes);
    size_t bytes() const { return bytes_; }
    size_t entries() const { return entries_.size(); }

private:
    struct Entry {
        Pictures pictures;
        size_t bytes = 0;
        std::list<std::string>::iterator use;
    };
    void dropStale();
    void trim();

    std::unordered_map<std::string, Entry> entries_;
    std::list<std::string> uses_;  // most recent first
    size_t bytes_ = 0;
    size_t budget_ = DEFAULT_BUDGET;
    double scale_ = 0;
    std::string language_;
    uint64_t art_ = 0;
};

}  // namespace zandrel
