/*
 * Adapts the general item menu to achievements by giving it a factory for their cards and
 * narrowing what an item consists of.
 */
#include "screens/hq/AchievementMenu.hpp"

#include "screens/hq/AchievementDisplay.hpp"

namespace zandrel {

AchievementMenu::AchievementMenu(const std::string& cardBackground, const std::string& closeArt)
    : ItemMenu(
          cardBackground,
          [](const BitmapSequenceItemPtr& back) -> std::shared_ptr<CarouselCard> {
              return std::make_shared<AchievementDisplay>(back);
          },
          closeArt, nullptr, false) {}

void AchievementMenu::addItem(const BitmapSequenceItemPtr& picture, const std::string& name,
                              const std::string& description, int id) {
    ItemMenu::addItem(picture, name, description, 0, id, {});
}

// The base hands out general cards, so the type is checked here; the result is null if there is no
// card or it is of another type.
std::shared_ptr<AchievementDisplay> AchievementMenu::currentAchievement() const {
    return std::dynamic_pointer_cast<AchievementDisplay>(card());
}

}  // namespace zandrel
