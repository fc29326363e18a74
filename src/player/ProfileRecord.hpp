#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "player/ProfileCatalogue.hpp"

namespace zandrel {

// One owned consumable: the item's id and how many units (1 or more).
struct ItemStack {
    int id = 0;
    int n = 0;
    friend bool operator==(const ItemStack&, const ItemStack&) = default;
};

// The saved state of one player, in memory, with its three written forms:
// the record text (compact JSON), the local form (that text through the
// profile codec, as the store keeps it) and the server form (that text in
// Base64). Reading any form checks every key before anything is taken.
class ProfileRecord {
public:
    using Json = nlohmann::ordered_json;

    static constexpr int64_t MONEY_MAX = INT32_MAX;  // money saturates here when stored
    static constexpr int TYPES = 6;                  // instrument types
    static constexpr int ITEM_SLOTS = 3;             // item categories
    static constexpr int LEVEL_MIN = 1;
    static constexpr int LEVEL_MAX = 10;
    static constexpr double FAME_MAX = 5;

    // The new-profile values.
    int64_t cash = 500;
    int64_t deposit = 0;
    int64_t interest = 0;  // credited to the savings since the bank last showed it
    std::array<int, TYPES> instrumentLevels{1, 1, 1, 1, 1, 1};
    std::vector<int> instrumentList{0, 10, 20, 30, 40, 50};
    std::array<int, TYPES> equippedInstruments{0, 10, 20, 30, 40, 50};
    std::vector<int> soundList{0, 1, 2, 13, 14, 15, 24, 25, 26, 35, 36, 37, 68, 69, 70, 77, 78, 79};
    Json songList = Json::array();
    int availableSongIndex = 0;
    Json albumList = Json::array();
    std::vector<int> usedSongIDs;
    int availableAlbumIndex = 0;
    std::vector<int> achievementList;
    std::vector<int> unpublishedAchievements;
    std::vector<ItemStack> itemList;
    std::array<int, ITEM_SLOTS> equippedItems{-1, -1, -1};
    Json tutorial = Json::object();
    double fame = 0;
    int currentDay = 1;

    // Compact JSON in the order of the keys above. Every character beyond
    // ASCII is written as a \u escape, so the text stays within the codec's
    // byte range and passes the server form's one-byte-per-character rule.
    std::string toText() const;
    std::string toLocalForm() const;
    std::string toServerForm() const;

    // Each throws ProfileError, naming what is wrong, for a text that does
    // not hold a whole, well-formed record.
    static ProfileRecord fromText(std::string_view text, const ProfileCatalogue& catalogue);
    static ProfileRecord fromLocalForm(std::string_view bytes, const ProfileCatalogue& catalogue);
    // Backslash-n sequences count as line feeds, as the server returns them.
    static ProfileRecord fromServerForm(std::string_view text, const ProfileCatalogue& catalogue);

    // The checks of the records that the profile stores as handed over; each
    // throws ProfileError.
    static void checkSong(const Json& song, const ProfileCatalogue& catalogue);
    static void checkAlbum(const Json& album);

    friend bool operator==(const ProfileRecord&, const ProfileRecord&) = default;
};

class ProfileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace zandrel
