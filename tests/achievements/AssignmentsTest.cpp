// The assignment table: picks, counts, completions with their rewards and
// toasts, and the answers to their reports.
#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <random>

#include "ReportFixture.hpp"
#include "quorvengine/Localization.hpp"

namespace zandrel::testing {
namespace {

using M = AssignmentManager;
using Ids = std::vector<int>;

// A source that gives these values, then those of a seeded engine.
M::RandomSource draws(std::vector<double> values) {
    struct State {
        std::deque<double> values;
        std::mt19937_64 engine{99};
    };
    // The returned source holds this by shared pointer, so copies of it draw on from one queue and
    // one engine instead of each starting over.
    auto state = std::make_shared<State>();
    state->values.assign(values.begin(), values.end());
    return [state] {
        // The shift leaves the top 53 bits, and the factor 2^-53 turns them into a value from 0 up
        // to but not including 1.
        if (state->values.empty()) return static_cast<double>(state->engine() >> 11) * 0x1.0p-53;
        const double v = state->values.front();
        state->values.pop_front();
        return v;
    };
}

// The draw that lands on a position among a difficulty's seven assignments.
double at(int position) { return (position + 0.5) / 7; }
// Ids run 1 to 7 easy, 8 to 14 moderate, 15 to 21 difficult, so 12 is position 4 of the moderate
// ones and gives 4.5 / 7.
double of(int id) { return at((id - 1) % 7); }

// Starts with these current assignments (the first of a difficulty left
// out), then draws the successors at `then`, in order.
void startWith(std::initializer_list<int> ids, std::vector<int> then = {}) {
    // A restart takes one draw for each difficulty, easy first; position 0 stands for ids 1, 8 and
    // 15.
    std::vector<double> values{at(0), at(0), at(0)};
    // Each id must be from 1 to 21, as it picks its own slot: 12 gives 11 / 7 = 1, the moderate
    // draw. The order of `ids` therefore does not matter.
    for (int id : ids) values[static_cast<std::size_t>((id - 1) / 7)] = of(id);
    // These are used up in the order of completions, whatever the difficulty, so a test must list
    // them in that order. Once they are gone, successors come from the seeded engine.
    for (int id : then) values.push_back(of(id));
    AssignmentManager::instance().restart(draws(values));
}

std::string tr(const std::string& id) { return Localization::getTranslation(id); }

// The expected toast in the language set at the time of this call, so compare it before the
// language changes.
std::string completionText(const char* difficulty, const char* description, int reward) {
    return tr(difficulty) + " mission complete!\n" + tr(description) + "\nYou earned $" + std::to_string(reward);
}

// Logs Kim in before each test and reads the shared assignment table through short helpers.
// Completions show at once in the cash, the current ids and `toasts`; what the server counted
// shows only after the test has pumped the client.
class Assignments : public ReportTest {
protected:
    // One connection: a login waits behind a report on its way, unless a test connects with more.
    long connections() const override { return 1; }
    // The base class comes first, because it makes the `net` that the login needs.
    void SetUp() override {
        ReportTest::SetUp();
        ASSERT_TRUE(net->logIn("kim"));
    }
    // Only for difficulties 0 to 2; for others the lookup gives null, which is not checked here.
    static int currentId(int difficulty) { return assignments().getCurrentAssignmentByDifficulty(difficulty)->id; }
    static double countOf(int id) { return assignments().getAssignmentDataById(id)->requirementCount(); }
    // Holds what has reached the server, not what still waits in the client's queue, so tests pump
    // with arrived() or drain() before asking.
    Ids reported() const { return net->server.ids("add_assignment", "assignment"); }
    // They may reach the server in another order than sent.
    Ids reportedSorted() const {
        Ids ids = reported();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // A held request counts too, as it is noted on arrival and not when it is answered.
    bool arrived(std::size_t n) {
        return net->pumpUntil([&] { return net->server.seen().size() >= n; });
    }
    // Counts the toasts that tell of the limit; they come from the server's answers, not from the
    // completions themselves.
    int maxToasts() const {
        int n = 0;
        for (const auto& t : toasts) n += t == DisplayableText("vtStr560");
        return n;
    }
};

// The values -1 and 3 lie just outside the difficulties and give an empty text and no reward.
TEST(AssignmentDifficulties, TextsAndRewards) {
    const struct {
        int difficulty;
        const char* text;
        int reward;
    } cases[] = {{-1, "", 0}, {M::EASY, "vtStr152", 100}, {M::MODERATE, "vtStr315", 300},
                 {M::DIFFICULT, "vtStr131", 500}, {3, "", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difficulty);
        EXPECT_EQ(M::getDifficultyText(c.difficulty), c.text);
        EXPECT_EQ(M::getDifficultyRewards(c.difficulty), c.reward);
    }
}

TEST_F(Assignments, TheTableInIdOrder) {
    const struct {
        int difficulty;
        const char* text;
        // The amount the reports must add up to; with 0 the first report completes the assignment,
        // whatever its amount.
        double required;
    } rows[] = {
        {M::EASY, "vtStr239", 0},      {M::EASY, "vtStr359", 3},      {M::EASY, "vtStr209", 0},
        {M::EASY, "vtStr112", 0},      {M::EASY, "vtStr128", 0},      {M::EASY, "vtStr365", 0},
        {M::EASY, "vtStr396", 0},      {M::MODERATE, "vtStr240", 0},  {M::MODERATE, "vtStr360", 6},
        {M::MODERATE, "vtStr210", 0},  {M::MODERATE, "vtStr109", 2},  {M::MODERATE, "vtStr129", 0},
        {M::MODERATE, "vtStr366", 0},  {M::MODERATE, "vtStr394", 2},  {M::DIFFICULT, "vtStr242", 0},
        {M::DIFFICULT, "vtStr361", 9}, {M::DIFFICULT, "vtStr211", 0}, {M::DIFFICULT, "vtStr110", 3},
        {M::DIFFICULT, "vtStr130", 0}, {M::DIFFICULT, "vtStr364", 0}, {M::DIFFICULT, "vtStr395", 3},
    };
    // Ids start at 1 and the rows at 0, so id 9 is checked against rows[8], which needs 6.
    for (int id = 1; id <= 21; ++id) {
        SCOPED_TRACE(id);
        const AssignmentData* row = assignments().getAssignmentDataById(id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->id, id);
        EXPECT_EQ(row->difficulty, rows[id - 1].difficulty);
        EXPECT_EQ(row->description, rows[id - 1].text);
        EXPECT_EQ(row->requiredCount(), rows[id - 1].required);
    }
    // Ids and difficulties just outside the table give null, so a caller must check the pointer
    // unless it knows the value is in range.
    EXPECT_EQ(assignments().getAssignmentDataById(0), nullptr);
    EXPECT_EQ(assignments().getAssignmentDataById(22), nullptr);
    EXPECT_EQ(assignments().getCurrentAssignmentByDifficulty(-1), nullptr);
    EXPECT_EQ(assignments().getCurrentAssignmentByDifficulty(3), nullptr);
}

TEST_F(Assignments, PicksByTheDrawAndNeverTheOneJustCompleted) {
    // At the start easy, moderate and difficult draw in that order.
    assignments().restart(draws({at(3), at(0), at(6)}));
    // Positions 3, 0 and 6 of the three groups of seven: 1 + 3 = 4, 8 + 0 = 8, 15 + 6 = 21.
    EXPECT_EQ(currentId(M::EASY), 4);
    EXPECT_EQ(currentId(M::MODERATE), 8);
    EXPECT_EQ(currentId(M::DIFFICULT), 21);

    // The successor of easy 4.
    const struct {
        const char* what;
        // Draws used after the three of the restart. A draw of 5/7 is position 5, id 6, and the
        // next value below it is still position 4, id 5. In the first case two draws land on 4
        // itself and are passed over, and the third gives 6.
        std::vector<double> draws;
        int next;
    } cases[] = {
        {"drawn again while on the one just completed", {at(3), at(3), at(5)}, 6},
        {"the lowest draw", {0.0}, 1},
        {"the highest draw", {std::nextafter(1.0, 0.0)}, 7},
        {"just below a position's bound", {std::nextafter(5.0 / 7, 0.0)}, 5},
        {"on a position's bound", {5.0 / 7}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> values{at(3), at(0), at(6)};
        values.insert(values.end(), c.draws.begin(), c.draws.end());
        assignments().restart(draws(values));
        // Easy 4 needs no count, so this one report completes it and draws the successor.
        assignments().processAssignment(4);
        EXPECT_EQ(currentId(M::EASY), c.next);
    }
}

TEST_F(Assignments, TheSuccessorIsUniformAmongTheOtherSix) {
    // Reports that never leave: the client has no profile to send under.
    ServerInterface quiet(net->handler, {net->server.baseUrl(), TEST_SALT, TEST_SEPARATOR}, nullptr);
    // Login and session code are both needed, or the player would not take part and nothing would
    // complete.
    quiet.setLoggedIn(true);
    quiet.setKey("session");
    // With no answers coming back the completion count stays below the limit, which would
    // otherwise end the run after three.
    assignments().setServer(&quiet);
    assignments().restart(draws({}));

    // About 400 completions for each of the seven ids, so some 67 for each of its six successors;
    // the bounds below allow roughly 40 to 93.
    constexpr int STEPS = 2800;
    std::map<int, std::map<int, int>> followers;
    for (int step = 0; step < STEPS; ++step) {
        const int before = currentId(M::EASY);
        // The largest easy requirement is 3, so an amount of 10 completes whichever one is
        // current.
        assignments().processAssignment(before, 10);
        const int after = currentId(M::EASY);
        ASSERT_NE(after, before);
        ++followers[before][after];
    }
    ASSERT_EQ(followers.size(), 7u);
    for (const auto& [before, row] : followers) {
        SCOPED_TRACE(before);
        int total = 0;
        for (const auto& [after, n] : row) total += n;
        // Six different followers, together with the check in the loop that none is the one
        // before, mean that each of the others came up.
        EXPECT_EQ(row.size(), 6u);
        for (const auto& [after, n] : row) {
            EXPECT_GT(n, total / 6.0 * 0.6) << after;
            EXPECT_LT(n, total / 6.0 * 1.4) << after;
        }
    }
    EXPECT_EQ(quiet.loggedIn(), true);
    // The table holds a pointer to `quiet`, which ends with this test, so it is turned back to the
    // fixture's client.
    assignments().setServer(&net->client);
}

TEST_F(Assignments, OnlyAnOnlinePlayerBelowTheLimitTakesPart) {
    const struct {
        const char* what;
        // Runs after the login and the restart, so each case changes only the one condition it
        // names.
        std::function<void(Net&)> set;
        bool takesPart;
    } cases[] = {
        {"logged in", [](Net&) {}, true},
        {"logged in with two completed", [](Net&) { AssignmentManager::instance().assignmentCount = 2; }, true},
        {"offline start", [](Net& n) { n.startOffline("kim"); }, false},
        {"guest", [](Net& n) { n.switchUser(), n.startAsGuest(); }, false},
        {"logged in without a session code", [](Net& n) { n.client.setKey(""); }, false},
        {"three completed", [](Net&) { AssignmentManager::instance().assignmentCount = 3; }, false},
        {"more than three", [](Net&) { AssignmentManager::instance().assignmentCount = 7; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh server and client for each case, so that reports and the session of the case
        // before do not show up in this one.
        connect();
        ASSERT_TRUE(net->logIn("kim"));
        startWith({2});
        toasts.clear();
        c.set(*net);
        // Read after the case's change, since an offline or guest start brings in another profile.
        const int64_t cash = profile().cash();
        // Easy 2 needs 3, so the third report completes it if the player takes part.
        for (int i = 0; i < 3; ++i) assignments().processAssignment(2, 1);
        if (c.takesPart) {
            EXPECT_EQ(profile().cash(), cash + 100);
            EXPECT_NE(currentId(M::EASY), 2);
            EXPECT_EQ(toasts.size(), 1u);
            ASSERT_TRUE(arrived(1));
            EXPECT_EQ(reported(), Ids{2});
        } else {
            EXPECT_EQ(profile().cash(), cash);
            EXPECT_EQ(currentId(M::EASY), 2);
            EXPECT_EQ(countOf(2), 0);
            EXPECT_TRUE(toasts.empty());
            // Nothing was even queued, so no report could go out later.
            EXPECT_EQ(net->handler.pendingCount(), 0u);
        }
    }
}

TEST_F(Assignments, ReportsOfOtherAssignmentsLeaveNoTrace) {
    // Moderate 9 is not current yet, only next in line after 8.
    startWith({8}, {9});
    for (int i = 0; i < 5; ++i) assignments().processAssignment(9, 1);
    // Ids outside the table are ignored like those that are not current, even with a large amount.
    for (int id : {0, 22, -3}) assignments().processAssignment(id, 100);
    EXPECT_EQ(countOf(9), 0);
    EXPECT_TRUE(toasts.empty());

    // Makes 9 current. Had the five earlier reports been kept, the first new one would already
    // bring it to its 6.
    assignments().processAssignment(8);
    ASSERT_EQ(currentId(M::MODERATE), 9);
    for (int i = 0; i < 5; ++i) assignments().processAssignment(9, 1);
    EXPECT_EQ(countOf(9), 5);
    EXPECT_EQ(toasts.size(), 1u);
    // The sixth since it became current, which completes it.
    assignments().processAssignment(9, 1);
    EXPECT_EQ(toasts.size(), 2u);
    EXPECT_NE(currentId(M::MODERATE), 9);
}

TEST_F(Assignments, EachCompletesAtItsCount) {
    const struct {
        int id;
        // Amounts add up and may be fractions: 2.5 + 0.5 reaches the 3 of easy 2 at index 1. Zeros
        // never get there, but complete an assignment that needs no count.
        std::vector<double> amounts;
        int completesAt;  // the report that completes it; -1 for none
    } cases[] = {
        {2, {1, 1, 1}, 2},       {2, {0, 0, 0, 0}, -1}, {2, {2.5, 0.5}, 1},   {9, std::vector<double>(6, 1), 5},
        {16, std::vector<double>(9, 1), 8},             {11, {1, 1}, 1},      {14, {1, 1}, 1},
        {18, {1, 1, 1}, 2},      {21, {1, 1, 1}, 2},    {5, {0}, 0},          {7, {0}, 0},
        {13, {0}, 0},            {1, {0}, 0},           {20, {0}, 0},         {6, {1}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        startWith({c.id});
        toasts.clear();
        int completed = -1;
        for (std::size_t i = 0; i < c.amounts.size() && completed < 0; ++i) {
            assignments().processAssignment(c.id, c.amounts[i]);
            // The toast is the sign of completion. The loop stops there, as further reports of
            // this id would no longer meet a current assignment.
            if (!toasts.empty()) completed = static_cast<int>(i);
        }
        EXPECT_EQ(completed, c.completesAt);
    }
}

TEST_F(Assignments, ACompletionReportsPicksPaysAndTells) {
    startWith({5, 12, 19});
    const int64_t cash = profile().cash();
    // A deposit of 8000.
    for (int id : {5, 12, 19}) assignments().processAssignment(id);
    // 100 + 300 + 500, paid at once and without waiting for the server.
    EXPECT_EQ(profile().cash(), cash + 900);
    // The reward is already in the user's store, not only in memory.
    EXPECT_EQ(stored("kim").cash, cash + 900);
    EXPECT_NE(currentId(M::EASY), 5);
    EXPECT_NE(currentId(M::MODERATE), 12);
    EXPECT_NE(currentId(M::DIFFICULT), 19);
    ASSERT_EQ(toasts.size(), 3u);
    EXPECT_EQ(toasts[0].pieces().size(), 5u);
    // The description stays a text id in its piece and is translated only when the toast is read
    // as text.
    EXPECT_EQ(toasts[0].pieces()[2], "vtStr128");
    EXPECT_EQ(toastTexts()[0], completionText("vtStr152", "vtStr128", 100));
    EXPECT_EQ(toastTexts()[1], completionText("vtStr315", "vtStr129", 300));
    EXPECT_EQ(toastTexts()[2], completionText("vtStr131", "vtStr130", 500));

    // The reports go out one after another; the server's count comes back with each answer.
    ASSERT_TRUE(net->drain());
    EXPECT_EQ(reported(), (Ids{5, 12, 19}));
    for (const auto& seen : net->server.seen()) EXPECT_EQ(seen.user, "kim");
    EXPECT_EQ(net->server.game().assignmentCount("kim"), 3);
    EXPECT_EQ(assignments().assignmentCount, 3);
    // Three toasts for the completions, and a fourth once an answer brought the count to 3.
    ASSERT_EQ(toasts.size(), 4u);
    EXPECT_EQ(toastTexts()[3], tr("vtStr560"));

    // At the limit nothing counts any more.
    assignments().processAssignment(currentId(M::EASY), 100);
    // An amount of 100 would complete any easy assignment, so only the limit holds it back.
    EXPECT_EQ(toasts.size(), 4u);
    EXPECT_EQ(profile().cash(), cash + 900);
}

// The pieces are made in the language current at the completion.
TEST_F(Assignments, TheToastInTheCurrentLanguage) {
    const struct {
        const char* language;
        const char* text;
    } cases[] = {
        {Localization::KR, "어려움 미션 완료!\n아레나에서 공연하세요.\n$500 벌었어요"},
        {Localization::TH, "ภารกิจระดับยากสำเร็จ!\nแสดงที่อารีนา\nคุณได้รับเงิน $500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        Localization::setLanguage(c.language);
        startWith({20});
        toasts.clear();
        assignments().processAssignment(20);
        ASSERT_EQ(toasts.size(), 1u);
        EXPECT_EQ(toasts[0].pieces()[2], "vtStr364");
        EXPECT_EQ(toastTexts()[0], c.text);
    }
    Localization::setLanguage(Localization::EN);
}

TEST_F(Assignments, ALaterReportOfTheBatchCountsTowardTheSuccessor) {
    // Starting a performance at the arena.
    startWith({1, 8, 20}, {16});
    // The order matters: 20 completes at once and makes 16 current, so the last report counts for
    // it. Put before 20, that report would be lost. Reports of 2 and 9 do nothing, as 1 and 8 are
    // current.
    for (auto [id, amount] : std::vector<std::pair<int, double>>{{20, 0}, {2, 1}, {9, 1}, {16, 1}})
        assignments().processAssignment(id, amount);
    EXPECT_EQ(currentId(M::DIFFICULT), 16);
    EXPECT_EQ(countOf(16), 1);
    EXPECT_EQ(toasts.size(), 1u);
}

TEST_F(Assignments, TheEndOfASongTriesEachReportInTurn) {
    // 92 % without a miss: 17, 10, 3, 15, 8, 1 all hold.
    startWith({1, 10, 17}, {15, 8, 16, 9, 2});
    const int64_t cash = profile().cash();
    // 17 completes and draws 15, 10 draws 8, 3 is not current and is passed over, then 15 draws
    // 16, 8 draws 9 and 1 draws 2. All five may complete although the limit is three, because the
    // count rises only with the answers, which are not pumped until drain().
    for (int id : {17, 10, 3, 15, 8, 1}) assignments().processAssignment(id);
    EXPECT_EQ(profile().cash(), cash + 500 + 300 + 500 + 300 + 100);
    EXPECT_EQ(currentId(M::EASY), 2);
    EXPECT_EQ(currentId(M::MODERATE), 9);
    EXPECT_EQ(currentId(M::DIFFICULT), 16);
    ASSERT_TRUE(net->drain());
    EXPECT_EQ(reportedSorted(), (Ids{1, 8, 10, 15, 17}));
}

TEST_F(Assignments, NewSongsCountThroughTheProfile) {
    // All three count new songs and need 0, 2 and 3, so they complete at the first, second and
    // third song.
    startWith({4, 11, 18});
    const int64_t cash = profile().cash();
    addSong();
    EXPECT_EQ(profile().cash(), cash + 100);
    EXPECT_EQ(countOf(11), 1);
    EXPECT_EQ(countOf(18), 1);
    // Saving a song again is no new song.
    ASSERT_TRUE(profile().saveSongData(profile().songList()[0]));
    EXPECT_EQ(countOf(11), 1);
    addSong();
    addSong();
    EXPECT_EQ(profile().cash(), cash + 100 + 300 + 500);
}

TEST_F(Assignments, AtACountOfTwoTwoCompletionsBothPay) {
    assignments().assignmentCount = 2;
    startWith({5, 12, 15});
    // Scripted, so that both answers are at or above the limit, first 3 and then 4.
    net->server.answerNext({200, R"({"success":1,"assignment_count":3})"});
    net->server.answerNext({200, R"({"success":1,"assignment_count":4})"});
    const int64_t cash = profile().cash();
    for (int id : {5, 12, 19}) assignments().processAssignment(id);  // a deposit of 3000 or more
    // 100 for 5 and 300 for 12; 19 does not count, as 15 is the current difficult one. The second
    // still pays because the first answer has not come back yet.
    EXPECT_EQ(profile().cash(), cash + 400);
    ASSERT_TRUE(net->drain());
    EXPECT_GE(assignments().assignmentCount, 3);
    // The limit is told when the count reaches it, not again when it goes from 3 to 4.
    EXPECT_EQ(maxToasts(), 1);
}

// An accepted answer sets the count to the server's number, even a lower one; a missing number is
// 0 and 2.7 becomes 2. With an answer that is refused, unreadable or absent, the client counts the
// completion itself and adds one to what it had.
TEST_F(Assignments, EachAnswerSetsOrRaisesTheCount) {
    const struct {
        const char* what;
        int before;
        std::optional<ReportServer::Canned> answer;  // none: no answer in time
        int after;
    } cases[] = {
        {"the server's count", 1, ReportServer::Canned{200, R"({"success":1,"assignment_count":2})"}, 2},
        {"the count as text", 1, ReportServer::Canned{200, R"({"success":"1","assignment_count":"2"})"}, 2},
        {"a lower count", 2, ReportServer::Canned{200, R"({"success":1,"assignment_count":0})"}, 0},
        {"no count", 1, ReportServer::Canned{200, R"({"success":1})"}, 0},
        {"a fraction", 0, ReportServer::Canned{200, R"({"success":1,"assignment_count":2.7})"}, 2},
        {"the limit", 1, ReportServer::Canned{200, R"({"success":1,"assignment_count":5})"}, 5},
        {"an unreadable count", 1, ReportServer::Canned{200, R"({"success":1,"assignment_count":"many"})"}, 2},
        {"refused", 1, ReportServer::Canned{200, R"({"success":0,"msg":"No."})"}, 2},
        {"refused at two", 2, ReportServer::Canned{200, R"({"success":0})"}, 3},
        {"another success", 1, ReportServer::Canned{200, R"({"success":"yes","assignment_count":0})"}, 2},
        {"not JSON", 1, ReportServer::Canned{200, "Service Unavailable"}, 2},
        {"an HTTP error", 1, ReportServer::Canned{503, R"({"success":1,"assignment_count":0})"}, 2},
        {"no answer in time", 1, std::nullopt, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        connect();
        ASSERT_TRUE(net->logIn("kim"));
        startWith({5});
        // Set after the login, whose reply brings a count of its own.
        assignments().assignmentCount = c.before;
        if (c.answer)
            net->server.answerNext(*c.answer);
        else
            net->server.hold();
        toasts.clear();
        assignments().processAssignment(5);
        ASSERT_TRUE(arrived(1));
        // Only once the request has arrived, so that it times out while waiting for its answer and
        // not in the queue.
        if (!c.answer) net->expireRequests();
        ASSERT_TRUE(net->drain());
        net->server.release();
        EXPECT_EQ(assignments().assignmentCount, c.after);
        // Reaching 3 is told whether the server gave the number or the client added one, as in the
        // case refused at two.
        EXPECT_EQ(maxToasts(), c.after >= 3 ? 1 : 0);
    }
}

// The report on its way reaches the server for Kim; the one still waiting
// behind it cannot be told under Lou's session, and is dropped.
TEST_F(Assignments, AnAnswerAfterTheSessionEndedChangesNothing) {
    connect(3);  // the next login goes out while a report waits
    ASSERT_TRUE(net->logIn("kim"));
    startWith({5, 12}, {6, 8});
    net->server.hold();
    // The report for 5 goes out and is held; the one for 12 waits in the client until 5 is
    // answered.
    for (int id : {5, 12}) assignments().processAssignment(id);
    ASSERT_TRUE(arrived(1));

    net->switchUser();
    ASSERT_TRUE(net->logIn("lou"));
    assignments().assignmentCount = 0;  // as the login reply gave it
    net->server.release();
    ASSERT_TRUE(net->drain());
    EXPECT_EQ(reported(), Ids{5});
    EXPECT_EQ(net->server.game().assignmentCount("kim"), 1);
    EXPECT_EQ(net->server.game().assignmentCount("lou"), 0);
    // The answer to Kim's report carries Kim's count of 1, which must not become Lou's.
    EXPECT_EQ(assignments().assignmentCount, 0);

    // What Kim ran up carries over to Lou in the same run.
    ASSERT_EQ(currentId(M::MODERATE), 8);
    assignments().processAssignment(8);
    ASSERT_TRUE(net->drain());
    EXPECT_EQ(net->server.game().assignmentCount("lou"), 1);
    EXPECT_EQ(assignments().assignmentCount, 1);
}

// Side by side, the server could count them in one order and answer in
// another, and the older count would be the one kept.
TEST_F(Assignments, OneReportOnItsWayAtATimeSoTheLastAnswerHoldsTheNewestCount) {
    // With four connections the wait between reports cannot come from a lack of free ones.
    connect(4);
    ASSERT_TRUE(net->logIn("kim"));
    startWith({5, 12, 19});
    net->server.hold();
    for (int id : {5, 12, 19}) assignments().processAssignment(id);
    ASSERT_TRUE(arrived(1));
    // Gives a second report time to arrive, if one were sent too early.
    net->pumpFor(100);
    EXPECT_EQ(reported(), Ids{5});
    net->server.release();
    ASSERT_TRUE(net->drain());
    EXPECT_EQ(reported(), (Ids{5, 12, 19}));
    EXPECT_EQ(net->server.maxInFlight(), 1);
    EXPECT_EQ(assignments().assignmentCount, 3);
    EXPECT_EQ(maxToasts(), 1);
}

}  // namespace
}  // namespace zandrel::testing
