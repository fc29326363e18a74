// The achievement table, its checks and its events.
#include <climits>

#include "ReportFixture.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/app/App.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/Notification.hpp"

namespace zandrel::testing {
namespace {

using A = AchievementReference;
using Ids = std::vector<int>;

// The helpers are static and act on whichever profile is loaded at the time, so a test can load
// another profile with init and go on using them. SetUp loads kim offline.
class Achievements : public ReportTest {
protected:
    // A profile loaded without a session, so that nothing is sent.
    void SetUp() override {
        // The base goes first because net belongs to ReportTest and the next line already uses it.
        ReportTest::SetUp();
        net->startOffline("kim");
    }

    // Adds n songs to those already there; unlike instruments and sounds below, it does not fill
    // up to a total.
    static void songs(int n) {
        for (int i = 0; i < n; ++i) addSong();
    }
    // Raises each of the six types, 0 to 5, one level at a time and never lowers one. A type
    // already at or above its wanted level is left alone, so {1, 1, 1, 1, 2, 1} on a new profile
    // raises type 4 only. The loop ends only if the wanted level can be reached.
    static void levels(std::array<int, 6> wanted) {
        for (int type = 0; type < 6; ++type)
            while (profile().getInstrumentLevel(type) < wanted[static_cast<std::size_t>(type)])
                profile().levelUpInstrument(type);
    }
    // Models (or sounds) taken in id order until the profile owns n.
    static void instruments(std::size_t n) {
        // The size of the owned list ends the loop, not the number of calls, so an id that adds
        // nothing is passed over. n must not exceed what can be owned, or the loop runs on.
        for (int id = 0; profile().obtainedInstruments().size() < n; ++id) profile().obtainInstrument(id);
    }
    // Starting at -1 takes in the franchise song before loop 0. With n = 94 the ids then run from
    // -1 to 92, which leaves loop 93 out although the total is 94.
    static void sounds(std::size_t n, int from = 0) {
        for (int id = from; profile().obtainedSounds().size() < n; ++id) profile().obtainSound(id);
    }
    // Savings can only be filled by a deposit out of cash, so cash first holds the amount to be
    // saved and gets its own value last. Setting cash before the deposit would lose it. The
    // deposit adds to savings already there, so the figures are exact only for a profile without
    // any.
    static void money(int64_t cash, int64_t savings) {
        profile().setCash(savings);
        profile().depositCash(savings);
        profile().setCash(cash);
    }
};

TEST_F(Achievements, TheTableInIdOrder) {
    struct Row {
        int id;
        const char* name;
        const char* description;
    };
    const Row rows[] = {
        {A::MZJR, "vtStr321", "vtStr112"}, {A::MIMY, "vtStr322", "vtStr113"}, {A::MITH, "vtStr291", "vtStr363"},
        {A::QZFN, "vtStr079", "vtStr362"}, {A::OTPF, "vtStr340", "vtStr256"}, {A::EAST, "vtStr174", "vtStr025"},
        {A::IMAC, "vtStr254", "vtStr347"}, {A::IMUS, "vtStr259", "vtStr345"}, {A::SUDJ, "vtStr476", "vtStr348"},
        {A::M2TM, "vtStr313", "vtStr346"}, {A::MSNS, "vtStr292", "vtStr019"}, {A::RTLL, "vtStr405", "vtStr020"},
        {A::WMIT, "vtStr544", "vtStr588"}, {A::S4SS, "vtStr444", "vtStr148"}, {A::PRMN, "vtStr381", "vtStr149"},
    };
    const auto& list = achievements().achievementList();
    // An assertion that stops the test, since the loop below indexes rows by the length of the
    // list.
    ASSERT_EQ(list.size(), std::size(rows));
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        // Ids run from 1 without gaps, so an id is its position plus one. Together with the next
        // check this also pins the value of each constant in rows.
        EXPECT_EQ(list[i].id, static_cast<int>(i) + 1);
        EXPECT_EQ(list[i].id, rows[i].id);
        EXPECT_EQ(list[i].name, rows[i].name);
        EXPECT_EQ(list[i].description, rows[i].description);
        EXPECT_EQ(list[i].DisplayClass, "Trophies");
        EXPECT_EQ(list[i].frameNumber, list[i].id);
    }
    EXPECT_EQ(A::WMIT, 13);
}

// Takes each condition just below and at its bound, on a profile of its own. The expected ids are
// in ascending order, the order in which the profile lists them.
TEST_F(Achievements, EachConditionAtItsBounds) {
    struct Case {
        const char* what;
        std::function<void()> set;
        Ids earned;
    };
    // Some bounds are about kind, not number: 94 sounds that include the franchise song do not
    // earn M2TM, while the 94 loops do. S4SS and PRMN look at cash and savings together, so 9999 +
    // 10000 falls one short of 20000. At the 32-bit limit the sum is 4294967294, which would no
    // longer fit in 32 bits.
    const std::vector<Case> cases = {
        {"a new profile", [] {}, {}},
        {"one song", [] { songs(1); }, {A::MZJR}},
        {"nine songs", [] { songs(9); }, {A::MZJR}},
        {"ten songs", [] { songs(10); }, {A::MZJR, A::MIMY}},
        {"one member at level 2", [] { levels({1, 1, 1, 1, 2, 1}); }, {A::OTPF}},
        {"five at 10, one at 9", [] { levels({10, 10, 10, 9, 10, 10}); }, {A::OTPF}},
        {"all at 10", [] { levels({10, 10, 10, 10, 10, 10}); }, {A::OTPF, A::EAST}},
        {"nine instruments", [] { instruments(9); }, {}},
        {"ten instruments", [] { instruments(10); }, {A::IMAC}},
        {"59 instruments", [] { instruments(59); }, {A::IMAC}},
        {"all 60 instruments", [] { instruments(60); }, {A::IMAC, A::IMUS}},
        {"49 sounds", [] { sounds(49); }, {}},
        {"50 sounds", [] { sounds(50); }, {A::SUDJ}},
        {"93 loops", [] { sounds(93); }, {A::SUDJ}},
        {"93 loops and a franchise song", [] { sounds(94, -1); }, {A::SUDJ}},
        {"all 94 loops", [] { sounds(94); }, {A::SUDJ, A::M2TM}},
        {"fame just below 1", [] { profile().setFame(0.99); }, {}},
        {"fame 1", [] { profile().setFame(1); }, {A::MSNS}},
        {"fame 4.99", [] { profile().setFame(4.99); }, {A::MSNS}},
        {"fame set above 5 is 5", [] { profile().setFame(7); }, {A::MSNS, A::RTLL}},
        {"19999 in cash and savings", [] { money(9999, 10000); }, {}},
        {"20000 in cash and savings", [] { money(10000, 10000); }, {A::S4SS}},
        {"49999 in savings", [] { money(0, 49999); }, {A::S4SS}},
        {"50000 in cash", [] { money(50000, 0); }, {A::S4SS, A::PRMN}},
        {"cash and savings at the 32-bit limit", [] { money(INT32_MAX, INT32_MAX); }, {A::S4SS, A::PRMN}},
        {"everything a profile can hold",
         [] {
             // Meets each condition at once. The expected list lacks only 3, 4 and 13, that is
             // MITH, QZFN and WMIT, which are earned by events and not by a check.
             songs(10);
             levels({10, 10, 10, 10, 10, 10});
             instruments(60);
             sounds(94);
             profile().setFame(5);
             money(50000, 0);
         },
         {1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Naming the profile after the case gives each case a new one, so nothing earned or owned
        // in an earlier case counts here.
        profile().init(c.what);
        c.set();
        achievements().checkAchievements();
        EXPECT_EQ(profile().record().achievementList, c.earned);
        EXPECT_EQ(toasts.size(), c.earned.size());
        // The toasts pile up over the whole test, so they are emptied for the next case's count.
        toasts.clear();
    }
}

// Fame 5 meets both MSNS and RTLL, and savings of 20000 meet S4SS with no cash at all. Fame is set
// before the song is added, yet MZJR comes first: the order is that of the ids, not of the events.
TEST_F(Achievements, ALoadedProfileEarnsAllItMeetsInIdOrderEachWithItsToast) {
    profile().setFame(5);
    addSong();
    money(0, 20000);
    achievements().checkAchievements();
    EXPECT_EQ(profile().record().achievementList, (Ids{A::MZJR, A::MSNS, A::RTLL, A::S4SS}));
    // The stored copy has the list too, without a save being asked for here.
    EXPECT_EQ(stored("kim").achievementList, (Ids{A::MZJR, A::MSNS, A::RTLL, A::S4SS}));
    ASSERT_EQ(toasts.size(), 4u);
    EXPECT_EQ(toasts[0], (DisplayableText{"vtStr021", "\n", "vtStr321", "\n", "vtStr112"}));
    EXPECT_EQ(toasts[3], (DisplayableText{"vtStr021", "\n", "vtStr444", "\n", "vtStr148"}));
    // A toast carries text ids and line breaks; the words come from the translation, which
    // toastTexts applies.
    EXPECT_EQ(toastTexts()[1], "Achievement unlocked!\n" + Localization::getTranslation("vtStr292") + "\n" +
                                   Localization::getTranslation("vtStr019"));

    // Nothing new: the next check earns nothing and says nothing.
    achievements().checkAchievements();
    // The four toasts from before were not cleared, so an unchanged count means no new one.
    EXPECT_EQ(toasts.size(), 4u);
}

using BeforeAnyProfile = ReportTest;

// Uses the plain ReportTest fixture, because the SetUp of Achievements would already load a
// profile.
TEST_F(BeforeAnyProfile, NoAchievementIsEarned) {
    // The profile cannot be unloaded: only a program in which none was loaded yet shows it.
    if (profile().name()) GTEST_SKIP() << "a profile was loaded earlier in this program";
    achievements().checkAchievements();
    achievements().obtainAchievement(A::WMIT);
    achievements().processUnpublishedAchievements();
    EXPECT_TRUE(toasts.empty());
    // Nothing is waiting to be sent either, so the calls without a profile leave no request
    // behind.
    EXPECT_EQ(net->handler.pendingCount(), 0u);
}

TEST_F(Achievements, AnEventEarnsOnceAndUnknownIdsNothing) {
    // MITH and WMIT come twice and count once. 0 and 16 lie just outside the ids 1 to 15.
    for (int id : {A::MITH, A::MITH, A::WMIT, A::QZFN, A::WMIT, 0, 16, -1}) achievements().obtainAchievement(id);
    // WMIT was earned before QZFN, but the list is kept in id order: 3, 4, 13. The toasts follow
    // the order of earning, which is why the second one, checked below, is that of WMIT.
    EXPECT_EQ(profile().record().achievementList, (Ids{A::MITH, A::QZFN, A::WMIT}));
    ASSERT_EQ(toasts.size(), 3u);
    EXPECT_EQ(toasts[1], (DisplayableText{"vtStr021", "\n", "vtStr544", "\n", "vtStr588"}));
    // The events have no condition: a check never earns them.
    profile().init("lou");
    achievements().checkAchievements();
    EXPECT_TRUE(profile().record().achievementList.empty());
}

// Logs in first so that a session exists: what holds the reports back must be the guest, not the
// lack of a login.
TEST_F(Achievements, TheGuestEarnsAndKeepsButNeverReports) {
    ASSERT_TRUE(net->logIn("kim"));
    net->startAsGuest();  // the session stays, as after a guest start from the title screen
    addSong();
    achievements().checkAchievements();
    achievements().obtainAchievement(A::WMIT);
    EXPECT_EQ(profile().record().achievementList, (Ids{A::MZJR, A::WMIT}));
    EXPECT_EQ(toasts.size(), 2u);
    EXPECT_TRUE(profile().unpublishedAchievements().empty());

    profile().addUnpublishedAchievement(A::MZJR);  // whatever the guest's store holds
    achievements().processUnpublishedAchievements();
    EXPECT_FALSE(achievements().isProcessing());
    // A request sent by mistake would need time to reach the server, so the net is pumped before
    // the server is asked what it saw.
    net->pumpFor(50);
    EXPECT_TRUE(net->server.seen().empty());
}

// The toast queue itself, when nothing else is wired: the first toast shows,
// the second follows it.
TEST_F(Achievements, ToastsGoToTheToastQueueByDefault) {
    auto clock = std::make_shared<rt::ManualClock>(0);
    rt::AppOptions options;
    options.headless = true;
    options.clock = clock;
    rt::App app(options);
    // The notice is drawn on the app's stage, so stage and scale have to be set before the first
    // toast.
    GlobalUtil::instance().setStage(&app.stage());
    GlobalUtil::instance().setScaleFactor();

    // Without a listener the toasts go to the real queue instead of being collected in the
    // fixture's list.
    Notification::setListener(nullptr);
    achievements().obtainAchievement(A::WMIT);
    achievements().obtainAchievement(A::MITH);
    const std::string first = "Achievement unlocked!\n" + Localization::getTranslation("vtStr544") + "\n" +
                              Localization::getTranslation("vtStr588");
    const std::string second = "Achievement unlocked!\n" + Localization::getTranslation("vtStr291") + "\n" +
                               Localization::getTranslation("vtStr363");
    ASSERT_TRUE(Notification::noticeText());
    EXPECT_EQ(Notification::noticeText()->text(), first);
    // The toast on show is no longer part of the queue, so only the second one counts.
    EXPECT_EQ(Notification::queueLength(), 1u);
    // Steps until the text changes. The limit of 2000 steps keeps a toast that never leaves from
    // hanging the test; the next check then fails instead.
    for (int frame = 0; frame < 2000 && Notification::noticeText()->text() == first; ++frame) app.step(16);
    EXPECT_EQ(Notification::noticeText()->text(), second);
    EXPECT_EQ(Notification::queueLength(), 0u);

    // The app is local to this test while GlobalUtil lives on, so the notice and the stage pointer
    // have to go before the app is destroyed.
    Notification::remove();
    GlobalUtil::instance().setStage(nullptr);
}

}  // namespace
}  // namespace zandrel::testing
