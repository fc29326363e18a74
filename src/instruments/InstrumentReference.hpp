/*
 * Numbers the instrument types, prices the levels and names the texts of each model, next to the
 * one process-wide catalogue that looks models up. The constants can be read without the catalogue
 * object, while the models themselves are reached through instance(). A type number picks one of
 * six blocks of ten, and a level from 1 to 10 picks both the place inside the block and the entry
 * of the price ladder. The text constants hold localisation ids, not wording, so they have to be
 * translated before they are shown.
 */
#pragma once

#include <string>
#include <vector>

#include "instruments/InstrumentData.hpp"
#include "quorvengine/utils/ProcessWide.hpp"

namespace zandrel {

// The instrument types the band plays and the catalogue of the 60 instrument
// models, ten per type, built on first use and never changed.
class InstrumentReference : public ProcessWide<InstrumentReference, const InstrumentReference> {
public:
    // The values run from 0 without gaps, which makes TYPE_COUNT equal to 6 and lets a type serve
    // as an array index. A new type has to go before TYPE_COUNT; putting it between existing ones
    // would renumber those after it. The blocks of text constants below follow this same order.
    enum : int { ACOUSTIC_GUITAR, BASS_GUITAR, TAMBOURINE, ELECTRIC_GUITAR, DRUMS, KEYBOARD, TYPE_COUNT };
    // Six types times 10 models gives the 60 of the catalogue. The price ladder has its own
    // literal 10, so both must change together. Levels start at 1 but the ladder starts at index
    // 0: level 4 is PRICE_LADDER[3], which is 700.
    static constexpr int MODELS_PER_TYPE = 10;

    // The price of a model of each level, 1 to 10, the same for every type.
    static constexpr int PRICE_LADDER[10] = {100, 200, 400, 700, 1000, 1400, 1800, 2400, 3000, 4000};

    // Names and descriptions of the models, in level order per type.
    static constexpr const char* LOC_STARTGUIT = "vtStr474";
    // Each model takes two constants, its name and then its description. The numbers in the two
    // ids are unrelated (474 and 016 here), so neither id can be worked out from the other.
    static constexpr const char* LOC_STARTGUITDESC = "vtStr016";
    static constexpr const char* LOC_NICEGUIT = "vtStr330";
    static constexpr const char* LOC_NICEGUITDESC = "vtStr013";
    static constexpr const char* LOC_PLUMGUIT = "vtStr377";
    static constexpr const char* LOC_PLUMGUITDESC = "vtStr083";
    // Fourth pair of the acoustic guitar block, so level 4 with a price of 700.
    static constexpr const char* LOC_BKGUIT = "vtStr066";
    static constexpr const char* LOC_BKGUITDESC = "vtStr225";
    static constexpr const char* LOC_MKGUIT = "vtStr305";
    static constexpr const char* LOC_MKGUITDESC = "vtStr178";
    static constexpr const char* LOC_OFGUIT = "vtStr342";
    static constexpr const char* LOC_OFGUITDESC = "vtStr427";
    static constexpr const char* LOC_SFGUIT = "vtStr456";
    static constexpr const char* LOC_SFGUITDESC = "vtStr429";
    static constexpr const char* LOC_AZGUIT = "vtStr041";
    static constexpr const char* LOC_AZGUITDESC = "vtStr297";
    static constexpr const char* LOC_GFGUIT = "vtStr218";
    static constexpr const char* LOC_GFGUITDESC = "vtStr428";
    // The tenth pair closes the acoustic guitar block: level 10, price 4000. The same word in a
    // name does not mean the same level in every type: the GOLD model is level 10 here and for
    // keyboards, level 7 for basses, and level 9 for tambourines and drums.
    static constexpr const char* LOC_GOLDGUIT = "vtStr222";
    static constexpr const char* LOC_GOLDGUITDESC = "vtStr298";
    // Start of the bass block, type 1. Position alone ties a pair to its level, so a pair moved
    // within the block would no longer match the ladder: LOC_REDBASS is level 1 at 100,
    // LOC_AMBERBASS level 10 at 4000.
    static constexpr const char* LOC_REDBASS = "vtStr406";
    static constexpr const char* LOC_REDBASSDESC = "vtStr003";
    static constexpr const char* LOC_SSBBASS = "vtStr463";
    static constexpr const char* LOC_SSBBASSDESC = "vtStr017";
    static constexpr const char* LOC_WRBBASS = "vtStr548";
    static constexpr const char* LOC_WRBBASSDESC = "vtStr185";
    static constexpr const char* LOC_DRBBASS = "vtStr122";
    static constexpr const char* LOC_DRBBASSDESC = "vtStr482";
    static constexpr const char* LOC_EMERBASS = "vtStr164";
    static constexpr const char* LOC_EMERBASSDESC = "vtStr331";
    static constexpr const char* LOC_MIDBASS = "vtStr310";
    static constexpr const char* LOC_MIDBASSDESC = "vtStr177";
    // Seventh pair of the basses, so level 7 and 1800 on the ladder.
    static constexpr const char* LOC_GOLDBASS = "vtStr221";
    static constexpr const char* LOC_GOLDBASSDESEC = "vtStr258";
    static constexpr const char* LOC_ROSEBASS = "vtStr438";
    static constexpr const char* LOC_ROSEBASSDESC = "vtStr423";
    static constexpr const char* LOC_ONYXBASS = "vtStr341";
    static constexpr const char* LOC_ONYXBASSDESC = "vtStr421";
    static constexpr const char* LOC_AMBERBASS = "vtStr028";
    static constexpr const char* LOC_AMBERBASSDESC = "vtStr422";
    // Start of the tambourine block, type 2. LOC_JOVETAMB, the sixth pair, is level 6 and stands
    // at 1400 on the ladder.
    static constexpr const char* LOC_KIDDYTAMB = "vtStr268";
    static constexpr const char* LOC_KIDDYTAMBDESC = "vtStr007";
    static constexpr const char* LOC_CHEERTAMB = "vtStr086";
    static constexpr const char* LOC_CHEERTAMBDESC = "vtStr459";
    static constexpr const char* LOC_REDTAMB = "vtStr407";
    static constexpr const char* LOC_REDTAMBDESC = "vtStr462";
    static constexpr const char* LOC_BLUETAMB = "vtStr058";
    static constexpr const char* LOC_BLUETAMBDESC = "vtStr040";
    static constexpr const char* LOC_HIPSTAMB = "vtStr247";
    static constexpr const char* LOC_HIPSTAMBDESC = "vtStr385";
    static constexpr const char* LOC_JOVETAMB = "vtStr265";
    static constexpr const char* LOC_JOVETAMBDESC = "vtStr387";
    static constexpr const char* LOC_ROSETAMB = "vtStr439";
    static constexpr const char* LOC_ROSETAMBDESC = "vtStr437";
    static constexpr const char* LOC_ICESTAMB = "vtStr253";
    static constexpr const char* LOC_ICESTAMBDESC = "vtStr436";
    static constexpr const char* LOC_GOLDTAMB = "vtStr220";
    static constexpr const char* LOC_GOLDTAMBDESC = "vtStr435";
    static constexpr const char* LOC_STARTAMB = "vtStr472";
    static constexpr const char* LOC_STARTAMBDESC = "vtStr434";
    // Start of the electric guitar block, type 3. LOC_TANEGUI and LOC_TANGEREGUI are two different
    // models, the third and the sixth, so mixing them up would swap a 400 model with a 1400 one.
    static constexpr const char* LOC_LIMEEGUI = "vtStr280";
    static constexpr const char* LOC_LIMEEGUIDESC = "vtStr005";
    static constexpr const char* LOC_BUBBEGUI = "vtStr069";
    static constexpr const char* LOC_BUBBEGUIDESC = "vtStr009";
    static constexpr const char* LOC_TANEGUI = "vtStr494";
    static constexpr const char* LOC_TANEGUIDESC = "vtStr458";
    static constexpr const char* LOC_BLUEEGUI = "vtStr057";
    static constexpr const char* LOC_BLUEEGUIDESC = "vtStr457";
    static constexpr const char* LOC_CHEREGUI = "vtStr087";
    static constexpr const char* LOC_CHEREGUIDESC = "vtStr329";
    static constexpr const char* LOC_TANGEREGUI = "vtStr495";
    static constexpr const char* LOC_TANGEREGUIDESC = "vtStr386";
    static constexpr const char* LOC_TWINEGUI = "vtStr521";
    static constexpr const char* LOC_TWINEGUIDESC = "vtStr301";
    static constexpr const char* LOC_ONYXEGUI = "vtStr343";
    static constexpr const char* LOC_ONYXEGUIDESC = "vtStr426";
    static constexpr const char* LOC_AMETHEGUI = "vtStr029";
    static constexpr const char* LOC_AMETHEGUIDESC = "vtStr425";
    static constexpr const char* LOC_SUNEGUI = "vtStr522";
    static constexpr const char* LOC_SUNEGUIDESC = "vtStr224";
    // Start of the drums block, type 4. LOC_BANDDRUMS and LOC_BANGDRUMS differ by one letter but
    // are separate models, levels 3 and 4, at 400 and 700.
    static constexpr const char* LOC_BASICDRUMS = "vtStr050";
    static constexpr const char* LOC_BASICDRUMSDESC = "vtStr004";
    static constexpr const char* LOC_COMPLDRUMS = "vtStr098";
    static constexpr const char* LOC_COMPLDRUMSDESC = "vtStr008";
    static constexpr const char* LOC_BANDDRUMS = "vtStr045";
    static constexpr const char* LOC_BANDDRUMSDESC = "vtStr487";
    static constexpr const char* LOC_BANGDRUMS = "vtStr048";
    static constexpr const char* LOC_BANGDRUMSDESC = "vtStr481";
    static constexpr const char* LOC_SILVDRUMS = "vtStr216";
    static constexpr const char* LOC_SILVDRUMSDESC = "vtStr031";
    static constexpr const char* LOC_GHOSTDRUMS = "vtStr212";
    static constexpr const char* LOC_GHOSTDRUMSDESC = "vtStr300";
    static constexpr const char* LOC_FIREDRUMS = "vtStr187";
    static constexpr const char* LOC_FIREDRUMSDESC = "vtStr302";
    static constexpr const char* LOC_HEATDRUMS = "vtStr243";
    static constexpr const char* LOC_HEATDRUMSDESC = "vtStr290";
    static constexpr const char* LOC_GOLDDRUMS = "vtStr223";
    static constexpr const char* LOC_GOLDDRUMSDESC = "vtStr299";
    static constexpr const char* LOC_STARDRUMS = "vtStr525";
    static constexpr const char* LOC_STARDRUMSDESC = "vtStr424";
    // Start of the keyboard block, type 5 and the last before TYPE_COUNT. LOC_ULTRAKEY, the eighth
    // pair, is level 8 at 2400.
    static constexpr const char* LOC_BASKEY = "vtStr051";
    static constexpr const char* LOC_BASKEYDESC = "vtStr006";
    static constexpr const char* LOC_PURPKEY = "vtStr400";
    static constexpr const char* LOC_PURPKEYDESC = "vtStr010";
    static constexpr const char* LOC_WHITEKEY = "vtStr547";
    static constexpr const char* LOC_WHITEKEYDESC = "vtStr015";
    static constexpr const char* LOC_PINKKEY = "vtStr368";
    static constexpr const char* LOC_PINKKEYDESC = "vtStr011";
    static constexpr const char* LOC_CHERKEY = "vtStr088";
    static constexpr const char* LOC_CHERKEYDESC = "vtStr303";
    static constexpr const char* LOC_CEDARKEY = "vtStr077";
    static constexpr const char* LOC_CEDARKEYDESC = "vtStr304";
    static constexpr const char* LOC_MEGAKEY = "vtStr307";
    static constexpr const char* LOC_MEGAKEYDESC = "vtStr430";
    static constexpr const char* LOC_ULTRAKEY = "vtStr524";
    static constexpr const char* LOC_ULTRAKEYDESC = "vtStr433";
    static constexpr const char* LOC_TANGKEY = "vtStr496";
    static constexpr const char* LOC_TANGKEYDESC = "vtStr431";
    static constexpr const char* LOC_GOLDKEY = "vtStr219";
    static constexpr const char* LOC_GOLDKEYDESC = "vtStr432";

    // The type's key ("acousticGuitar", ...), or "" for any other value.
    static std::string getString(int instrumentType);

    // Only instance() can make one: the enforcer type is the base's.
    explicit InstrumentReference(Enforcer);

    // The model with that id, or null.
    const InstrumentData* getInstrumentDataByID(int id) const;
    // A new list of the ten models of the type in level order; empty for any other value.
    std::vector<const InstrumentData*> getInstrumentListtByInstrumentID(int instrumentType) const;
    // All 60 models in ascending id.
    const std::vector<InstrumentData>& getInstrumentList() const { return _instrumentList; }

private:
    // getInstrumentList() hands out a reference to this vector, and the lookups return bare
    // pointers that own nothing. Adding or removing a model after construction could reallocate
    // the storage and leave callers with dangling pointers, so the contents have to stay fixed
    // once built.
    std::vector<InstrumentData> _instrumentList;
};

}  // namespace zandrel
