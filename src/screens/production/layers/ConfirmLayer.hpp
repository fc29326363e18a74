#pragma once

#include <memory>

#include "runtime/display/Container.hpp"
#include "screens/misc/swaplist/SwapListMenu.hpp"
#include "screens/production/AlbumCover.hpp"

namespace rt {
class TextField;
}

namespace zandrel {

// The album wizard's last page: the finished cover, the album's songs in
// their order and the price, for a last look before the album is released.
class ConfirmLayer : public rt::Container {
public:
    static constexpr const char* NAME_LIST = "confirmList";
    static constexpr const char* NAME_COST = "confirmCost";

    ConfirmLayer();
    ~ConfirmLayer() override;
    void remove();

    AlbumCoverPtr albumCover;
    SwapListMenuPtr selectList;
    std::shared_ptr<rt::TextField> costDisplay;
};

}  // namespace zandrel
