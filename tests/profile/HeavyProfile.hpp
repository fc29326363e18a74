/*
 * Fills a profile with a large, repeatable amount of data by calling its ordinary methods, so that
 * the rules for ids, limits and saving apply as in play. Values are computed from loop counters,
 * so two runs on equal profiles give equal content. Start from a freshly reset profile: the albums
 * assume song ids 0 to 99. The order matters too, since songs come before albums, ownership before
 * equipping, and cash before the deposit.
 */
#pragma once

#include <string>

#include "player/PlayerData.hpp"

namespace zandrel {

// Titles in every script of the interface, one beyond the first plane.
inline const char* const HEAVY_TITLES[] = {
    "Sunny Diner Groove",         "我哋嘅夏天 廣東歌",      "Lagu Pantai Indah", "ចម្រៀងពេលព្រឹក", "우리들의 여름 노래",
    "Muzik Malam Minggu",         "เพลงรักริมทะเล",        "Bài hát mùa hè của chúng ta", "Rock \"Stars\" \\ 🎸",
};

// A profile after a long game: 100 songs of 40 loops with titles in every
// script, 20 albums of eight songs, every item, instrument, loop and
// achievement, all tutorials seen, and many game days.
inline void buildHeavyProfile(PlayerData& p) {
    using Json = PlayerData::Json;
    for (int s = 0; s < 100; ++s) {
        Json loops = Json::array();
        // 13 shares no factor with 94, so the forty loops of a song are all different. Song 1,
        // loop 2 gets id (7 + 26) % 94 = 33 and start 9000 + 125.
        for (int l = 0; l < 40; ++l) loops.push_back({{"id", (s * 7 + l * 13) % 94}, {"st", l * 4500 + (s % 8) * 125}});
        p.saveSongData({{"name", std::string(HEAVY_TITLES[s % 9]) + " " + std::to_string(s)},
                        {"id", p.availableSongIndex()},
                        {"published", s % 3 == 0},
                        {"length", 180000 + s},
                        {"array", loops}});
    }
    for (int a = 0; a < 20; ++a) {
        Json songs = Json::array();
        for (int k = 0; k < 8; ++k) {
            // Neighbouring albums overlap by three songs, and the last wraps round: album 19 takes
            // 95 to 99, then 0 to 2.
            int id = (a * 5 + k) % 100;
            songs.push_back({{"name", (*p.getSongDataById(id))["name"]}, {"id", id}});
        }
        p.saveAlbumData({{"name", std::string(HEAVY_TITLES[(a + 3) % 9]) + " Vol. " + std::to_string(a)},
                         {"id", p.availableAlbumIndex()}, {"coverIndex", a % 6}, {"borderIndex", a % 16},
                         {"titleColor", 16777215 - a}, {"shadowColor", a * 4096}, {"day", p.currentDay()},
                         {"cost", 1000 + a * 250}, {"sales", 0}, {"songs", songs}});
        // Gives each album its own pressing day and lets the earlier ones earn meanwhile.
        p.incrementDay();
    }
    for (int id = 0; id < 16; ++id) p.obtainItem(id, id + 1);
    for (int id : {3, 6, 12}) p.equipItem(id);
    for (int id = 0; id < 60; ++id) p.obtainInstrument(id);
    // Picks 9, 18, 27, 36, 45 and 54, one model from each type's block of ten.
    for (int type = 0; type < 6; ++type) p.changeEquippedInstrument(type, type * 10 + 9 - type);
    for (int id = 0; id < 94; ++id) p.obtainSound(id);
    for (int id = 1; id <= 15; ++id) p.obtainAchievement(id);
    for (int id : {13, 2, 9}) p.addUnpublishedAchievement(id);
    for (const char* key : {"map", "hq", "bank", "candyStore", "songSelectMix", "training", "musicStore", "mixer"}) {
        p.isTutorialFirstTime(key);
    }
    for (int type = 0; type < 6; ++type) {
        // Ends at levels 4 to 9, all below the cap of 10.
        for (int i = 0; i < type + 3; ++i) p.levelUpInstrument(type);
    }
    p.setCash(p.cash() + 123456);
    p.depositCash(98765);
    p.setFame(3.725);
    // Runs last so that interest builds on the deposit and every album passes several paydays.
    for (int day = 0; day < 40; ++day) p.incrementDay();
}

}  // namespace zandrel
