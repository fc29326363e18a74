// Achievement reports through the real client to the loopback server: one on
// its way at a time, in the order earned, unconfirmed ids kept in the
// profile until the server accepts them.
#include "ReportFixture.hpp"

namespace zandrel::testing {
namespace {

using A = AchievementReference;
using Ids = std::vector<int>;

// Helpers for looking at a report from three sides: what reached the server, what the server
// accepted, and what the profile still lists as unconfirmed.
class ReportQueue : public ReportTest {
protected:
    bool idle() {
        // Both parts are checked because the queue's own state and the handler's pending requests
        // are separate; a test may only compare final results when both are at rest.
        return net->pumpUntil([this] { return !achievements().isProcessing() && net->handler.pendingCount() == 0; });
    }
    bool arrived(std::size_t n) {
        // The server records a request before holding it, so this also succeeds for requests that
        // are still unanswered.
        return net->pumpUntil([&] { return net->server.seen().size() >= n; });
    }
    // Counts every report that arrived, refused ones included, so it says nothing about
    // acceptance; onServer() shows that.
    Ids sent() const { return net->server.ids("add_achievement", "achievement"); }
    std::set<int> onServer(const std::string& user) { return net->server.game().achievements(user); }
    // A reference to the current profile's list, so it follows a change of user; stored() is the
    // way to look at another user's list.
    static const Ids& unconfirmed() { return profile().unpublishedAchievements(); }
};

TEST_F(ReportQueue, OneOnItsWayAtATimeInTheOrderEarned) {
    ASSERT_TRUE(net->logIn("kim"));
    // The hold comes before anything is earned, so the first report is certain to be caught on its
    // way.
    net->server.hold();
    for (int i = 0; i < 10; ++i) addSong();
    profile().setFame(5);
    achievements().checkAchievements();
    ASSERT_TRUE(arrived(1));
    // Arrival of at least one request is already known; the extra pumping gives a wrongly sent
    // second one time to show up.
    net->pumpFor(100);
    EXPECT_EQ(sent(), Ids{A::MZJR});
    EXPECT_TRUE(achievements().isProcessing());
    EXPECT_EQ(achievements().currentID(), A::MZJR);
    EXPECT_EQ(achievements().queuedIDs(), (Ids{A::MIMY, A::MSNS, A::RTLL}));
    // Unconfirmed until the server has them, also while on their way.
    EXPECT_EQ(unconfirmed(), (Ids{A::MZJR, A::MIMY, A::MSNS, A::RTLL}));

    net->server.release();
    ASSERT_TRUE(idle());
    EXPECT_EQ(sent(), (Ids{A::MZJR, A::MIMY, A::MSNS, A::RTLL}));
    // The client may open four connections here, so a maximum of 1 comes from the queue and not
    // from a connection limit.
    EXPECT_EQ(net->server.maxInFlight(), 1);
    EXPECT_EQ(onServer("kim"), (std::set<int>{A::MZJR, A::MIMY, A::MSNS, A::RTLL}));
    EXPECT_TRUE(unconfirmed().empty());
}

// Every way a report can end, and the next report going out after it.
TEST_F(ReportQueue, EachAnswerKeepsOrConfirmsTheId) {
    struct Case {
        const char* what;
        std::optional<ReportServer::Canned> answer;  // none: the request times out
        bool confirmed;
    };
    // Only status 200 with a JSON object whose success is 1, "1" or true confirms the id. The HTTP
    // error row carries the same body as the first row, which shows that the status alone is
    // enough to keep the id unconfirmed.
    const std::vector<Case> cases = {
        {"accepted", ReportServer::Canned{200, R"({"success":1})"}, true},
        {"accepted as text", ReportServer::Canned{200, R"({"success":"1","msg":"ok"})"}, true},
        {"accepted as true", ReportServer::Canned{200, R"({"success":true})"}, true},
        {"noise before the reply", ReportServer::Canned{200, "\xEF\xBB\xBF notice\n{\"success\":1}"}, true},
        {"refused", ReportServer::Canned{200, R"({"success":0,"msg":"No such achievement."})"}, false},
        {"another success", ReportServer::Canned{200, R"({"success":2})"}, false},
        {"no success", ReportServer::Canned{200, R"({"msg":"hello"})"}, false},
        {"not JSON", ReportServer::Canned{200, "<html>busy</html>"}, false},
        {"cut short", ReportServer::Canned{200, R"({"success":1)"}, false},
        {"a list", ReportServer::Canned{200, R"([{"success":1}])"}, false},
        {"an empty answer", ReportServer::Canned{200, ""}, false},
        {"an HTTP error", ReportServer::Canned{500, R"({"success":1})"}, false},
        {"no answer in time", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new server per case starts with an empty list of arrivals, so arrived(1) and sent()
        // count this case alone.
        connect();
        ASSERT_TRUE(net->logIn("kim"));
        // The profile store is shared by all the cases, so what the last case earned is cleared
        // first.
        profile().resetData();
        // The script covers one request only. The first report gets it, and the second goes to the
        // ordinary game server, which accepts it.
        if (c.answer)
            net->server.answerNext(*c.answer);
        else
            net->server.hold();

        achievements().obtainAchievement(A::WMIT);
        achievements().obtainAchievement(A::MITH);
        ASSERT_TRUE(arrived(1));
        if (!c.answer) {
            // The hold stays on until the ticks have run, otherwise the first report could still
            // be answered in time. The release then lets the second one through.
            net->expireRequests();
            net->server.release();
        }
        ASSERT_TRUE(idle());
        EXPECT_EQ(sent(), (Ids{A::WMIT, A::MITH}));
        EXPECT_EQ(unconfirmed(), c.confirmed ? Ids{} : Ids{A::WMIT});
        // The newest achievement stands first, and both are owned whatever the server said; only
        // the unconfirmed list depends on the answer.
        EXPECT_EQ(profile().record().achievementList, (Ids{A::MITH, A::WMIT}));
        EXPECT_EQ(stored("kim").unpublishedAchievements, unconfirmed());
    }
}

TEST_F(ReportQueue, WithoutASessionStraightToTheListAndSentAtTheNextLogin) {
    net->startOffline("kim");
    achievements().obtainAchievement(A::WMIT);
    achievements().obtainAchievement(A::MITH);
    addSong();
    achievements().checkAchievements();
    EXPECT_EQ(unconfirmed(), (Ids{A::WMIT, A::MITH, A::MZJR}));
    EXPECT_FALSE(achievements().isProcessing());
    // Pumping without a session gives a stray report the chance to arrive before the server is
    // found empty.
    net->pumpFor(50);
    EXPECT_TRUE(net->server.seen().empty());
    EXPECT_EQ(toasts.size(), 3u);

    ASSERT_TRUE(net->logIn("kim"));
    achievements().processUnpublishedAchievements();
    ASSERT_TRUE(idle());
    EXPECT_EQ(sent(), (Ids{A::MZJR, A::MITH, A::WMIT}));  // the last listed first
    EXPECT_TRUE(unconfirmed().empty());
    EXPECT_EQ(onServer("kim"), (std::set<int>{A::MZJR, A::MITH, A::WMIT}));
    // Still the three toasts from when they were earned: sending a report later does not announce
    // it again.
    EXPECT_EQ(toasts.size(), 3u);
}

TEST_F(ReportQueue, ARefusedReportIsSentAgainAtTheNextLogin) {
    ASSERT_TRUE(net->logIn("kim"));
    // The login itself succeeded, so the client still counts as logged in and sends the report;
    // only the signature fails.
    net->client.setKey("not-the-session");  // signed with the wrong code: the server refuses it
    achievements().obtainAchievement(A::WMIT);
    ASSERT_TRUE(idle());
    EXPECT_EQ(net->server.game().requestsRefusedForSignature(), 1);
    EXPECT_EQ(unconfirmed(), Ids{A::WMIT});
    EXPECT_TRUE(onServer("kim").empty());

    // Logging in again replaces the bad key with the new session's code, so the same id can now be
    // accepted.
    net->switchUser();
    ASSERT_TRUE(net->logIn("kim"));
    achievements().processUnpublishedAchievements();
    ASSERT_TRUE(idle());
    // The id appears twice because the refused attempt reached the server too.
    EXPECT_EQ(sent(), (Ids{A::WMIT, A::WMIT}));
    EXPECT_TRUE(unconfirmed().empty());
    EXPECT_EQ(onServer("kim"), std::set<int>{A::WMIT});
}

TEST_F(ReportQueue, WithTheServerUnreachableEveryReportFailsAndWaitsForTheNextLogin) {
    // A client of its own whose server is gone.
    const int port = [] {
        // The server lives only inside this lambda. Its destructor frees the port, which leaves an
        // address where nothing of this test listens.
        ReportServer gone({});
        // The last colon is the one before the port, as the scheme has a colon of its own.
        return std::stoi(gone.baseUrl().substr(gone.baseUrl().rfind(':') + 1));
    }();
    // Shares the fixture's request handler, so pumping net also drives this client.
    ServerInterface unreachable(net->handler,
                                {"https://127.0.0.1:" + std::to_string(port), TEST_SALT, TEST_SEPARATOR},
                                &profile().serverProfile());
    ASSERT_TRUE(net->logIn("kim"));
    unreachable.setLoggedIn(true);
    unreachable.setKey(net->client.key());
    achievements().setServer(&unreachable);
    for (int id : {A::QZFN, A::WMIT, A::MITH}) achievements().obtainAchievement(id);
    // Going idle with three failures shows that a failed report does not block those behind it.
    ASSERT_TRUE(idle());
    EXPECT_EQ(unconfirmed(), (Ids{A::QZFN, A::WMIT, A::MITH}));

    achievements().setServer(&net->client);
    net->switchUser();
    ASSERT_TRUE(net->logIn("kim"));
    achievements().processUnpublishedAchievements();
    ASSERT_TRUE(idle());
    // The failed attempts never reached this server, so each id is seen once, from the end of the
    // list to its start.
    EXPECT_EQ(sent(), (Ids{A::MITH, A::WMIT, A::QZFN}));
    EXPECT_TRUE(unconfirmed().empty());
}

TEST_F(ReportQueue, AnIdAlreadyOnItsWayOrWaitingIsNotSentTwice) {
    ASSERT_TRUE(net->logIn("kim"));
    profile().addUnpublishedAchievement(A::OTPF);
    profile().addUnpublishedAchievement(A::IMAC);
    // While held, the first report stays on its way, so the repeated calls below meet one id in
    // progress and others waiting.
    net->server.hold();
    achievements().processUnpublishedAchievements();
    achievements().processUnpublishedAchievements();  // a second login road, say
    achievements().obtainAchievement(A::WMIT);
    achievements().processUnpublishedAchievements();
    EXPECT_EQ(achievements().currentID(), A::IMAC);
    // IMAC was listed last and went out first. OTPF waits once despite the three calls, and the
    // newly earned WMIT joins behind it.
    EXPECT_EQ(achievements().queuedIDs(), (Ids{A::OTPF, A::WMIT}));

    net->server.release();
    ASSERT_TRUE(idle());
    EXPECT_EQ(sent(), (Ids{A::IMAC, A::OTPF, A::WMIT}));
    EXPECT_TRUE(unconfirmed().empty());
}

TEST_F(ReportQueue, ReportsStayWithTheUserWhoEarnedThem) {
    ASSERT_TRUE(net->logIn("kim"));
    net->server.hold();
    // The first id goes out and is held; the other two are still waiting when the user changes.
    for (int id : {A::WMIT, A::MITH, A::QZFN}) achievements().obtainAchievement(id);
    ASSERT_TRUE(arrived(1));

    // Another user logs in while Kim's reports wait.
    net->switchUser();
    // This works during the hold because the server lets logins pass.
    ASSERT_TRUE(net->logIn("lou"));
    achievements().obtainAchievement(A::WMIT);
    net->server.release();
    ASSERT_TRUE(idle());

    const auto seen = net->server.seen();
    // One report from each user: the two that were waiting are dropped from the queue and not sent
    // under the second user's session.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].user, "kim");
    EXPECT_EQ(seen[1].user, "lou");
    EXPECT_EQ(onServer("lou"), std::set<int>{A::WMIT});
    EXPECT_TRUE(unconfirmed().empty());
    // Kim's store still holds all three as unconfirmed, the one the server
    // took while Lou played included: they go out at Kim's next login.
    EXPECT_EQ(stored("kim").unpublishedAchievements, (Ids{A::WMIT, A::MITH, A::QZFN}));

    net->switchUser();
    ASSERT_TRUE(net->logIn("kim"));
    // The server already has WMIT from the first round; reporting it again still clears it from
    // the list.
    achievements().processUnpublishedAchievements();
    ASSERT_TRUE(idle());
    EXPECT_EQ(onServer("kim"), (std::set<int>{A::WMIT, A::MITH, A::QZFN}));
    EXPECT_TRUE(unconfirmed().empty());
}

TEST_F(ReportQueue, AReportNeverAnsweredIsStillUnconfirmedForTheNextRun) {
    ASSERT_TRUE(net->logIn("kim"));
    net->server.hold();
    achievements().obtainAchievement(A::WMIT);
    ASSERT_TRUE(arrived(1));
    // The id is in the store before any answer comes, so ending the program at this point loses
    // nothing.
    EXPECT_EQ(stored("kim").unpublishedAchievements, Ids{A::WMIT});

    // The program ends here; the next run starts with a client of its own
    // and a new server that never heard of it.
    net->server.release();
    // Nothing pumps the old client after the release, so the id is still unconfirmed when the next
    // login loads the profile.
    connect();
    ASSERT_TRUE(net->logIn("kim"));
    achievements().processUnpublishedAchievements();
    ASSERT_TRUE(idle());
    EXPECT_EQ(sent(), Ids{A::WMIT});
    EXPECT_TRUE(unconfirmed().empty());
}

}  // namespace
}  // namespace zandrel::testing
