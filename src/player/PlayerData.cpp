#include "player/PlayerData.hpp"

namespace zandrel {

PlayerData& PlayerData::instance() {
    static PlayerData data{Enforcer{}};
    return data;
}

}  // namespace zandrel
