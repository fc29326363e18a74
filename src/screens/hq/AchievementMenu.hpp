#pragma once

#include <memory>
#include <string>

#include "screens/stores/ItemMenu.hpp"

namespace zandrel {

class AchievementDisplay;

// The trophy cabinet's card carousel: the item carousel's turning, dragging
// and closing, with achievement cards and no options, prices or cash line.
class AchievementMenu : public ItemMenu {
public:
    // Art names: the card's back and the close button.
    AchievementMenu(const std::string& cardBackground, const std::string& closeArt);

    void addItem(const BitmapSequenceItemPtr& picture, const std::string& name, const std::string& description, int id);

    // The card shown.
    std::shared_ptr<AchievementDisplay> currentAchievement() const;
};

}  // namespace zandrel
