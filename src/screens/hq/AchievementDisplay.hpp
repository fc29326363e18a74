/*
 * Declares a carousel card that is filled again and again: the carousel hands it entries through
 * showEntry(), which passes them on to changeContent(), and reads back its size and current id.
 */
#pragma once

#include <memory>
#include <string>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "screens/stores/CarouselCard.hpp"

namespace rt {
class TextField;
}

namespace zandrel {

class PictureBitmap;

// One card of the trophy cabinet's carousel: the trophy (or the lock), the
// achievement's name and its description.
class AchievementDisplay : public CarouselCard {
public:
    static constexpr double NAME_SIZE = 30;
    static constexpr double DESCRIPTION_SIZE = 20;
    static constexpr double TEXT_WIDTH = 0.7;  // of the card's width

    explicit AchievementDisplay(const BitmapSequenceItemPtr& background);

    // `name` and `description` are localisation ids, not finished text. A null picture is passed
    // on as it is and leaves the picture's position unchanged.
    void changeContent(const BitmapSequenceItemPtr& picture, const std::string& name, const std::string& description,
                       int id);
    // Uses just these four fields of the entry; any others have no effect on this card.
    void showEntry(const CarouselEntry& e) override { changeContent(e.bitSeqItem, e.name, e.description, e.id); }
    void remove() override;

    int id() const override { return _id; }
    double cardWidth() const override { return _width; }
    double cardHeight() const override { return _height; }
    // For inspection.
    const std::shared_ptr<PictureBitmap>& picture() const { return _display; }
    const std::shared_ptr<rt::TextField>& nameText() const { return _name; }
    const std::shared_ptr<rt::TextField>& descriptionText() const { return _description; }
    double targetWidth() const { return _targetWidth; }

private:
    std::shared_ptr<PictureBitmap> _display;
    std::shared_ptr<rt::TextField> _name;
    std::shared_ptr<rt::TextField> _description;
    // Set once from the background's width: the name shrinks to fit it and the description wraps
    // at it.
    double _targetWidth = 0;
    double _width = 0;
    double _height = 0;
    // Stays -1 until the first content arrives.
    int _id = -1;
};

}  // namespace zandrel
