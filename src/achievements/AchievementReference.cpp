#include "achievements/AchievementReference.hpp"

namespace zandrel {

AchievementReference& AchievementReference::instance() {
    static AchievementReference reference{Enforcer{}};
    return reference;
}

void AchievementReference::checkAchievements() {}

}  // namespace zandrel
