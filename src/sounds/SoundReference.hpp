#pragma once

#include <string>
#include <vector>

#include "quorvengine/utils/ProcessWide.hpp"
#include "sounds/SoundData.hpp"

namespace zandrel {

// The sound catalogue: 94 loops (ids 0 to 93) and the 11 franchise songs
// (ids -1 to -11), built whole on first use and never changed. Building it
// reads every sound's playing length and note chart from the assets; a file
// that is missing or unreadable raises SoundCatalogueError naming it.
class SoundReference : public ProcessWide<SoundReference, const SoundReference> {
public:
    // The instrumentID of every franchise song (and, as an id, the first of them).
    static constexpr int TALLIMO_SONG = -1;
    static constexpr int LOOP_COUNT = 94;
    static constexpr int SONG_COUNT = 11;

    // Loop names.
    static constexpr const char* LOC_HAPPY = "vtStr234";
    static constexpr const char* LOC_MOVING = "vtStr320";
    static constexpr const char* LOC_FULLBOD = "vtStr200";
    static constexpr const char* LOC_STRING = "vtStr478";
    static constexpr const char* LOC_BLUESY = "vtStr059";
    static constexpr const char* LOC_HIGHPITCH = "vtStr245";
    static constexpr const char* LOC_DRAMATIC = "vtStr144";
    static constexpr const char* LOC_WAH = "vtStr538";
    static constexpr const char* LOC_LEGATO = "vtStr273";
    static constexpr const char* LOC_WHINE = "vtStr546";
    static constexpr const char* LOC_UPBEAT = "vtStr527";
    static constexpr const char* LOC_SHOWOFF = "vtStr454";
    static constexpr const char* LOC_SHOWOFF2 = "vtStr455";
    static constexpr const char* LOC_HAPPYB = "vtStr233";
    static constexpr const char* LOC_SUBTLE = "vtStr485";
    static constexpr const char* LOC_LOWROLL = "vtStr287";
    static constexpr const char* LOC_BUILD = "vtStr070";
    static constexpr const char* LOC_CHEERY = "vtStr085";
    static constexpr const char* LOC_TREMBLING = "vtStr520";
    static constexpr const char* LOC_FUNKY = "vtStr202";
    static constexpr const char* LOC_LIVELY = "vtStr282";
    static constexpr const char* LOC_LIVELIER = "vtStr281";
    static constexpr const char* LOC_HUM = "vtStr249";
    static constexpr const char* LOC_JAZZYB = "vtStr264";
    static constexpr const char* LOC_FUNKYJ = "vtStr204";
    static constexpr const char* LOC_FREAKYJ = "vtStr198";
    static constexpr const char* LOC_HIPJ = "vtStr246";
    static constexpr const char* LOC_CRAZYJ = "vtStr106";
    static constexpr const char* LOC_QUIRKYJ = "vtStr402";
    static constexpr const char* LOC_COOLJ = "vtStr101";
    static constexpr const char* LOC_EXCJ = "vtStr176";
    static constexpr const char* LOC_NIFTYJ = "vtStr333";
    static constexpr const char* LOC_NEATJ = "vtStr324";
    static constexpr const char* LOC_TERRIFICJ = "vtStr501";
    static constexpr const char* LOC_SUPERBJ = "vtStr488";
    static constexpr const char* LOC_BASICD = "vtStr589";
    static constexpr const char* LOC_SALSA = "vtStr442";
    static constexpr const char* LOC_FUNKYD = "vtStr203";
    static constexpr const char* LOC_POPCLAP = "vtStr378";
    static constexpr const char* LOC_NEWWD = "vtStr326";
    static constexpr const char* LOC_DANCE = "vtStr120";
    static constexpr const char* LOC_TECHNO = "vtStr500";
    static constexpr const char* LOC_ELECTROD = "vtStr162";
    static constexpr const char* LOC_DRUMBEAT = "vtStr145";
    static constexpr const char* LOC_CYMBSN = "vtStr117";
    static constexpr const char* LOC_MORECYMB = "vtStr319";
    static constexpr const char* LOC_BASSD = "vtStr052";
    static constexpr const char* LOC_ROCKD = "vtStr419";
    static constexpr const char* LOC_CYMBROCK = "vtStr116";
    static constexpr const char* LOC_80SD = "vtStr002";
    static constexpr const char* LOC_CYMB80S = "vtStr118";
    static constexpr const char* LOC_BUILDUP = "vtStr071";
    static constexpr const char* LOC_COMBD = "vtStr096";
    static constexpr const char* LOC_ALTERN = "vtStr026";
    static constexpr const char* LOC_LOWDRUM = "vtStr286";
    static constexpr const char* LOC_ROBOT = "vtStr418";
    static constexpr const char* LOC_HISS = "vtStr248";
    static constexpr const char* LOC_CLAP = "vtStr093";
    static constexpr const char* LOC_CLASH = "vtStr095";
    static constexpr const char* LOC_RISE = "vtStr417";
    static constexpr const char* LOC_CONGA = "vtStr099";
    static constexpr const char* LOC_DANCE2 = "vtStr119";
    static constexpr const char* LOC_BREAKD = "vtStr063";
    static constexpr const char* LOC_SLOWD = "vtStr461";
    static constexpr const char* LOC_CLAP2 = "vtStr094";
    static constexpr const char* LOC_ELECTROB = "vtStr161";
    static constexpr const char* LOC_DRUMHISS = "vtStr146";
    static constexpr const char* LOC_NEWWB = "vtStr325";
    static constexpr const char* LOC_DRAMAKEYS = "vtStr143";
    static constexpr const char* LOC_PLEASKEYS = "vtStr375";
    static constexpr const char* LOC_SPLENDKEYS = "vtStr470";
    static constexpr const char* LOC_GRANDKEYS = "vtStr227";
    static constexpr const char* LOC_DAZZLKEYS = "vtStr124";
    static constexpr const char* LOC_RESPLKEYS = "vtStr411";
    static constexpr const char* LOC_EXALTKEYS = "vtStr175";
    static constexpr const char* LOC_DIVINKEYS = "vtStr134";
    static constexpr const char* LOC_WONDRKEYS = "vtStr552";
    static constexpr const char* LOC_GROOVY = "vtStr229";
    static constexpr const char* LOC_DANDYB = "vtStr121";
    static constexpr const char* LOC_FABULOUS = "vtStr182";
    static constexpr const char* LOC_PEACHY = "vtStr356";
    static constexpr const char* LOC_WONDERFUL = "vtStr551";
    static constexpr const char* LOC_AMAZING = "vtStr027";
    static constexpr const char* LOC_ASTONISH = "vtStr037";
    static constexpr const char* LOC_BRILLIANT = "vtStr064";
    static constexpr const char* LOC_STRIKE = "vtStr477";
    static constexpr const char* LOC_DYNABEAT = "vtStr147";
    static constexpr const char* LOC_INCRED = "vtStr257";
    static constexpr const char* LOC_MARVEL = "vtStr296";
    static constexpr const char* LOC_MAGNIF = "vtStr288";
    static constexpr const char* LOC_SENSAT = "vtStr452";
    static constexpr const char* LOC_STUN = "vtStr480";
    static constexpr const char* LOC_RADB = "vtStr403";
    // Loop kinds.
    static constexpr const char* LOC_EIGHTRIFF = "vtStr158";
    static constexpr const char* LOC_FOURRIFF = "vtStr196";
    static constexpr const char* LOC_FOURSOLO = "vtStr191";
    static constexpr const char* LOC_FOURJAZZ = "vtStr193";
    static constexpr const char* LOC_FOURSQUEAL = "vtStr192";
    static constexpr const char* LOC_EIGHTSOLO = "vtStr156";
    static constexpr const char* LOC_EIGHTBLUES = "vtStr155";
    static constexpr const char* LOC_TWOGUIT = "vtStr523";
    static constexpr const char* LOC_FOURB = "vtStr190";
    static constexpr const char* LOC_EIGHTB = "vtStr154";
    static constexpr const char* LOC_FOURJ = "vtStr197";
    static constexpr const char* LOC_EIGHTJ = "vtStr159";
    static constexpr const char* LOC_EIGHTSET = "vtStr157";
    static constexpr const char* LOC_FOURSET = "vtStr194";
    static constexpr const char* LOC_EIGHTMEAS = "vtStr160";
    static constexpr const char* LOC_FOURBEAT = "vtStr195";

    // Only instance() can make one: the enforcer type is the base's.
    explicit SoundReference(Enforcer);

    // The record with that id, or null.
    const SoundData* getSoundDataByID(int id) const;
    // A new list of the records of that instrument type, in table order.
    std::vector<const SoundData*> getSoundListByInstrumentID(int instrumentType) const;
    // All 105 records in table order: the loops, then the songs -1 to -11.
    const std::vector<SoundData>& getSoundList() const { return _soundList; }
    // The franchise song of a server song id; -1 for any other value.
    static int getLocalTallimoID(int serverSongId);

    // The note chart of a sound asset, from music/<soundClass>.chart.json.
    static std::vector<NoteChartEntry> loadChart(const std::string& soundClass);
    // The same from a file; SoundCatalogueError naming it when it is missing,
    // not a list of {st, ch}, unsorted, doubled, or out of range.
    static std::vector<NoteChartEntry> loadChartFile(const std::string& path);
    // The same from the text of a chart; source names it in errors.
    static std::vector<NoteChartEntry> readChart(const std::string& text, const std::string& source);

private:
    std::vector<SoundData> _soundList;
};

}  // namespace zandrel
