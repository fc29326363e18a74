#include "assignments/AssignmentManager.hpp"

#include <algorithm>
#include <climits>
#include <memory>
#include <random>

#include "lprintf.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/RowLookup.hpp"
#include "server/ServerInterface.hpp"
#include "server/ServerReply.hpp"

namespace zandrel {

namespace {

// A position among n candidates; a source that strays outside [0, 1) still
// lands on one of them.
std::size_t position(double r, std::size_t n) {
    // Written as a negation so that NaN also ends here, since converting NaN to an index would be
    // undefined.
    if (!(r > 0)) return 0;
    const double scaled = r * static_cast<double>(n);
    // With seven candidates, 0.5 scales to 3.5 and gives index 3, while 1.0 scales to 7 and is
    // held at 6. The caller makes sure n is not 0, as n - 1 would wrap round.
    return scaled >= static_cast<double>(n) ? n - 1 : static_cast<std::size_t>(scaled);
}

}  // namespace

AssignmentManager::RandomSource AssignmentManager::defaultRandom() {
    // The engine is shared because std::function needs a copyable callable; copies of the source
    // then continue one sequence instead of repeating it.
    auto engine = std::make_shared<std::mt19937_64>(std::random_device{}());
    // The top 53 bits as a fraction: exactly uniform in [0, 1), never 1.
    return [engine] { return static_cast<double>((*engine)() >> 11) * 0x1.0p-53; };
}

AssignmentManager::AssignmentManager(Enforcer, RandomSource random) : _random(std::move(random)) {
    // The fourth value is the count to reach, 0 where it is left out. Each difficulty has seven
    // rows, so a replacement is drawn from six others.
    _assignmentList = {
        {1, LOC_10MISSES, EASY},         {2, LOC_3SONGS, EASY, 3},       {3, LOC_GETB, EASY},
        {4, LOC_CREATE, EASY},           {5, LOC_1000, EASY},            {6, LOC_PERPARK, EASY},
        {7, LOC_PURINST, EASY},          {8, LOC_5MISSES, MODERATE},     {9, LOC_6SONGS, MODERATE, 6},
        {10, LOC_GETA, MODERATE},        {11, LOC_CREATE2, MODERATE, 2}, {12, LOC_3000, MODERATE},
        {13, LOC_PERTHEAT, MODERATE},    {14, LOC_PURINST2, MODERATE, 2}, {15, LOC_0MISSES, DIFFICULT},
        {16, LOC_9SONGS, DIFFICULT, 9},  {17, LOC_GETS, DIFFICULT},      {18, LOC_CREATE3, DIFFICULT, 3},
        {19, LOC_8000, DIFFICULT},       {20, LOC_PERARENA, DIFFICULT},  {21, LOC_PURINST3, DIFFICULT, 3},
    };
    for (int d : {EASY, MODERATE, DIFFICULT}) pickAssignment(d);
}

void AssignmentManager::restart(RandomSource random) {
    _random = std::move(random);
    assignmentCount = 0;
    dropReports();
    for (auto& row : _assignmentList) row.resetRequirementCount();
    _currentAssignments = {0, 0, 0};
    for (int d : {EASY, MODERATE, DIFFICULT}) pickAssignment(d);
}

std::string AssignmentManager::getDifficultyText(int difficulty) {
    switch (difficulty) {
        case EASY: return LOC_EASY;
        case MODERATE: return LOC_MODERATE;
        case DIFFICULT: return LOC_DIFFICULT;
        default: return "";
    }
}

int AssignmentManager::getDifficultyRewards(int difficulty) {
    switch (difficulty) {
        case EASY: return 100;
        case MODERATE: return 300;
        case DIFFICULT: return 500;
        default: return 0;
    }
}

AssignmentData* AssignmentManager::find(int id) { return rowById(_assignmentList, id); }

const AssignmentData* AssignmentManager::getAssignmentDataById(int id) const {
    return const_cast<AssignmentManager*>(this)->find(id);
}

const AssignmentData* AssignmentManager::getCurrentAssignmentByDifficulty(int difficulty) const {
    // Checked before the value becomes an array index, where a negative one would turn into a huge
    // number.
    if (difficulty < EASY || difficulty > DIFFICULT) return nullptr;
    return getAssignmentDataById(_currentAssignments[static_cast<std::size_t>(difficulty)]);
}

void AssignmentManager::pickAssignment(int difficulty) {
    int& current = _currentAssignments[static_cast<std::size_t>(difficulty)];
    const int noted = current;
    std::vector<int> candidates;
    for (const auto& row : _assignmentList)
        if (row.difficulty == difficulty) candidates.push_back(row.id);
    if (candidates.empty()) return;
    std::size_t at = 0;
    // Never the one just completed; uniform among the others.
    if (candidates.size() > 1) {
        // Drawing again, instead of moving on to a neighbour, keeps the other rows equally likely;
        // a neighbour would get a double share.
        do at = position(_random(), candidates.size());
        while (candidates[at] == noted);
    }
    current = candidates[at];
    // A row drawn again still holds its old total. Without the reset, a row completed at 3 of 3
    // would be complete again at its first event.
    find(current)->resetRequirementCount();
}

void AssignmentManager::processAssignment(int id, double amount) {
    ServerInterface& client = server();
    // Completions are reported under the session, so none counts without one.
    if (!client.loggedIn() || client.key().empty() || assignmentCount >= MAX_COUNT) return;
    AssignmentData* row = find(id);
    if (!row || _currentAssignments[static_cast<std::size_t>(row->difficulty)] != id) return;
    PlayerData& profile = PlayerData::instance();
    // A count made by an action that is not stored is taken back.
    profile.onRollback([row, counted = row->requirementCount()] { row->restoreRequirementCount(counted); });
    if (!row->fulfilRequirement(amount)) return;

    const int difficulty = row->difficulty;
    const int reward = getDifficultyRewards(difficulty);
    // The reward joins the save of the action that completed the assignment;
    // the report, the next pick and the toast wait until it is stored.
    if (!profile.setCash(profile.cash() + reward)) return;
    const std::string difficultyText = Localization::getTranslation(getDifficultyText(difficulty));
    DisplayableText toast{lprintf(LOC_COMPLETE, {{"difficulty", difficultyText}}), "!\n", row->description, "\n",
                          lprintf(LOC_EARNED, {{"earning", Localization::numberFormat(reward)}})};
    profile.afterCommit([this, id, difficulty, toast = std::move(toast)] {
        report(id);
        pickAssignment(difficulty);
        if (_toast) _toast(toast);
    });
}

void AssignmentManager::report(int id) {
    _unsent.push_back({id, server().key()});
    if (!_reporting) sendNextReport();
}

// Reports sent side by side can be counted by the server in one order and
// answered in another, and an older count would overwrite a newer one.
void AssignmentManager::sendNextReport() {
    ServerInterface& client = server();
    while (!_unsent.empty()) {
        UnsentReport next = std::move(_unsent.front());
        _unsent.pop_front();
        // It cannot be told under another account than the one that earned it.
        if (client.key() != next.session) continue;
        _reporting = true;
        const uint64_t ticket = ++_ticket;
        client.submitAssignment(next.id, [this, ticket, session = std::move(next.session)](
                                             unsigned status, const std::optional<std::string>& text) {
            onAnswer(ticket, session, status, text);
        });
        return;
    }
}

void AssignmentManager::onAnswer(uint64_t ticket, const std::string& session, unsigned status,
                                 const std::optional<std::string>& text) {
    const bool awaited = ticket == _ticket;
    if (awaited) _reporting = false;
    // The count belongs to the session that sent the report; after a change
    // of user it would overwrite the count of another account.
    if (server().key() == session) {
        const bool wasBelow = assignmentCount < MAX_COUNT;
        const AssignmentReply reply = ServerReply::readAssignment(status, text);
        if (reply.outcome == ReplyOutcome::ACCEPTED)
            assignmentCount = reply.assignmentCount;
        else if (assignmentCount < INT_MAX)
            ++assignmentCount;
        // Told once, when the count reaches the limit.
        if (wasBelow && assignmentCount >= MAX_COUNT && _toast) _toast(LOC_MAXASSIGN);
    }
    if (awaited) sendNextReport();
}

void AssignmentManager::dropReports() {
    _unsent.clear();
    _reporting = false;
    ++_ticket;
}

void AssignmentManager::setServer(ServerInterface* server) {
    _server = server;
    dropReports();
}

ServerInterface& AssignmentManager::server() const { return _server ? *_server : ServerInterface::instance(); }


}  // namespace zandrel
