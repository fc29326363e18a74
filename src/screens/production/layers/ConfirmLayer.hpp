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
    static constexpr const char* LOC_COST = "vtStr102";
    static constexpr const char* ART_LIST = "SelectListBack";
    static constexpr const char* NAME_LIST = "confirmList";
    static constexpr const char* NAME_COST = "confirmCost";
    // Design units from the wizard's middle.
    static constexpr double COVER_X = -220;
    static constexpr double COVER_Y = -50;
    static constexpr double COVER_SCALE = 0.8;
    static constexpr double LIST_X = 220;
    static constexpr double LIST_Y = -30;
    static constexpr double COST_Y = 172;
    static constexpr double COST_SIZE = 30;
    static constexpr uint32_t COST_RGB = 0x2B2140;

    ConfirmLayer();
    ~ConfirmLayer() override;
    void remove();

    AlbumCoverPtr albumCover;
    SwapListMenuPtr selectList;
    std::shared_ptr<rt::TextField> costDisplay;
};

}  // namespace zandrel
