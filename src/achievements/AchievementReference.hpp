#pragma once

namespace zandrel {

// The game's achievements: decides when the player earns one.
class AchievementReference {
    struct Enforcer {};

public:
    static AchievementReference& instance();
    explicit AchievementReference(Enforcer) {}

    // Looks at the loaded profile for achievements it now meets.
    void checkAchievements();
};

}  // namespace zandrel
