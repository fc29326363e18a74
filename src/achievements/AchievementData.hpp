#pragma once

#include <string>

namespace zandrel {

// One achievement: its title and description (localisation ids), its id and
// the frame of the picture clip that shows its trophy.
class AchievementData {
public:
    AchievementData(std::string name, std::string description, int id, std::string DisplayClass, int frameNumber = 0)
        : name(std::move(name)),
          description(std::move(description)),
          id(id),
          DisplayClass(std::move(DisplayClass)),
          frameNumber(frameNumber) {}

    std::string name;
    std::string description;
    int id;
    // The art clip that holds one trophy per achievement.
    std::string DisplayClass;
    int frameNumber;
};

}  // namespace zandrel
