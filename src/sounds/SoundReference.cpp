/*
 * Builds the whole sound catalogue in one pass and answers lookups in it. The constructor walks a
 * table of instrument types, numbers their loops in one run, then adds the franchise songs under
 * negative ids. Each record's note chart is read and checked on the way, so one bad chart stops
 * the build with an exception. Chart loading goes from asset name to path to text, and readChart
 * alone judges the content. The name and kind tables are indexed by loop id, so their order must
 * follow the type table.
 */
#include "sounds/SoundReference.hpp"

#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "instruments/InstrumentReference.hpp"
#include "quorvengine/utils/RowLookup.hpp"
#include "runtime/app/Assets.hpp"
#include "sounds/SoundCatalogueError.hpp"

namespace zandrel {

namespace {

// One row of the type table. The size of levels sets how many loops the type has, and ladder[level
// - 1] is a loop's price, so a ladder needs an entry for every level used, here up to 10.
struct LoopType {
    int instrumentID;
    const char* asset;      // the k-th loop of the type plays asset + k
    std::vector<int> levels;
    const int* ladder;
};

constexpr int DRUM_LADDER[10] = {100, 200, 300, 500, 700, 900, 1200, 1500, 1800, 2500};

using R = SoundReference;

// A whole number that int holds: wider ones would be cut into another value.
bool isInt(const nlohmann::json& v) {
    // Unsigned values are tested first, since is_number_integer is true for them too and a very
    // large one would turn negative in the int64 read below. A number written as 2.0 is a float
    // and is refused.
    if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    if (!v.is_number_integer()) return false;
    auto n = v.get<std::int64_t>();
    return n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
}

// Indexed by loop id in the order of the type table: 0 to 12 acoustic guitar, 13 to 23 bass, 24 to
// 34 electric guitar, 35 to 67 drums, 68 to 76 keyboard, 77 to 93 tambourine. A loop added to a
// type needs its entry at the same place here and in LOOP_KINDS.
const char* const LOOP_NAMES[R::LOOP_COUNT] = {
        R::LOC_HAPPY, R::LOC_MOVING, R::LOC_FULLBOD, R::LOC_STRING, R::LOC_BLUESY, R::LOC_HIGHPITCH,
        R::LOC_DRAMATIC, R::LOC_WAH, R::LOC_LEGATO, R::LOC_WHINE, R::LOC_UPBEAT, R::LOC_SHOWOFF,
        R::LOC_SHOWOFF2, R::LOC_HAPPYB, R::LOC_SUBTLE, R::LOC_LOWROLL, R::LOC_BUILD, R::LOC_CHEERY,
        R::LOC_TREMBLING, R::LOC_FUNKY, R::LOC_LIVELY, R::LOC_LIVELIER, R::LOC_HUM, R::LOC_JAZZYB,
        R::LOC_FUNKYJ, R::LOC_FREAKYJ, R::LOC_HIPJ, R::LOC_CRAZYJ, R::LOC_QUIRKYJ, R::LOC_COOLJ,
        R::LOC_EXCJ, R::LOC_NIFTYJ, R::LOC_NEATJ, R::LOC_TERRIFICJ, R::LOC_SUPERBJ, R::LOC_BASICD,
        R::LOC_SALSA, R::LOC_FUNKYD, R::LOC_POPCLAP, R::LOC_NEWWD, R::LOC_DANCE, R::LOC_TECHNO,
        R::LOC_ELECTROD, R::LOC_DRUMBEAT, R::LOC_CYMBSN, R::LOC_MORECYMB, R::LOC_BASSD, R::LOC_ROCKD,
        R::LOC_CYMBROCK, R::LOC_80SD, R::LOC_CYMB80S, R::LOC_BUILDUP, R::LOC_COMBD, R::LOC_ALTERN,
        R::LOC_LOWDRUM, R::LOC_ROBOT, R::LOC_HISS, R::LOC_CLAP, R::LOC_CLASH, R::LOC_RISE,
        R::LOC_CONGA, R::LOC_DANCE2, R::LOC_BREAKD, R::LOC_SLOWD, R::LOC_CLAP2, R::LOC_ELECTROB,
        R::LOC_DRUMHISS, R::LOC_NEWWB, R::LOC_DRAMAKEYS, R::LOC_PLEASKEYS, R::LOC_SPLENDKEYS, R::LOC_GRANDKEYS,
        R::LOC_DAZZLKEYS, R::LOC_RESPLKEYS, R::LOC_EXALTKEYS, R::LOC_DIVINKEYS, R::LOC_WONDRKEYS, R::LOC_GROOVY,
        R::LOC_DANDYB, R::LOC_FABULOUS, R::LOC_PEACHY, R::LOC_WONDERFUL, R::LOC_AMAZING, R::LOC_ASTONISH,
        R::LOC_BRILLIANT, R::LOC_STRIKE, R::LOC_DYNABEAT, R::LOC_INCRED, R::LOC_MARVEL, R::LOC_MAGNIF,
        R::LOC_SENSAT, R::LOC_DANDYB, R::LOC_STUN, R::LOC_RADB};

const char* const LOOP_KINDS[R::LOOP_COUNT] = {
        R::LOC_EIGHTRIFF, R::LOC_FOURRIFF, R::LOC_EIGHTRIFF, R::LOC_FOURSOLO, R::LOC_FOURJAZZ,
        R::LOC_FOURSQUEAL, R::LOC_EIGHTSOLO, R::LOC_FOURSOLO, R::LOC_EIGHTBLUES, R::LOC_FOURSQUEAL,
        R::LOC_TWOGUIT, R::LOC_FOURSOLO, R::LOC_FOURSOLO, R::LOC_FOURB, R::LOC_FOURB,
        R::LOC_FOURB, R::LOC_FOURB, R::LOC_FOURB, R::LOC_FOURB, R::LOC_EIGHTB,
        R::LOC_EIGHTB, R::LOC_EIGHTB, R::LOC_EIGHTB, R::LOC_EIGHTB, R::LOC_FOURJ,
        R::LOC_FOURJ, R::LOC_FOURJ, R::LOC_FOURJ, R::LOC_EIGHTJ, R::LOC_FOURJ,
        R::LOC_FOURJ, R::LOC_FOURJ, R::LOC_FOURJ, R::LOC_FOURJ, R::LOC_FOURJ,
        R::LOC_EIGHTSET, R::LOC_EIGHTSET, R::LOC_EIGHTSET, R::LOC_FOURSET, R::LOC_FOURSET,
        R::LOC_FOURSET, R::LOC_FOURSET, R::LOC_FOURSET, R::LOC_FOURSET, R::LOC_FOURSET,
        R::LOC_FOURSET, R::LOC_FOURSET, R::LOC_FOURSET, R::LOC_FOURSET, R::LOC_FOURSET,
        R::LOC_FOURSET, R::LOC_FOURSET, R::LOC_FOURSET, R::LOC_FOURSET, R::LOC_FOURSET,
        R::LOC_FOURSET, R::LOC_FOURSET, R::LOC_FOURSET, R::LOC_FOURSET, R::LOC_FOURSET,
        R::LOC_FOURSET, R::LOC_FOURSET, R::LOC_FOURSET, R::LOC_FOURSET, R::LOC_FOURSET,
        R::LOC_FOURSET, R::LOC_FOURSET, R::LOC_FOURSET, R::LOC_EIGHTMEAS, R::LOC_EIGHTMEAS,
        R::LOC_EIGHTMEAS, R::LOC_EIGHTMEAS, R::LOC_EIGHTMEAS, R::LOC_EIGHTMEAS, R::LOC_EIGHTMEAS,
        R::LOC_EIGHTMEAS, R::LOC_EIGHTMEAS, R::LOC_FOURBEAT, R::LOC_FOURBEAT, R::LOC_FOURBEAT,
        R::LOC_FOURBEAT, R::LOC_FOURBEAT, R::LOC_FOURBEAT, R::LOC_FOURBEAT, R::LOC_FOURBEAT,
        R::LOC_FOURBEAT, R::LOC_FOURBEAT, R::LOC_FOURBEAT, R::LOC_FOURBEAT, R::LOC_FOURBEAT,
        R::LOC_FOURBEAT, R::LOC_FOURBEAT, R::LOC_FOURBEAT, R::LOC_FOURBEAT};

const char* const SONG_TITLES[SoundReference::SONG_COUNT] = {"vtStr151", "vtStr263", "vtStr170", "vtStr230", "vtStr590", "vtStr266", "vtStr469", "vtStr376", "vtStr082", "vtStr545", "vtStr043"};

std::vector<int> drumLevels() {
    // Six loops of level 1 and three for each level from 2 to 10 make 6 + 27 = 33 drum loops.
    std::vector<int> levels(6, 1);
    for (int level = 2; level <= 10; ++level) levels.insert(levels.end(), 3, level);
    return levels;
}

}  // namespace

SoundReference::SoundReference(Enforcer) {
    const int* ladder = InstrumentReference::PRICE_LADDER;
    // The level lists hold 13 + 11 + 11 + 33 + 9 + 17 = 94 loops. The sum must match LOOP_COUNT,
    // because the name tables are read at every id given out.
    const std::vector<LoopType> types = {
        {InstrumentReference::ACOUSTIC_GUITAR, "SFXAcousticGuitar", {1, 1, 1, 1, 1, 2, 4, 5, 6, 7, 8, 9, 10}, ladder},
        {InstrumentReference::BASS_GUITAR, "SFXBassGuitar", {1, 1, 1, 1, 1, 2, 4, 6, 8, 9, 10}, ladder},
        {InstrumentReference::ELECTRIC_GUITAR, "SFXElectricGuitar", {1, 1, 1, 1, 1, 2, 4, 6, 8, 9, 10}, ladder},
        {InstrumentReference::DRUMS, "SFXDrum", drumLevels(), DRUM_LADDER},
        {InstrumentReference::KEYBOARD, "SFXKeyboard", {1, 1, 1, 1, 2, 4, 6, 8, 10}, ladder},
        {InstrumentReference::TAMBOURINE, "SFXTambourine", {1, 1, 1, 1, 1, 1, 2, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10}, ladder},
    };
    _soundList.reserve(LOOP_COUNT + SONG_COUNT);
    int id = 0;
    for (const LoopType& type : types) {
        // id runs on across types while k starts again, so the first bass loop is SFXBassGuitar1
        // with id 13. A loop added in the middle shifts all later ids, and song records name
        // sounds by id.
        for (size_t k = 0; k < type.levels.size(); ++k, ++id) {
            std::string asset = type.asset + std::to_string(k + 1);
            // The fourth drum loop has level 1 and costs 100; the seventh has level 2 and costs
            // 200.
            int level = type.levels[k];
            // The first three loops of every type are free: a new profile owns them.
            int cost = k < 3 ? 0 : type.ladder[level - 1];
            _soundList.emplace_back(asset, id, type.instrumentID, cost, level, loadChart(asset), LOOP_NAMES[id],
                                    LOOP_KINDS[id]);
        }
    }
    // Song k has id -k and title entry k - 1: TallimoSong3 is id -3 with SONG_TITLES[2].
    for (int k = 1; k <= SONG_COUNT; ++k) {
        std::string asset = "TallimoSong" + std::to_string(k);
        _soundList.emplace_back(asset, -k, TALLIMO_SONG, 0, 0, loadChart(asset), SONG_TITLES[k - 1], "");
    }
}

const SoundData* SoundReference::getSoundDataByID(int id) const { return rowById(_soundList, id); }

std::vector<const SoundData*> SoundReference::getSoundListByInstrumentID(int instrumentType) const {
    return rowsOfInstrument(_soundList, instrumentType);
}

// The server's ids follow no formula, so the pairs are listed. An unlisted id gives the same
// result as the first song, and callers cannot tell the two apart.
int SoundReference::getLocalTallimoID(int serverSongId) {
    switch (serverSongId) {
        case 4241774: return -1;
        case 4246670: return -2;
        case 4241880: return -3;
        case 4241899: return -4;
        case 4241930: return -5;
        case 4241932: return -6;
        case 4241934: return -7;
        case 4241935: return -8;
        case 4241938: return -9;
        case 4241939: return -10;
        case 4241942: return -11;
        default: return -1;
    }
}

std::vector<NoteChartEntry> SoundReference::loadChart(const std::string& soundClass) {
    std::string relative = "music/" + soundClass + ".chart.json";
    std::string path = rt::Assets::path(relative);
    // An unresolved path falls back to the relative one, so a failed open still has a file name to
    // report.
    return loadChartFile(path.empty() ? relative : path);
}

std::vector<NoteChartEntry> SoundReference::loadChartFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SoundCatalogueError("cannot read the note chart " + path);
    std::stringstream text;
    text << in.rdbuf();
    return readChart(text.str(), path);
}

std::vector<NoteChartEntry> SoundReference::readChart(const std::string& text, const std::string& source) {
    auto fail = [&](const std::string& why) { return SoundCatalogueError("damaged note chart " + source + ": " + why); };
    // The last argument turns parse exceptions off: broken or empty text comes back as a discarded
    // value and is reported with the source's name. An empty list is valid and gives a chart
    // without notes.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_array()) throw fail("not a JSON list");
    std::vector<NoteChartEntry> chart;
    chart.reserve(json.size());
    unsigned lanesAtTime = 0;  // lanes already used at the time of the last entry
    for (const auto& entry : json) {
        if (!entry.is_object() || !entry.contains("st") || !entry.contains("ch") || !isInt(entry["st"]) ||
            !isInt(entry["ch"]))
            throw fail("an entry without whole-number st and ch");
        NoteChartEntry note{entry["st"].get<int>(), entry["ch"].get<int>()};
        // This must come before the lane is used as a shift count below, where a negative or too
        // large one would be undefined.
        if (note.st < 0 || note.ch < 1 || note.ch > 4) throw fail("a time below 0 or a lane outside 1 to 4");
        if (!chart.empty() && note.st < chart.back().st) throw fail("entries out of order");
        // A later time starts with no lanes taken, so the reset comes before the test. Lanes 1 and
        // 3 at 500 ms bring the mask to 2 and then 10; another 3 at 500 is refused, while a 3 at
        // 625 finds the mask cleared.
        if (chart.empty() || note.st != chart.back().st) lanesAtTime = 0;
        if (lanesAtTime & (1u << note.ch)) throw fail("two notes in one lane at " + std::to_string(note.st) + " ms");
        lanesAtTime |= 1u << note.ch;
        chart.push_back(note);
    }
    return chart;
}

}  // namespace zandrel
