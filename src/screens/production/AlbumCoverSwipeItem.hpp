#pragma once

#include <any>
#include <functional>
#include <memory>
#include <vector>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/event/Connection.hpp"
#include "screens/misc/swipemenu/SwipeItem.hpp"
#include "screens/production/AlbumCover.hpp"

namespace zandrel {

// What the studio's carousel hands each of its two cards.
struct AlbumCoverOptions {
    double scale = 1;
    const std::vector<BitmapSequenceItemPtr>* coverBitSeq = nullptr;
    const std::vector<BitmapSequenceItemPtr>* borderBitSeq = nullptr;
    std::function<void(int albumId)> callback;
};

// One card of the studio's carousel: an album's cover. A tap (a press and a
// release on it with no movement between) reports the album's id.
class AlbumCoverSwipeItem : public SwipeItem {
public:
    // initData: an AlbumCoverOptions.
    explicit AlbumCoverSwipeItem(const std::any& initData);
    ~AlbumCoverSwipeItem() override;

    // entry: a const nlohmann::ordered_json* to an album record.
    void update(const std::any& entry) override;
    void remove() override;

    AlbumCoverPtr albumCover;
    int albumId() const { return _id; }

private:
    AlbumCoverOptions _options;
    int _id = -1;
    bool _armed = false;
    std::vector<rt::Connection> _listeners;
};

}  // namespace zandrel
