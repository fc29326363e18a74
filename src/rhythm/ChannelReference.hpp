#pragma once

#include <memory>
#include <vector>

#include "rhythm/ChannelInfo.hpp"

namespace zandrel {

// The lanes of the gig in progress, in the order added.
class ChannelReference {
public:
    // Created on first use, and again after cleanUp.
    static ChannelReference& instance();
    // Drops the lanes and the instance.
    static void cleanUp();

    void addChannelData(int startX, int startY, int targetX, int targetY, int id, double startScale = 1);
    // The first lane with that id, or null.
    const ChannelInfo* getChannelInfo(int id) const;

private:
    static std::unique_ptr<ChannelReference>& holder();

    std::vector<ChannelInfo> _channels;
};

}  // namespace zandrel
