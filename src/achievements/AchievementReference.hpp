#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "achievements/AchievementData.hpp"
#include "quorvengine/DisplayableText.hpp"
#include "quorvengine/utils/ProcessWide.hpp"

namespace zandrel {

class ServerInterface;

// The game's 15 achievements: decides when the player earns one, announces
// it with a toast, records it in the profile and reports it to the game
// server. A report goes out only with a session code, one at a time, the
// others waiting first in, first out. An earned id stays in the profile's
// list of unconfirmed achievements until the server has accepted it, so a
// report that fails, or never gets its answer, is sent again at the next
// online login.
class AchievementReference : public ProcessWide<AchievementReference> {
public:
    static constexpr int MZJR = 1;   // one own song
    static constexpr int MIMY = 2;   // ten own songs
    static constexpr int MITH = 3;   // an own song performed at a venue
    static constexpr int QZFN = 4;   // a franchise song performed at a venue
    static constexpr int OTPF = 5;   // one instrument above level 1
    static constexpr int EAST = 6;   // every instrument at level 10
    static constexpr int IMAC = 7;   // ten instruments owned
    static constexpr int IMUS = 8;   // every instrument model owned
    static constexpr int SUDJ = 9;   // fifty sounds owned
    static constexpr int M2TM = 10;  // every loop owned
    static constexpr int MSNS = 11;  // fame 1
    static constexpr int RTLL = 12;  // fame 5
    static constexpr int WMIT = 13;  // the arena tapped on the map
    static constexpr int S4SS = 14;  // 20000 in cash and savings
    static constexpr int PRMN = 15;  // 50000 in cash and savings

    static constexpr const char* TROPHY_CLIP = "Trophies";


    // Only instance() can make one: the enforcer type is the base's.
    explicit AchievementReference(Enforcer);

    // The 15 rows in id order.
    const std::vector<AchievementData>& achievementList() const { return _achievementList; }

    // Earns every achievement whose condition the loaded profile meets, in id order.
    void checkAchievements();
    // Earns an achievement the profile lacks: toast, profile, report.
    void obtainAchievement(int id);
    // Reports again every unconfirmed id of the loaded profile, the last first.
    void processUnpublishedAchievements();

    // Whether a report is waiting for the server's answer, and which.
    bool isProcessing() const { return _processing; }
    int currentID() const { return _currentID; }
    // The ids waiting for their turn.
    std::vector<int> queuedIDs() const;

    // What the game wires in: the server client (the game's own when none
    // is set) and the toast queue (Notification by default). Reports waiting
    // on the previous client are dropped: their answers would never come,
    // and their ids stay unconfirmed in their profiles.
    void setServer(ServerInterface* server);
    // Where the unlock toasts go.
    void setToastHook(ToastHook toast) { _toast = std::move(toast); }

private:
    // One report and the user whose profile earned it.
    struct Report {
        int id = 0;
        std::string owner;
    };

    const AchievementData* find(int id) const;
    bool meetsCondition(int id) const;
    void requestReport(int id);
    void submitNext();
    void onAnswer(const Report& report, unsigned status, const std::optional<std::string>& text);
    bool isPending(int id, const std::string& owner) const;
    bool canSend(const Report& report) const;
    ServerInterface& server() const;

    static constexpr const char* LOC_ACHUNLOCK = "vtStr021";

    std::vector<AchievementData> _achievementList;
    bool _processing = false;
    int _currentID = 0;
    std::string _currentOwner;
    std::deque<Report> _requestQueue;
    // Counts the clients set, so that an answer to an earlier one is known.
    unsigned _generation = 0;

    ServerInterface* _server = nullptr;
    ToastHook _toast;
};

}  // namespace zandrel
