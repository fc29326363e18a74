/*
 * Keeps one shared table of lanes, filled through addChannelData and searched by id; holder owns
 * the instance that instance creates and cleanUp destroys.
 */
#include "rhythm/ChannelReference.hpp"

namespace zandrel {

std::unique_ptr<ChannelReference>& ChannelReference::holder() {
    static std::unique_ptr<ChannelReference> table;
    return table;
}

ChannelReference& ChannelReference::instance() {
    auto& table = holder();
    if (!table) table = std::make_unique<ChannelReference>();
    return *table;
}

void ChannelReference::cleanUp() { holder().reset(); }

void ChannelReference::addChannelData(int startX, int startY, int targetX, int targetY, int id, double startScale) {
    _channels.push_back(ChannelInfo{startX, startY, targetX, targetY, id, startScale});
}

// The pointer leads into the vector, so it must not be kept across addChannelData or cleanUp.
const ChannelInfo* ChannelReference::getChannelInfo(int id) const {
    for (const ChannelInfo& lane : _channels)
        if (lane.id == id) return &lane;
    return nullptr;
}

}  // namespace zandrel
