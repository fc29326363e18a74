#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display/Container.hpp"
#include "screens/misc/AnimatedBitmapSequence.hpp"

namespace zandrel {

// The places to perform and the stage of a gig: the current area, its
// per-area lookups, and the venue's background with the six band members.
class BackgroundReference {
public:
    enum : int { DINER, CAFE, BISTRO, PARK, MALL, THEATRE, COLISEUM, ARENA, NETWORK, MIXER };

    static constexpr int MEMBER_COUNT = 6;
    static constexpr int MEMBER_FPS = 30;

    using MemberList = std::vector<std::shared_ptr<AnimatedBitmapSequence>>;

    // Set by the map; DINER until then.
    static int currentArea;

    // The art name of the current area's song-list background, or none.
    static std::optional<std::string> SelectionBackClass();
    // The analytics name of the current venue, or none outside the venues.
    static std::optional<std::string> getAreaName();
    // Fraction of a fame star; 0 outside the venues.
    static double getBaseFame();
    // Price of a gig; 0 outside the venues.
    static int getCost();
    // Franchise song ids on offer, in list order; empty outside the venues.
    static std::vector<int> getTallimoSongs();

    // The current area's stage: its background at once, then one job per
    // member on the job queue (drummer first, tambourine last, each in
    // front of the one before). Nothing for the studio or an unknown area.
    // The jobs do nothing once the layer or the list is gone.
    static void initBackground(const std::shared_ptr<rt::Container>& layer, const std::shared_ptr<MemberList>& members);
    // One full-screen picture at bgScaleFactor, centred on the screen.
    // Throws rt::ArtError when the art cannot be loaded.
    static void addBackground(rt::Container& layer, const std::string& pictureClass);
    // One member clip playing the profile's equipped model of its type, every
    // frame rasterised at bgScaleFactor * scale, its registration point at
    // (x, y) design units from the screen centre.
    static void addMember(rt::Container& layer, MemberList& members, const std::string& memberClip, int instrumentType,
                          double x, double y, double scale = 1, int framesPerSecond = MEMBER_FPS);
};

}  // namespace zandrel
