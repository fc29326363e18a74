/*
 * Pins the instrument catalogue: single models found by id, the lists by type, and the text key of
 * each type. Types run from 0 to 5 with ten models at the top level of 10, and lookups outside the
 * known ids or types must give null, an empty list or an empty string.
 */
#include <gtest/gtest.h>

#include "instruments/InstrumentReference.hpp"

using zandrel::InstrumentReference;

// The sampled ids follow one pattern, ten times the type plus the level minus one: a bass guitar,
// type 1, at level 7 has id 16. The frame number equals the level in each sampled row.
TEST(InstrumentCatalogue, ModelsByIdFollowTheLadder) {
    const auto& ref = InstrumentReference::instance();
    struct Case {
        int id, type, cost, level, frame;
        const char* name;
        const char* description;
        const char* clip;
    } cases[] = {
        {0, InstrumentReference::ACOUSTIC_GUITAR, 100, 1, 1, "vtStr474", "vtStr016", "ItemAcousticGuitar"},
        {16, InstrumentReference::BASS_GUITAR, 1800, 7, 7, "vtStr221", "vtStr258", "ItemBassGuitar"},
        {27, InstrumentReference::TAMBOURINE, 2400, 8, 8, "vtStr253", "vtStr436", "ItemTambourine"},
        {39, InstrumentReference::ELECTRIC_GUITAR, 4000, 10, 10, "vtStr522", "vtStr224", "ItemElectricGuitar"},
        {44, InstrumentReference::DRUMS, 1000, 5, 5, "vtStr216", "vtStr031", "ItemDrums"},
        {59, InstrumentReference::KEYBOARD, 4000, 10, 10, "vtStr219", "vtStr432", "ItemKeyboard"},
    };
    for (const auto& c : cases) {
        const auto* m = ref.getInstrumentDataByID(c.id);
        // Stops before the fields are read through a null pointer.
        ASSERT_NE(m, nullptr) << c.id;
        EXPECT_EQ(m->instrumentID, c.type) << c.id;
        EXPECT_EQ(m->cost, c.cost) << c.id;
        EXPECT_EQ(m->levelRequired, c.level) << c.id;
        EXPECT_EQ(m->frameNumber, c.frame) << c.id;
        EXPECT_EQ(m->name, c.name) << c.id;
        EXPECT_EQ(m->description, c.description) << c.id;
        EXPECT_EQ(m->displayClass, c.clip) << c.id;
    }
    EXPECT_STREQ(InstrumentReference::LOC_GOLDBASSDESEC, "vtStr258");
    // 60 is the first id past the catalogue's sixty models.
    for (int id : {60, -1, 1000}) EXPECT_EQ(ref.getInstrumentDataByID(id), nullptr) << id;
}

TEST(InstrumentCatalogue, ListsAndKeys) {
    const auto& ref = InstrumentReference::instance();
    ASSERT_EQ(ref.getInstrumentList().size(), 60u);
    auto electric = ref.getInstrumentListtByInstrumentID(InstrumentReference::ELECTRIC_GUITAR);
    ASSERT_EQ(electric.size(), 10u);
    // List order counts as well as membership: the electric guitars must come as 30 to 39.
    for (int k = 0; k < 10; ++k) EXPECT_EQ(electric[k]->id, 30 + k);
    EXPECT_TRUE(ref.getInstrumentListtByInstrumentID(6).empty());
    EXPECT_TRUE(ref.getInstrumentListtByInstrumentID(-1).empty());
    // The last model of each type must be the dearest step of the ladder, so the lists have to run
    // upwards.
    for (int type = 0; type < 6; ++type) {
        auto models = ref.getInstrumentListtByInstrumentID(type);
        EXPECT_EQ(models.back()->cost, 4000);
        EXPECT_EQ(models.back()->levelRequired, 10);
    }
    struct Key {
        int type;
        const char* key;
    } keys[] = {{0, "acousticGuitar"}, {1, "bassGuitar"}, {2, "tambourine"}, {3, "electricGuitar"},
                {4, "drums"},          {5, "keyboard"},   {-1, ""},          {6, ""}};
    for (const auto& k : keys) EXPECT_EQ(InstrumentReference::getString(k.type), k.key) << k.type;
}
