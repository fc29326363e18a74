/*
 * Turns an album record into a drawn cover, and a tap into a callback with that album's id. The
 * same AlbumCover is refilled by each update, which also stores the id that the pointer listeners
 * report. The picture sets are held by pointer, not copied, so the owner must keep those vectors
 * alive while the card is updated.
 */
#include "screens/production/AlbumCoverSwipeItem.hpp"

#include <nlohmann/json.hpp>

namespace zandrel {

namespace {

using Json = nlohmann::ordered_json;

// The number passes through double and is cut toward zero, so 2.9 gives 2. A missing key or a
// value that is not a number gives the fallback.
int64_t wholeOf(const Json& record, const char* key, int64_t fallback = 0) {
    const auto it = record.find(key);
    return it != record.end() && it->is_number() ? static_cast<int64_t>(it->get<double>()) : fallback;
}

// A picture of the set for a stored index; an index from elsewhere that the
// set does not hold shows the first picture rather than nothing.
BitmapSequenceItemPtr pictureFor(const std::vector<BitmapSequenceItemPtr>* set, int64_t index) {
    if (!set || set->empty()) return nullptr;
    return index >= 0 && static_cast<size_t>(index) < set->size() ? (*set)[static_cast<size_t>(index)] : set->front();
}

}  // namespace

AlbumCoverSwipeItem::AlbumCoverSwipeItem(const std::any& initData) : SwipeItem(initData) {
    // The pointer form of any_cast gives null on a type mismatch instead of throwing; the card
    // then keeps the defaults, with no pictures and no callback.
    if (const auto* options = std::any_cast<AlbumCoverOptions>(&initData)) _options = *options;
    albumCover = std::make_shared<AlbumCover>(_options.scale);
    addChild(albumCover);
    _listeners.push_back(addEventListener(rt::EventType::PointerDown, [this](rt::Event&) { _armed = true; }));
    _listeners.push_back(addEventListener(rt::EventType::PointerMove, [this](rt::Event&) { _armed = false; }));
    _listeners.push_back(addEventListener(rt::EventType::PointerUp, [this](rt::Event&) {
        const bool tapped = _armed;
        _armed = false;
        if (tapped && _options.callback) _options.callback(_id);
    }));
}

AlbumCoverSwipeItem::~AlbumCoverSwipeItem() = default;

void AlbumCoverSwipeItem::update(const std::any& entry) {
    // The any must hold exactly a const Json*; a plain Json* does not match. An entry that is
    // refused leaves the previous album and its id in place.
    const auto* record = std::any_cast<const Json*>(&entry);
    if (!record || !*record || !(*record)->is_object()) return;
    const Json& album = **record;
    albumCover->updateCover(pictureFor(_options.coverBitSeq, wholeOf(album, "coverIndex")));
    albumCover->updateBorder(pictureFor(_options.borderBitSeq, wholeOf(album, "borderIndex")));
    const auto name = album.find("name");
    albumCover->updateTitleText(name != album.end() && name->is_string() ? name->get<std::string>() : "");
    albumCover->updateTitleColor(static_cast<uint32_t>(wholeOf(album, "titleColor", 0xFFFFFF)));
    albumCover->updateShadowColor(static_cast<uint32_t>(wholeOf(album, "shadowColor", 0xA9A9A9)));
    _id = static_cast<int>(wholeOf(album, "id", -1));
    // A press begun on the previous album must not count as a tap on this one.
    _armed = false;
}

void AlbumCoverSwipeItem::remove() {
    _listeners.clear();
    SwipeItem::remove();
    albumCover->remove();
    _options = {};
}

}  // namespace zandrel
