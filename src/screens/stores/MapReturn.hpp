#pragma once

namespace zandrel {

// The way from a store back to the town map. The map screen is not part of
// this build yet: until it is, leaving a store goes back to the title screen.
class MapReturn {
public:
    MapReturn() = delete;
    static void go();
};

}  // namespace zandrel
