// Pressing an album in the profile: the price of songs, the cash test, and
// the one save that holds the album, its used songs and the payment.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "../runtime_store/HeldStore.hpp"
#include "../runtime_store/KillAtRandom.hpp"
#include "ProductionFixture.hpp"
#include "player/ProfileCatalogue.hpp"
#include "screens/production/layers/SongsLayer.hpp"

using zandrel::PlayerData;
using zandrel::SongsLayer;
using Json = PlayerData::Json;

namespace {

class AlbumPressTest : public ProductionFixture {
protected:
    // An album record of the given songs, as the wizard makes it.
    static Json album(const std::vector<int>& songs, int64_t cost) {
        Json list = Json::array();
        for (int id : songs) list.push_back({{"name", "Song " + std::to_string(id)}, {"id", id}});
        return {{"name", "First Light"}, {"id", profile().availableAlbumIndex()}, {"coverIndex", 0},
                {"borderIndex", 0},       {"titleColor", 0xFFFFFF},                {"shadowColor", 0xA9A9A9},
                {"day", profile().currentDay()}, {"cost", cost}, {"sales", 0}, {"songs", list}};
    }
};

TEST_F(AlbumPressTest, ASongCostsFifteenASecondAndTwentyOneALoopTruncated) {
    struct Case {
        int lengthMs;
        int loops;
        int64_t price;
    };
    const Case cases[] = {
        {60000, 40, 1740},
        {64600, 1, 989},  // 969.0000000000001 + 21 is still below 990
        {0, 0, 0},
        {999, 0, 14},
        {1, 1, 21},
        {180000, 60, 3960},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lengthMs) + " ms, " + std::to_string(c.loops) + " loops");
        Json record = song(0, "x", 0, c.loops);
        record["length"] = c.lengthMs;
        EXPECT_EQ(SongsLayer::songPrice(record), c.price);
    }
}

// The cash test and the song test: a refusal leaves memory and store as they were.
TEST_F(AlbumPressTest, AnAlbumIsPressedOnlyForTheCashAndOnlyFromUnusedSongs) {
    const std::vector<int> first = addSongs(8);
    const std::vector<int> second = addSongs(8);
    const int64_t price = 8 * SONG_PRICE;
    struct Case {
        const char* what;
        int64_t cash;
        std::vector<int> songs;
        bool pressed;
    };
    const Case cases[] = {
        {"one dollar short", price - 1, first, false},
        {"exactly the price", price, first, true},
        {"a song already on the first album", price * 2, {second[0], second[1], second[2], second[3], second[4],
                                                           second[5], second[6], first[7]}, false},
        {"eight new songs with cash to spare", price + 5, second, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        profile().setCash(c.cash);
        const std::string before = stored();
        const int index = profile().availableAlbumIndex();
        const size_t albums = profile().albumList().size();
        EXPECT_EQ(profile().buyAlbum(album(c.songs, price), price), c.pressed);
        if (c.pressed) {
            EXPECT_EQ(profile().cash(), c.cash - price);
            EXPECT_EQ(profile().albumList().size(), albums + 1);
            EXPECT_EQ(profile().albumList().back()["id"], index);
            EXPECT_EQ(profile().availableAlbumIndex(), index + 1);
            for (int id : c.songs)
                EXPECT_NE(std::find(profile().usedSongs().begin(), profile().usedSongs().end(), id),
                          profile().usedSongs().end());
            EXPECT_EQ(stored(), profile().exportToString()) << "saved at once";
        } else {
            EXPECT_EQ(stored(), before) << "nothing was written";
            EXPECT_EQ(profile().exportToString(), before) << "nothing changed in memory";
        }
    }
    EXPECT_EQ(profile().cash(), 5);
}

// A store that cannot be written (another writer holds it) refuses the
// whole press: the album, the used songs and the payment stay out together.
TEST_F(AlbumPressTest, AnUnwrittenPressChangesNothing) {
    const std::vector<int> ids = addSongs(8);
    profile().setCash(10000);
    const std::string before = stored();
    {
        HeldStore other(dir.file("stores.sqlite"));
        EXPECT_FALSE(profile().buyAlbum(album(ids, 8 * SONG_PRICE), 8 * SONG_PRICE));
    }
    EXPECT_EQ(profile().cash(), 10000);
    EXPECT_TRUE(profile().albumList().empty());
    EXPECT_TRUE(profile().usedSongs().empty());
    EXPECT_EQ(profile().availableAlbumIndex(), 0);
    EXPECT_EQ(stored(), before);
    // The store free again, the same press goes through.
    EXPECT_TRUE(profile().buyAlbum(album(ids, 8 * SONG_PRICE), 8 * SONG_PRICE));
}

// An album sells on every seventh day after its release, through the
// profile's own day step: nothing before, the first week's income on day 7.
TEST_F(AlbumPressTest, AnAlbumEarnsOnTheSeventhGameDay) {
    const std::vector<int> ids = addSongs(8);
    const int64_t price = 8 * SONG_PRICE;
    profile().setCash(price);
    profile().setFame(2);
    ASSERT_TRUE(profile().buyAlbum(album(ids, price), price));
    ASSERT_EQ(profile().cash(), 0);
    for (int day = 1; day < 7; ++day) {
        profile().incrementDay();
        ASSERT_EQ(profile().cash(), 0) << "day " << day;
    }
    profile().incrementDay();
    const auto week = static_cast<int64_t>(std::trunc((0.425 + 2 * 0.085) * static_cast<double>(price)));
    EXPECT_EQ(profile().cash(), week);
    EXPECT_EQ(profile().albumList().back()["sales"], week);
    EXPECT_EQ(stored(), profile().exportToString());
}

// A process pressing albums (each with eight new songs) killed at random
// moments: whatever the kill hits, the stored profile holds every album with
// its payment and its songs marked used, or neither.
TEST(AlbumPressKill, AKillNeverSplitsAPress) {
    TempDir dir;
    const rt::Settings saved = rt::Settings::current();
    rt::Settings moved = saved;
    moved.dataDir = dir.str();
    rt::Settings::setCurrent(moved);
    constexpr int64_t TOTAL = 1000000;
    constexpr int KILLS = 40;
    auto load = [] {
        rt::KeyValueStore::resetInstance();
        PlayerData& p = PlayerData::instance();
        p.setCatalogue(zandrel::ProfileCatalogue::defaults());
        p.initGuest();
        return &p;
    };
    {
        PlayerData* p = load();
        p->resetData();
        p->setCash(TOTAL);
    }
    killAtRandom(
        KILLS, 5, 30000,
        [&](int, const std::function<void()>& ready) {
            PlayerData* p = load();
            for (;;) {
                Json songs = Json::array();
                for (int i = 0; i < 8; ++i) {
                    const int id = p->availableSongIndex();
                    p->saveSongData({{"name", "s"}, {"id", id}, {"length", 1000}, {"array", Json::array()}});
                    songs.push_back({{"name", "s"}, {"id", id}});
                }
                const int64_t cost = 1 + p->availableAlbumIndex() % 7;
                p->buyAlbum({{"name", "a"}, {"id", p->availableAlbumIndex()}, {"day", 1}, {"cost", cost},
                             {"sales", 0}, {"songs", songs}},
                            cost);
                ready();
            }
        },
        [&](int) {
            PlayerData* p = load();
            int64_t paid = 0;
            std::vector<int> onAlbums;
            for (const Json& a : p->albumList()) {
                paid += a["cost"].get<int64_t>();
                for (const Json& s : a["songs"]) onAlbums.push_back(s["id"].get<int>());
            }
            ASSERT_EQ(p->cash() + paid, TOTAL);
            ASSERT_EQ(p->usedSongs(), onAlbums);
            ASSERT_EQ(static_cast<size_t>(p->availableAlbumIndex()), p->albumList().size());
        });
    rt::KeyValueStore::resetInstance();
    rt::Settings::setCurrent(saved);
}

}  // namespace
