#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Container.hpp"
#include "screens/misc/swaplist/SwapListHandler.hpp"

namespace rt {
class TextField;
}

namespace zandrel {

// The album wizard's second page: the player drags eight of the songs that
// are on no album yet from the list on the right into the album's list on
// the left, in the order they will play; the price follows the choice.
class SongsLayer : public rt::Container {
public:
    using Json = nlohmann::ordered_json;

    static constexpr struct {
        const char *select, *source, *cost;
    } NAME{.select = "selectList", .source = "sourceList", .cost = "songsCost"};
    static constexpr int ALBUM_SONGS = 8;
    static constexpr double OVER_CASH_ALPHA = 0.5;

    // rowBackgrounds: the two row pictures, for even and odd places; shared,
    // they must outlive the page.
    explicit SongsLayer(const std::vector<BitmapSequenceItemPtr>& rowBackgrounds);
    ~SongsLayer() override;

    // The album's list emptied, the price 0, and the other list filled anew
    // from the profile's songs that are on no album.
    void reset();
    // What the album's list reports (SwapListMenu's ADD, REMOVE, REPOPULATE).
    void updateSelectList(int reason, const SwapListItemPtr& row);
    const std::vector<SwapListItemPtr>& getSelectList() const;
    int64_t getCost() const { return _currentCost; }
    void remove();

    // The price of one song record: 15 for every second and 21 for every loop, truncated.
    static int64_t songPrice(const Json& song);
    // One row per record of `songs` (each with `name` and `id`), the two
    // backgrounds alternating from the first.
    static std::vector<SwapListItemPtr> rowsOf(const Json& songs, const std::vector<BitmapSequenceItemPtr>& backs);

    const SwapListMenuPtr& selectList() const { return _selectList; }
    const SwapListMenuPtr& sourceList() const { return _sourceList; }
    const std::shared_ptr<SwapListHandler>& handler() const { return _handler; }
    const std::shared_ptr<rt::TextField>& costText() const { return _costText; }

private:
    void showCost();

    const std::vector<BitmapSequenceItemPtr>& _rowBackgrounds;
    std::shared_ptr<SwapListHandler> _handler;
    SwapListMenuPtr _selectList;
    SwapListMenuPtr _sourceList;
    std::shared_ptr<rt::TextField> _costText;
    int64_t _currentCost = 0;
};

}  // namespace zandrel
