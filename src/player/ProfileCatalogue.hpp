#pragma once

#include <functional>

namespace zandrel {

// What the ids of a profile record must name. A record from the store or
// the server is taken only when every id it holds passes these checks, and
// the profile refuses to take in an id that would fail them later.
struct ProfileCatalogue {
    std::function<bool(int id)> isSound;           // a sound of the sound catalogue
    std::function<int(int id)> instrumentType;     // the type (0 to 5) of an instrument model; -1 for none
    std::function<int(int id)> itemCategory;       // the category of a consumable item; -1 for none
    std::function<bool(int id)> isAchievement;

    // Lookups in the sound, instrument and item catalogues; achievements by
    // their id range (1 to 15).
    static ProfileCatalogue defaults();
};

}  // namespace zandrel
