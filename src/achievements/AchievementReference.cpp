#include "achievements/AchievementReference.hpp"

#include <algorithm>

#include "instruments/InstrumentReference.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/utils/RowLookup.hpp"
#include "server/RequestHandler.hpp"
#include "server/ServerInterface.hpp"
#include "server/ServerReply.hpp"
#include "sounds/SoundReference.hpp"

namespace zandrel {

namespace {

constexpr int MAX_LEVEL = 10;

constexpr std::size_t MANY_SONGS = 10;
constexpr std::size_t MANY_INSTRUMENTS = 10;
constexpr std::size_t MANY_SOUNDS = 50;
constexpr double FIRST_FAME = 1;
constexpr double TOP_FAME = 5;
constexpr int64_t SAVER = 20000;
constexpr int64_t RICH = 50000;

}  // namespace

AchievementReference::AchievementReference(Enforcer) {
    const struct {
        const char* name;  // localisation ids
        const char* description;
        int id;
    } rows[] = {
        {"vtStr321", "vtStr112", MZJR}, {"vtStr322", "vtStr113", MIMY}, {"vtStr291", "vtStr363", MITH},
        {"vtStr079", "vtStr362", QZFN}, {"vtStr340", "vtStr256", OTPF}, {"vtStr174", "vtStr025", EAST},
        {"vtStr254", "vtStr347", IMAC}, {"vtStr259", "vtStr345", IMUS}, {"vtStr476", "vtStr348", SUDJ},
        {"vtStr313", "vtStr346", M2TM}, {"vtStr292", "vtStr019", MSNS}, {"vtStr405", "vtStr020", RTLL},
        {"vtStr544", "vtStr588", WMIT}, {"vtStr444", "vtStr148", S4SS}, {"vtStr381", "vtStr149", PRMN},
    };
    // The id is passed twice, the second time as the frame number, so achievement 7 shows frame 7
    // of the trophy clip. Renumbering an id therefore also changes its picture.
    for (const auto& row : rows) _achievementList.emplace_back(row.name, row.description, row.id, TROPHY_CLIP, row.id);
}

const AchievementData* AchievementReference::find(int id) const { return rowById(_achievementList, id); }

// Compares the loaded profile with fixed thresholds. MITH, QZFN and WMIT have no case and fall to
// the default, so checkAchievements never earns them; they need a direct call of
// obtainAchievement.
bool AchievementReference::meetsCondition(int id) const {
    const PlayerData& p = PlayerData::instance();
    switch (id) {
        case MZJR: return p.songList().size() >= 1;
        case MIMY: return p.songList().size() >= MANY_SONGS;
        case OTPF:
            for (int type = 0; type < InstrumentReference::TYPE_COUNT; ++type)
                if (p.getInstrumentLevel(type) > 1) return true;
            return false;
        case EAST:
            // One instrument below the limit is enough to fail: levels 10, 10, 10, 10, 10 and 9
            // give false.
            for (int type = 0; type < InstrumentReference::TYPE_COUNT; ++type)
                if (p.getInstrumentLevel(type) < MAX_LEVEL) return false;
            return true;
        case IMAC: return p.obtainedInstruments().size() >= MANY_INSTRUMENTS;
        // The owned list holds catalogue ids only, without repeats.
        case IMUS: return p.obtainedInstruments().size() >= InstrumentReference::instance().getInstrumentList().size();
        case SUDJ: return p.obtainedSounds().size() >= MANY_SOUNDS;
        // Every loop of the catalogue: the franchise songs (negative ids) are
        // never sold, so owning all the catalogue's rows cannot happen.
        case M2TM: {
            const auto& sounds = p.obtainedSounds();
            // Negative ids are left out of the count, so owned sounds -2, 0 and 5 count as two.
            return std::count_if(sounds.begin(), sounds.end(), [](int s) { return s >= 0; }) >= SoundReference::LOOP_COUNT;
        }
        case MSNS: return p.fame() >= FIRST_FAME;
        case RTLL: return p.fame() >= TOP_FAME;
        // Cash and deposit count together and the limit itself is enough: 12000 in cash with 8000
        // deposited makes 20000 and earns it.
        case S4SS: return p.cash() + p.deposit() >= SAVER;
        case PRMN: return p.cash() + p.deposit() >= RICH;
        default: return false;  // earned by events only
    }
}

void AchievementReference::checkAchievements() {
    if (!PlayerData::instance().name()) return;
    for (const auto& row : _achievementList) {
        if (PlayerData::instance().isAchievementObtained(row.id)) continue;
        if (meetsCondition(row.id)) obtainAchievement(row.id);
    }
}

void AchievementReference::obtainAchievement(int id) {
    PlayerData& profile = PlayerData::instance();
    const AchievementData* row = find(id);
    if (!row || !profile.name() || profile.isAchievementObtained(id)) return;
    // The achievement and its unconfirmed mark in one save; the toast and the
    // report only for what was stored.
    profile.commit([&] {
        if (!profile.obtainAchievement(id)) return false;
        if (!profile.isGuest()) profile.addUnpublishedAchievement(id);
        profile.afterCommit([this, id, text = DisplayableText{LOC_ACHUNLOCK, "\n", row->name, "\n", row->description}] {
            if (_toast) _toast(text);
            if (!PlayerData::instance().isGuest()) requestReport(id);
        });
        return true;
    });
}

void AchievementReference::processUnpublishedAchievements() {
    PlayerData& profile = PlayerData::instance();
    if (!profile.name() || profile.isGuest()) return;
    // A copy, because requestReport adds to the profile's list and an answer may remove from it
    // while this loop runs.
    const std::vector<int> ids = profile.unpublishedAchievements();
    // With 3, 7 and 9 unconfirmed and nothing in progress, 9 is sent first, while 7 and then 3
    // wait in the queue.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) requestReport(*it);
}

std::vector<int> AchievementReference::queuedIDs() const {
    std::vector<int> ids;
    for (const auto& report : _requestQueue) ids.push_back(report.id);
    return ids;
}

void AchievementReference::setServer(ServerInterface* server) {
    _server = server;
    _requestQueue.clear();
    _processing = false;
    // Callbacks of the earlier client still carry the old number, so submitNext's lambda drops
    // them. Without this step a late answer would start the next report while another is still
    // open.
    ++_generation;
}

bool AchievementReference::isPending(int id, const std::string& owner) const {
    // The report being sent has already left the queue, so it is compared separately. The owner
    // counts too, since two users can earn the same id.
    if (_processing && _currentID == id && _currentOwner == owner) return true;
    return std::any_of(_requestQueue.begin(), _requestQueue.end(),
                       [&](const Report& r) { return r.id == id && r.owner == owner; });
}

bool AchievementReference::canSend(const Report& report) const {
    // Reports go out under the loaded profile's name, signed with the session.
    const PlayerData& profile = PlayerData::instance();
    // A profile without a name never equals an owner, so nothing is sent before the first load.
    return profile.name() == report.owner && !profile.isGuest() && !server().key().empty();
}

void AchievementReference::requestReport(int id) {
    PlayerData& profile = PlayerData::instance();
    Report report{id, *profile.name()};
    // Unconfirmed until the server accepts it, so that a report that fails or
    // is never answered is sent again at the next login.
    profile.addUnpublishedAchievement(id);
    // The id is already on the unconfirmed list at this point, so returning here loses nothing:
    // processUnpublishedAchievements picks it up later.
    if (!canSend(report) || isPending(id, report.owner)) return;
    _requestQueue.push_back(std::move(report));
    // While a report is open, the new one only joins the queue; onAnswer gets to it through
    // submitNext.
    if (!_processing) {
        _processing = true;
        submitNext();
    }
}

void AchievementReference::submitNext() {
    while (!_requestQueue.empty()) {
        Report report = std::move(_requestQueue.front());
        _requestQueue.pop_front();
        // One whose session has ended waits in its profile for the next login.
        if (!canSend(report)) continue;
        // Set before the call, so that isPending already knows this report if the client answers
        // at once.
        _currentID = report.id;
        _currentOwner = report.owner;
        // The lambda holds its own copy of the report, since the local one is gone by the time a
        // later answer arrives.
        server().submitAchievement(report.id, [this, report, generation = _generation](
                                                  unsigned status, const std::optional<std::string>& text) {
            // An answer to a client that has since been replaced belongs to nothing waiting now.
            if (generation != _generation) return;
            onAnswer(report, status, text);
        });
        return;
    }
    // Reached only with an empty queue. Until then _processing stays true, even between two
    // reports, so requestReport can't start a second chain.
    _processing = false;
}

void AchievementReference::onAnswer(const Report& report, unsigned status, const std::optional<std::string>& text) {
    // Only the profile that earned it is changed; another user's store
    // already holds the id as unconfirmed.
    PlayerData& profile = PlayerData::instance();
    if (profile.name() == report.owner && !profile.isGuest()) {
        if (ServerReply::accepted(status, text))
            profile.removeUnpublishedAchievement(report.id);
        else
            profile.addUnpublishedAchievement(report.id);
    }
    // Runs whatever the answer was and whoever is loaded now; otherwise one refused report would
    // hold up all those behind it.
    submitNext();
}

ServerInterface& AchievementReference::server() const { return _server ? *_server : ServerInterface::instance(); }


}  // namespace zandrel
