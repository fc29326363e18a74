// The achievement table, its checks and its events.
#include <numeric>

#include "ReportFixture.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/app/App.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/Notification.hpp"

namespace zandrel::testing {
namespace {

using Record = TestProfile::Record;
using A = AchievementReference;

std::vector<int> range(int from, int to) {
    std::vector<int> ids(static_cast<std::size_t>(to - from));
    std::iota(ids.begin(), ids.end(), from);
    return ids;
}

class Achievements : public ReportTest {
protected:
    // A profile loaded without a session, so that nothing is sent.
    void SetUp() override {
        ReportTest::SetUp();
        net->startOffline("kim");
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
    ASSERT_EQ(list.size(), std::size(rows));
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].id, static_cast<int>(i) + 1);
        EXPECT_EQ(list[i].id, rows[i].id);
        EXPECT_EQ(list[i].name, rows[i].name);
        EXPECT_EQ(list[i].description, rows[i].description);
        EXPECT_EQ(list[i].DisplayClass, "Trophies");
        EXPECT_EQ(list[i].frameNumber, list[i].id);
    }
    EXPECT_EQ(A::WMIT, 13);
}

TEST_F(Achievements, EachConditionAtItsBounds) {
    struct Case {
        const char* what;
        std::function<void(Record&)> set;
        std::vector<int> earned;
    };
    const std::vector<Case> cases = {
        {"a new profile", [](Record&) {}, {}},
        {"one song", [](Record& r) { r.songs = 1; }, {A::MZJR}},
        {"nine songs", [](Record& r) { r.songs = 9; }, {A::MZJR}},
        {"ten songs", [](Record& r) { r.songs = 10; }, {A::MZJR, A::MIMY}},
        {"one member at level 2", [](Record& r) { r.levels[4] = 2; }, {A::OTPF}},
        {"five at 10, one at 9", [](Record& r) { r.levels = {10, 10, 10, 9, 10, 10}; }, {A::OTPF}},
        {"all at 10", [](Record& r) { r.levels = {10, 10, 10, 10, 10, 10}; }, {A::OTPF, A::EAST}},
        {"nine instruments", [](Record& r) { r.instruments = range(0, 9); }, {}},
        {"ten instruments", [](Record& r) { r.instruments = range(0, 10); }, {A::IMAC}},
        {"59 instruments", [](Record& r) { r.instruments = range(0, 59); }, {A::IMAC}},
        {"all 60 instruments", [](Record& r) { r.instruments = range(0, 60); }, {A::IMAC, A::IMUS}},
        {"49 sounds", [](Record& r) { r.sounds = range(0, 49); }, {}},
        {"50 sounds", [](Record& r) { r.sounds = range(0, 50); }, {A::SUDJ}},
        {"93 loops", [](Record& r) { r.sounds = range(0, 93); }, {A::SUDJ}},
        {"93 loops and a franchise song", [](Record& r) { r.sounds = range(-1, 93); }, {A::SUDJ}},
        {"all 94 loops", [](Record& r) { r.sounds = range(0, 94); }, {A::SUDJ, A::M2TM}},
        {"fame just below 1", [](Record& r) { r.fame = 0.99; }, {}},
        {"fame 1", [](Record& r) { r.fame = 1; }, {A::MSNS}},
        {"fame 4.99", [](Record& r) { r.fame = 4.99; }, {A::MSNS}},
        {"fame 5", [](Record& r) { r.fame = 5; }, {A::MSNS, A::RTLL}},
        {"19999 in cash and savings", [](Record& r) { r.cash = 9999, r.deposit = 10000; }, {}},
        {"20000 in cash and savings", [](Record& r) { r.cash = 10000, r.deposit = 10000; }, {A::S4SS}},
        {"49999 in savings", [](Record& r) { r.cash = 0, r.deposit = 49999; }, {A::S4SS}},
        {"50000 in cash", [](Record& r) { r.cash = 50000, r.deposit = 0; }, {A::S4SS, A::PRMN}},
        {"cash and savings near the 32-bit limit",
         [](Record& r) { r.cash = 2147483647, r.deposit = 2147483647; },
         {A::S4SS, A::PRMN}},
        {"everything a profile can hold",
         [](Record& r) {
             r.songs = 10;
             r.levels = {10, 10, 10, 10, 10, 10};
             r.instruments = range(0, 60);
             r.sounds = range(0, 94);
             r.fame = 5;
             r.cash = 50000;
         },
         {1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        profile().init(c.what);
        c.set(profile().record());
        achievements().checkAchievements();
        EXPECT_EQ(profile().record().achievements, c.earned);
        EXPECT_EQ(toasts.size(), c.earned.size());
        toasts.clear();
    }
}

TEST_F(Achievements, ALoadedProfileEarnsAllItMeetsInIdOrderEachWithItsToast) {
    Record& r = profile().record();
    r.fame = 5;
    r.songs = 1;
    r.deposit = 20000;
    achievements().checkAchievements();
    EXPECT_EQ(r.achievements, (std::vector<int>{A::MZJR, A::MSNS, A::RTLL, A::S4SS}));
    ASSERT_EQ(toasts.size(), 4u);
    EXPECT_EQ(toasts[0], (DisplayableText{"vtStr021", "\n", "vtStr321", "\n", "vtStr112"}));
    EXPECT_EQ(toasts[3], (DisplayableText{"vtStr021", "\n", "vtStr444", "\n", "vtStr148"}));
    EXPECT_EQ(toastTexts()[1], "Achievement unlocked!\n" + Localization::getTranslation("vtStr292") + "\n" +
                                   Localization::getTranslation("vtStr019"));

    // Nothing new: the next check earns nothing and says nothing.
    achievements().checkAchievements();
    EXPECT_EQ(toasts.size(), 4u);
}

TEST_F(Achievements, NoCheckBeforeAProfileIsLoaded) {
    TestProfile none;  // no user name yet
    achievements().setProfile(&none);
    achievements().checkAchievements();
    achievements().obtainAchievement(A::WMIT);
    achievements().processUnpublishedAchievements();
    EXPECT_TRUE(toasts.empty());
    EXPECT_EQ(net->handler.pendingCount(), 0u);
}

TEST_F(Achievements, AnEventEarnsOnceAndUnknownIdsNothing) {
    for (int id : {A::MITH, A::MITH, A::WMIT, A::QZFN, A::WMIT, 0, 16, -1}) achievements().obtainAchievement(id);
    EXPECT_EQ(profile().record().achievements, (std::vector<int>{A::MITH, A::QZFN, A::WMIT}));
    ASSERT_EQ(toasts.size(), 3u);
    EXPECT_EQ(toasts[1], (DisplayableText{"vtStr021", "\n", "vtStr544", "\n", "vtStr588"}));
    // The events have no condition: a check never earns them.
    profile().init("lou");
    achievements().checkAchievements();
    EXPECT_TRUE(profile().record().achievements.empty());
}

TEST_F(Achievements, TheGuestEarnsAndKeepsButNeverReports) {
    ASSERT_TRUE(net->logIn("kim"));
    profile().initGuest();  // the session stays, as after a guest start from the title screen
    profile().record().songs = 1;
    achievements().checkAchievements();
    achievements().obtainAchievement(A::WMIT);
    EXPECT_EQ(profile().record().achievements, (std::vector<int>{A::MZJR, A::WMIT}));
    EXPECT_EQ(toasts.size(), 2u);
    EXPECT_TRUE(profile().record().unpublished.empty());

    profile().record().unpublished = {A::MZJR};  // whatever the guest's store holds
    achievements().processUnpublishedAchievements();
    EXPECT_FALSE(achievements().isProcessing());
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
    GlobalUtil::instance().setStage(&app.stage());
    GlobalUtil::instance().setScaleFactor();

    achievements().setNotify(nullptr);
    achievements().obtainAchievement(A::WMIT);
    achievements().obtainAchievement(A::MITH);
    const std::string first = "Achievement unlocked!\n" + Localization::getTranslation("vtStr544") + "\n" +
                              Localization::getTranslation("vtStr588");
    const std::string second = "Achievement unlocked!\n" + Localization::getTranslation("vtStr291") + "\n" +
                               Localization::getTranslation("vtStr363");
    ASSERT_TRUE(Notification::noticeText());
    EXPECT_EQ(Notification::noticeText()->text(), first);
    EXPECT_EQ(Notification::queueLength(), 1u);
    for (int frame = 0; frame < 2000 && Notification::noticeText()->text() == first; ++frame) app.step(16);
    EXPECT_EQ(Notification::noticeText()->text(), second);
    EXPECT_EQ(Notification::queueLength(), 0u);

    Notification::remove();
    GlobalUtil::instance().setStage(nullptr);
}

}  // namespace
}  // namespace zandrel::testing
