/*
 * Answers a request from a map of entries and tracks recency in a list of their keys, most recent
 * first. The two must change together: each entry holds an iterator to its own key, and bytes_ is
 * the sum of the entries' sizes. A request first discards stale content, then makes and stores
 * what is missing, and finally trims from the back of the list.
 */
#include "quorvengine/utils/converter/ArtPictureCache.hpp"

#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/art/VectorCache.hpp"

namespace zandrel {

ArtPictureCache& ArtPictureCache::instance() {
    static ArtPictureCache cache;
    return cache;
}

void ArtPictureCache::dropStale() {
    const double scale = GlobalUtil::instance().scaleFactor;
    const std::string& language = Localization::LANGUAGE();
    const uint64_t art = rt::ArtLibrary::generation();
    if (scale == scale_ && language == language_ && art == art_) return;
    clear();
    rt::VectorCache::clearShared();
    scale_ = scale;
    language_ = language;
    art_ = art;
}

ArtPictureCache::Pictures ArtPictureCache::get(const std::string& key, const std::function<Pictures()>& make) {
    dropStale();
    if (auto it = entries_.find(key); it != entries_.end()) {
        // Splicing moves the list node without invalidating the iterator stored in the entry.
        uses_.splice(uses_.begin(), uses_, it->second.use);
        return it->second.pictures;
    }
    Entry e;
    // Made before anything is recorded, so an exception from the maker leaves the cache as it was.
    e.pictures = make();
    // Counted at 4 bytes a pixel: a 100 by 50 picture adds 20000.
    for (const auto& p : e.pictures)
        if (p && p->bitmapData)
            e.bytes += static_cast<size_t>(p->bitmapData->width()) * static_cast<size_t>(p->bitmapData->height()) * 4;
    Pictures out = e.pictures;
    // Larger than the whole budget: made for this caller only.
    if (e.bytes > budget_) return out;
    uses_.push_front(key);
    e.use = uses_.begin();
    bytes_ += e.bytes;
    entries_.emplace(key, std::move(e));
    // The new entry is at the front and fits the budget alone, so trimming stops before reaching
    // it.
    trim();
    return out;
}

BitmapSequenceItemPtr ArtPictureCache::one(const std::string& key, const std::function<BitmapSequenceItemPtr()>& make) {
    // A null picture is stored too, as an entry of zero bytes, so art that draws nothing is not
    // converted again on each request.
    auto pictures = get(key, [&] { return Pictures{make()}; });
    return pictures.empty() ? nullptr : pictures.front();
}

void ArtPictureCache::trim() {
    while (bytes_ > budget_ && !uses_.empty()) {
        auto it = entries_.find(uses_.back());
        bytes_ -= it->second.bytes;
        entries_.erase(it);
        uses_.pop_back();
    }
}

void ArtPictureCache::clear() {
    entries_.clear();
    uses_.clear();
    bytes_ = 0;
}

void ArtPictureCache::setBudget(size_t bytes) {
    budget_ = bytes;
    trim();
}

}  // namespace zandrel
