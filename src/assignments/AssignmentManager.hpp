#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "assignments/AssignmentData.hpp"
#include "quorvengine/DisplayableText.hpp"
#include "quorvengine/utils/ProcessWide.hpp"

namespace zandrel {

class ServerInterface;

// The 21 assignments in three difficulties, with one current assignment per
// difficulty. Screens report countable events through processAssignment;
// completing the current assignment of a difficulty reports it to the game
// server (one report at a time, so that the last answer carries the server's
// newest count), puts another one of that difficulty in its place, pays the
// difficulty's reward into the cash and tells the player with a toast. Only
// a player logged in online (with a session code) takes part, and only while
// the server counts fewer than MAX_COUNT completed assignments. Nothing of it
// is stored: a new run of the program starts afresh.
class AssignmentManager : public ProcessWide<AssignmentManager> {
public:
    enum : int { EASY, MODERATE, DIFFICULT };
    // The completed assignments from which the server offers no more for now.
    static constexpr int MAX_COUNT = 3;

    // A uniform random number in [0, 1).
    using RandomSource = std::function<double()>;

    // Only instance() can make one: the enforcer type is the base's.
    explicit AssignmentManager(Enforcer, RandomSource random = defaultRandom());

    // A source seeded from the device's entropy.
    static RandomSource defaultRandom();

    // The text id of a difficulty; "" for any other value.
    static std::string getDifficultyText(int difficulty);
    // The cash a difficulty pays; 0 for any other value.
    static int getDifficultyRewards(int difficulty);

    // The row with that id, or null.
    const AssignmentData* getAssignmentDataById(int id) const;
    // The current row of a difficulty, or null for any other value.
    const AssignmentData* getCurrentAssignmentByDifficulty(int difficulty) const;

    // Something countable happened: adds the amount to the assignment when it
    // is current, and completes it once its count is reached.
    void processAssignment(int id, double amount = 0);

    // The completed assignments as the server counts them: set at every
    // online login and by the answers to reports.
    int assignmentCount = 0;

    // What the game wires in: the server client (the game's own when none
    // is set) and the toast queue (Notification by default).
    // Reports not yet answered are dropped with the server they were meant for.
    void setServer(ServerInterface* server);
    // Where the completion and limit toasts go.
    void setToastHook(ToastHook toast) { _toast = std::move(toast); }
    // Starts afresh as at the start of the program, drawing from `random`
    // from now on: a count of 0, every running count at 0, three new picks.
    void restart(RandomSource random);

private:
    AssignmentData* find(int id);
    void pickAssignment(int difficulty);
    void report(int id);
    void sendNextReport();
    void onAnswer(uint64_t ticket, const std::string& session, unsigned status, const std::optional<std::string>& text);
    void dropReports();
    ServerInterface& server() const;

    static constexpr const char* LOC_EASY = "vtStr152";
    static constexpr const char* LOC_MODERATE = "vtStr315";
    static constexpr const char* LOC_DIFFICULT = "vtStr131";
    static constexpr const char* LOC_COMPLETE = "vtStr036";
    static constexpr const char* LOC_EARNED = "vtStr557";
    static constexpr const char* LOC_MAXASSIGN = "vtStr560";

    static constexpr const char* LOC_10MISSES = "vtStr239";
    static constexpr const char* LOC_3SONGS = "vtStr359";
    static constexpr const char* LOC_GETB = "vtStr209";
    static constexpr const char* LOC_CREATE = "vtStr112";
    static constexpr const char* LOC_1000 = "vtStr128";
    static constexpr const char* LOC_PERPARK = "vtStr365";
    static constexpr const char* LOC_PURINST = "vtStr396";
    static constexpr const char* LOC_5MISSES = "vtStr240";
    static constexpr const char* LOC_6SONGS = "vtStr360";
    static constexpr const char* LOC_GETA = "vtStr210";
    static constexpr const char* LOC_CREATE2 = "vtStr109";
    static constexpr const char* LOC_3000 = "vtStr129";
    static constexpr const char* LOC_PERTHEAT = "vtStr366";
    static constexpr const char* LOC_PURINST2 = "vtStr394";
    static constexpr const char* LOC_0MISSES = "vtStr242";
    static constexpr const char* LOC_9SONGS = "vtStr361";
    static constexpr const char* LOC_GETS = "vtStr211";
    static constexpr const char* LOC_CREATE3 = "vtStr110";
    static constexpr const char* LOC_8000 = "vtStr130";
    static constexpr const char* LOC_PERARENA = "vtStr364";
    static constexpr const char* LOC_PURINST3 = "vtStr395";

    std::vector<AssignmentData> _assignmentList;
    std::array<int, 3> _currentAssignments{0, 0, 0};
    RandomSource _random;

    // A completion waiting for the report on its way, with the session it was earned in.
    struct UnsentReport {
        int id;
        std::string session;
    };
    std::deque<UnsentReport> _unsent;
    bool _reporting = false;
    uint64_t _ticket = 0;  // of the report on its way; an answer with another one is stale

    ServerInterface* _server = nullptr;
    ToastHook _toast;
};

}  // namespace zandrel
