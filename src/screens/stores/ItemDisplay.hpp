#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/DisplayFwd.hpp"
#include "screens/SharedText.hpp"
#include "screens/stores/CarouselCard.hpp"

namespace zandrel {

class PictureBitmap;
class PopUpButton;

// One card of the item carousel: the entry's picture, name, price and owned
// count on a price tag, description and the option buttons its owner offers.
class ItemDisplay : public CarouselCard {
public:
    using ItemCallback = std::function<void(int id, int option)>;

    static constexpr const char* LOC_OWNED = "vtStr349";
    static constexpr const char* NAME_TAG = "priceTag";
    // Labels of the options, indexed by option code.
    static constexpr std::array<const char*, 4> OPTION_LABELS = {"vtStr072", "vtStr450", "vtStr171", "vtStr410"};

    // buttonArt: the art every option button is drawn on.
    ItemDisplay(const BitmapSequenceItemPtr& background, const std::string& buttonArt, ItemCallback callback);

    // Can be called repeatedly; each call replaces the whole content. The picture may be null, and
    // the first option ends up furthest right.
    void changeContent(const BitmapSequenceItemPtr& picture, const std::string& name, const std::string& description,
                       int cost, int id, const std::vector<int>& options, int owned = 0);
    void showEntry(const CarouselEntry& e) override {
        changeContent(e.bitSeqItem, e.name, e.description, e.cost, e.id, e.options, e.owned);
    }
    // Drops the children and the callback, so a card cannot be filled again afterwards.
    void remove() override;

    int id() const override { return _id; }
    double cardWidth() const override { return _width; }
    double cardHeight() const override { return _height; }
    // For inspection.
    const std::shared_ptr<rt::TextField>& nameText() const { return _name; }
    const std::shared_ptr<rt::TextField>& costText() const { return _cost; }
    const std::shared_ptr<rt::TextField>& ownedText() const { return _owned; }
    const std::shared_ptr<rt::TextField>& descriptionText() const { return _description; }
    // A code outside 0 to 3 throws std::out_of_range; a negative one turns into a huge index and
    // throws too. The button returned may be off the card if the current entry does not offer it.
    const std::shared_ptr<PopUpButton>& optionButton(int option) const { return _buttons.at(static_cast<size_t>(option)); }

private:
    std::shared_ptr<PictureBitmap> _picture;
    std::shared_ptr<rt::TextField> _name;
    std::shared_ptr<rt::TextField> _cost;
    std::shared_ptr<rt::TextField> _owned;
    std::shared_ptr<rt::TextField> _description;
    std::shared_ptr<rt::Shape> _tag;  // behind the cost and owned lines
    // Indexed by option code; the constructor runs over this array's size while reading
    // OPTION_LABELS.
    std::array<std::shared_ptr<PopUpButton>, 4> _buttons;
    ItemCallback _callback;
    // Stays -1 until the first entry is shown.
    int _id = -1;
    // The background picture's size in pixels, taken once in the constructor; the content is
    // placed by shares of it.
    double _width = 0;
    double _height = 0;
};

}  // namespace zandrel
