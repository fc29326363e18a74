/*
 * Builds the catalogue of instrument models once, in the constructor, and answers lookups by model
 * id or by type. A model's id is its position in the catalogue, and type, price, required level
 * and picture frame are all worked out from it. Only the clips and the texts come from tables,
 * which are indexed by the same type and rank.
 */
#include "instruments/InstrumentReference.hpp"

#include "quorvengine/utils/RowLookup.hpp"

namespace zandrel {

namespace {

// The localisation ids of one model, kept as plain pointers so that the whole table can be static
// constant data.
struct Texts {
    const char* name;
    const char* description;
};

}  // namespace

// Gives the text key of a type; a number that is no type gives an empty string, so callers can
// test for that.
std::string InstrumentReference::getString(int instrumentType) {
    switch (instrumentType) {
        case ACOUSTIC_GUITAR: return "acousticGuitar";
        case BASS_GUITAR: return "bassGuitar";
        case TAMBOURINE: return "tambourine";
        case ELECTRIC_GUITAR: return "electricGuitar";
        case DRUMS: return "drums";
        case KEYBOARD: return "keyboard";
        default: return "";
    }
}

InstrumentReference::InstrumentReference(Enforcer) {
    // Indexed by type number like the first index of TEXTS, so both tables must list the types in
    // the same order.
    static const char* const CLIPS[TYPE_COUNT] = {"ItemAcousticGuitar", "ItemBassGuitar", "ItemTambourine", "ItemElectricGuitar", "ItemDrums", "ItemKeyboard"};
    // The place within a type is the model's rank. Moving an entry gives its texts another id,
    // price, level and frame.
    static const Texts TEXTS[TYPE_COUNT][MODELS_PER_TYPE] = {
        {{LOC_STARTGUIT, LOC_STARTGUITDESC}, {LOC_NICEGUIT, LOC_NICEGUITDESC}, {LOC_PLUMGUIT, LOC_PLUMGUITDESC},
         {LOC_BKGUIT, LOC_BKGUITDESC}, {LOC_MKGUIT, LOC_MKGUITDESC}, {LOC_OFGUIT, LOC_OFGUITDESC},
         {LOC_SFGUIT, LOC_SFGUITDESC}, {LOC_AZGUIT, LOC_AZGUITDESC}, {LOC_GFGUIT, LOC_GFGUITDESC}, {LOC_GOLDGUIT, LOC_GOLDGUITDESC}},
        {{LOC_REDBASS, LOC_REDBASSDESC}, {LOC_SSBBASS, LOC_SSBBASSDESC}, {LOC_WRBBASS, LOC_WRBBASSDESC},
         {LOC_DRBBASS, LOC_DRBBASSDESC}, {LOC_EMERBASS, LOC_EMERBASSDESC}, {LOC_MIDBASS, LOC_MIDBASSDESC},
         {LOC_GOLDBASS, LOC_GOLDBASSDESEC}, {LOC_ROSEBASS, LOC_ROSEBASSDESC}, {LOC_ONYXBASS, LOC_ONYXBASSDESC}, {LOC_AMBERBASS, LOC_AMBERBASSDESC}},
        {{LOC_KIDDYTAMB, LOC_KIDDYTAMBDESC}, {LOC_CHEERTAMB, LOC_CHEERTAMBDESC}, {LOC_REDTAMB, LOC_REDTAMBDESC},
         {LOC_BLUETAMB, LOC_BLUETAMBDESC}, {LOC_HIPSTAMB, LOC_HIPSTAMBDESC}, {LOC_JOVETAMB, LOC_JOVETAMBDESC},
         {LOC_ROSETAMB, LOC_ROSETAMBDESC}, {LOC_ICESTAMB, LOC_ICESTAMBDESC}, {LOC_GOLDTAMB, LOC_GOLDTAMBDESC}, {LOC_STARTAMB, LOC_STARTAMBDESC}},
        {{LOC_LIMEEGUI, LOC_LIMEEGUIDESC}, {LOC_BUBBEGUI, LOC_BUBBEGUIDESC}, {LOC_TANEGUI, LOC_TANEGUIDESC},
         {LOC_BLUEEGUI, LOC_BLUEEGUIDESC}, {LOC_CHEREGUI, LOC_CHEREGUIDESC}, {LOC_TANGEREGUI, LOC_TANGEREGUIDESC},
         {LOC_TWINEGUI, LOC_TWINEGUIDESC}, {LOC_ONYXEGUI, LOC_ONYXEGUIDESC}, {LOC_AMETHEGUI, LOC_AMETHEGUIDESC}, {LOC_SUNEGUI, LOC_SUNEGUIDESC}},
        {{LOC_BASICDRUMS, LOC_BASICDRUMSDESC}, {LOC_COMPLDRUMS, LOC_COMPLDRUMSDESC}, {LOC_BANDDRUMS, LOC_BANDDRUMSDESC},
         {LOC_BANGDRUMS, LOC_BANGDRUMSDESC}, {LOC_SILVDRUMS, LOC_SILVDRUMSDESC}, {LOC_GHOSTDRUMS, LOC_GHOSTDRUMSDESC},
         {LOC_FIREDRUMS, LOC_FIREDRUMSDESC}, {LOC_HEATDRUMS, LOC_HEATDRUMSDESC}, {LOC_GOLDDRUMS, LOC_GOLDDRUMSDESC}, {LOC_STARDRUMS, LOC_STARDRUMSDESC}},
        {{LOC_BASKEY, LOC_BASKEYDESC}, {LOC_PURPKEY, LOC_PURPKEYDESC}, {LOC_WHITEKEY, LOC_WHITEKEYDESC},
         {LOC_PINKKEY, LOC_PINKKEYDESC}, {LOC_CHERKEY, LOC_CHERKEYDESC}, {LOC_CEDARKEY, LOC_CEDARKEYDESC},
         {LOC_MEGAKEY, LOC_MEGAKEYDESC}, {LOC_ULTRAKEY, LOC_ULTRAKEYDESC}, {LOC_TANGKEY, LOC_TANGKEYDESC}, {LOC_GOLDKEY, LOC_GOLDKEYDESC}},
    };
    _instrumentList.reserve(TYPE_COUNT * MODELS_PER_TYPE);
    for (int id = 0; id < TYPE_COUNT * MODELS_PER_TYPE; ++id) {
        // Id 37 gives type 3 and rank 7: the electric guitar clip, the LOC_ONYXEGUI texts,
        // PRICE_LADDER[7], required level 8 and frame 8.
        int type = id / MODELS_PER_TYPE;
        int rank = id % MODELS_PER_TYPE;
        const Texts& t = TEXTS[type][rank];
        // Rank counts from 0 but levels and frames from 1, hence rank + 1 for both.
        _instrumentList.emplace_back(CLIPS[type], type, id, PRICE_LADDER[rank], rank + 1, t.name, t.description,
                                     rank + 1);
    }
}

const InstrumentData* InstrumentReference::getInstrumentDataByID(int id) const { return rowById(_instrumentList, id); }

// By the constructor's numbering, the models of type 3 are those with ids 30 to 39.
std::vector<const InstrumentData*> InstrumentReference::getInstrumentListtByInstrumentID(int instrumentType) const {
    return rowsOfInstrument(_instrumentList, instrumentType);
}

}  // namespace zandrel
