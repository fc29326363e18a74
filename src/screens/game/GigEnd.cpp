/*
 * Turns a finished or abandoned gig into changes of the player's profile. The results panel takes
 * a snapshot of the tracker with runOf and hands it to settle, which makes its changes inside one
 * commit, so they are stored together or not at all. Leaving midway takes the shorter path of
 * leave.
 */
#include "screens/game/GigEnd.hpp"

#include "achievements/AchievementReference.hpp"
#include "assignments/AssignmentManager.hpp"
#include "items/ItemHandler.hpp"
#include "items/ItemReference.hpp"
#include "player/PlayerData.hpp"
#include "score/ScoreReference.hpp"
#include "score/ScoreTracker.hpp"
#include "screens/game/BackgroundReference.hpp"
#include "screens/game/ResolutionDisplay.hpp"

namespace zandrel {

// Bad notes count neither as good notes nor as misses, so they lower neither figure's assignment
// chances directly.
GigEnd::Run GigEnd::runOf(const ScoreTracker& tracker, bool countsForAssignments) {
    return Run{.score = tracker.getFinalScore(),
               .percentage = tracker.getFinalPercentage(),
               .goodNotes = tracker.getScoreCount(ScoreReference::PERFECT) +
                            tracker.getScoreCount(ScoreReference::GREAT) + tracker.getScoreCount(ScoreReference::GOOD),
               .misses = tracker.getScoreCount(ScoreReference::MISS),
               .countsForAssignments = countsForAssignments};
}

int64_t GigEnd::useScoreItem(int64_t score) {
    double modifier = 0;
    const int item = PlayerData::instance().getEquippedItem(ItemReference::SCORE);
    // The bonus only of a unit that was taken.
    if (item >= 0 && ItemHandler::instance().consumeItem(item)) {
        if (const ItemData* data = ItemReference::instance().getItemDataByID(item)) modifier = data->modifier;
    }
    return ResolutionDisplay::bonusScore(score, modifier);
}

GigEnd::Outcome GigEnd::settle(const Run& run) {
    PlayerData& profile = PlayerData::instance();
    Outcome outcome;
    outcome.stored = profile.commit([&] {
        // The item is used first because the pay below depends on the score with its bonus.
        outcome.finalScore = useScoreItem(run.score);
        outcome.pay = ResolutionDisplay::pay(BackgroundReference::getCost(), run.percentage, run.goodNotes,
                                             outcome.finalScore);
        profile.setCash(profile.cash() + outcome.pay);
        outcome.fameBefore = profile.fame();
        profile.setFame(outcome.fameBefore +
                        ResolutionDisplay::fameChange(BackgroundReference::getBaseFame(), outcome.fameBefore, run.percentage));
        // Read back from the profile, so the panel shows the fame as the profile holds it after
        // the change.
        outcome.fameAfter = profile.fame();
        if (run.countsForAssignments) {
            AssignmentManager& assignments = AssignmentManager::instance();
            // The thresholds are cumulative: 85 percent processes 10 and 3 but not 17, and a run
            // with 4 misses processes 8 and 1 but not 15.
            if (run.percentage >= 92) assignments.processAssignment(17);
            if (run.percentage >= 83) assignments.processAssignment(10);
            if (run.percentage >= 70) assignments.processAssignment(3);
            if (run.misses == 0) assignments.processAssignment(15);
            if (run.misses <= 5) assignments.processAssignment(8);
            if (run.misses <= 10) assignments.processAssignment(1);
        }
        profile.incrementDay();
        // Checked last, so that the new cash, fame and day are already in the profile.
        AchievementReference::instance().checkAchievements();
        return true;
    });
    return outcome;
}

bool GigEnd::leave() {
    PlayerData& profile = PlayerData::instance();
    return profile.commit([&] {
        profile.setFame(profile.fame() - BackgroundReference::getBaseFame());
        // The result of the day's change becomes the result of the whole commit.
        return profile.incrementDay();
    });
}

}  // namespace zandrel
