#include "achievements/AchievementReference.hpp"

#include <algorithm>

#include "screens/Notification.hpp"
#include "server/RequestHandler.hpp"
#include "server/ServerInterface.hpp"
#include "server/ServerReply.hpp"

namespace zandrel {

namespace {

constexpr int INSTRUMENT_TYPES = 6;
constexpr int MAX_LEVEL = 10;
// The instrument catalogue's models and the sound catalogue's loops (the
// franchise songs, negative ids, are never owned).
constexpr std::size_t INSTRUMENT_MODELS = 60;
constexpr std::size_t LOOPS = 94;

constexpr std::size_t MANY_SONGS = 10;
constexpr std::size_t MANY_INSTRUMENTS = 10;
constexpr std::size_t MANY_SOUNDS = 50;
constexpr double FIRST_FAME = 1;
constexpr double TOP_FAME = 5;
constexpr int64_t SAVER = 20000;
constexpr int64_t RICH = 50000;

}  // namespace

AchievementReference& AchievementReference::instance() {
    static AchievementReference reference{Enforcer{}};
    return reference;
}

AchievementReference::AchievementReference(Enforcer) {
    const struct {
        const char* name;
        const char* description;
        int id;
    } rows[] = {
        {LOC_MZJR, LOC_MZJRACH, MZJR}, {LOC_MIMY, LOC_MIMYACH, MIMY}, {LOC_MITH, LOC_MITHACH, MITH},
        {LOC_QZFN, LOC_QZFNACH, QZFN}, {LOC_OTPF, LOC_OTPFACH, OTPF}, {LOC_EAST, LOC_EASTACH, EAST},
        {LOC_IMAC, LOC_IMACACH, IMAC}, {LOC_IMUS, LOC_IMUSACH, IMUS}, {LOC_SUDJ, LOC_SUDJACH, SUDJ},
        {LOC_M2TM, LOC_M2TMACH, M2TM}, {LOC_MSNS, LOC_MSNSACH, MSNS}, {LOC_RTLL, LOC_RTLLACH, RTLL},
        {LOC_WMIT, LOC_WMITACH, WMIT}, {LOC_S4SS, LOC_S4SSACH, S4SS}, {LOC_PRMN, LOC_PRMNACH, PRMN},
    };
    for (const auto& row : rows) _achievementList.emplace_back(row.name, row.description, row.id, TROPHY_CLIP, row.id);
}

const AchievementData* AchievementReference::find(int id) const {
    for (const auto& row : _achievementList)
        if (row.id == id) return &row;
    return nullptr;
}

bool AchievementReference::meetsCondition(int id) const {
    const ProgressProfile& p = *_profile;
    switch (id) {
        case MZJR: return p.songCount() >= 1;
        case MIMY: return p.songCount() >= MANY_SONGS;
        case OTPF:
            for (int type = 0; type < INSTRUMENT_TYPES; ++type)
                if (p.getInstrumentLevel(type) > 1) return true;
            return false;
        case EAST:
            for (int type = 0; type < INSTRUMENT_TYPES; ++type)
                if (p.getInstrumentLevel(type) < MAX_LEVEL) return false;
            return true;
        case IMAC: return p.obtainedInstruments().size() >= MANY_INSTRUMENTS;
        // The owned list holds catalogue ids only, without repeats.
        case IMUS: return p.obtainedInstruments().size() >= INSTRUMENT_MODELS;
        case SUDJ: return p.obtainedSounds().size() >= MANY_SOUNDS;
        case M2TM: {
            const auto& sounds = p.obtainedSounds();
            return static_cast<std::size_t>(std::count_if(sounds.begin(), sounds.end(), [](int s) { return s >= 0; })) >=
                   LOOPS;
        }
        case MSNS: return p.fame() >= FIRST_FAME;
        case RTLL: return p.fame() >= TOP_FAME;
        case S4SS: return p.cash() + p.deposit() >= SAVER;
        case PRMN: return p.cash() + p.deposit() >= RICH;
        default: return false;  // earned by events only
    }
}

void AchievementReference::checkAchievements() {
    if (!_profile || !_profile->name()) return;
    for (const auto& row : _achievementList) {
        if (_profile->isAchievementObtained(row.id)) continue;
        if (meetsCondition(row.id)) obtainAchievement(row.id);
    }
}

void AchievementReference::obtainAchievement(int id) {
    const AchievementData* row = find(id);
    if (!row || !_profile || !_profile->name()) return;
    if (_profile->isAchievementObtained(id)) return;
    notify({LOC_ACHUNLOCK, "\n", row->name, "\n", row->description});
    _profile->obtainAchievement(id);
    if (!_profile->isGuest()) requestReport(id);
}

void AchievementReference::processUnpublishedAchievements() {
    if (!_profile || !_profile->name() || _profile->isGuest()) return;
    const std::vector<int> ids = _profile->unpublishedAchievements();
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
    ++_generation;
}

bool AchievementReference::isPending(int id, const std::string& owner) const {
    if (_processing && _currentID == id && _currentOwner == owner) return true;
    return std::any_of(_requestQueue.begin(), _requestQueue.end(),
                       [&](const Report& r) { return r.id == id && r.owner == owner; });
}

bool AchievementReference::canSend(const Report& report) const {
    // Reports go out under the loaded profile's name, signed with the session.
    return _profile && _profile->name() == report.owner && !_profile->isGuest() && !server().key().empty();
}

void AchievementReference::requestReport(int id) {
    Report report{id, *_profile->name()};
    // Unconfirmed until the server accepts it, so that a report that fails or
    // is never answered is sent again at the next login.
    _profile->addUnpublishedAchievement(id);
    if (!canSend(report) || isPending(id, report.owner)) return;
    _requestQueue.push_back(std::move(report));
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
        _currentID = report.id;
        _currentOwner = report.owner;
        server().submitAchievement(report.id, [this, report, generation = _generation](
                                                  unsigned status, const std::optional<std::string>& text) {
            // An answer to a client that has since been replaced belongs to nothing waiting now.
            if (generation != _generation) return;
            onAnswer(report, status, text);
        });
        return;
    }
    _processing = false;
}

void AchievementReference::onAnswer(const Report& report, unsigned status, const std::optional<std::string>& text) {
    // Only the profile that earned it is changed; another user's store
    // already holds the id as unconfirmed.
    if (_profile && _profile->name() == report.owner && !_profile->isGuest()) {
        if (ServerReply::accepted(status, text))
            _profile->removeUnpublishedAchievement(report.id);
        else
            _profile->addUnpublishedAchievement(report.id);
    }
    submitNext();
}

ServerInterface& AchievementReference::server() const { return _server ? *_server : ServerInterface::instance(); }

void AchievementReference::notify(const DisplayableText& text) const {
    if (_notify)
        _notify(text);
    else
        Notification::addNotification(text);
}

}  // namespace zandrel
