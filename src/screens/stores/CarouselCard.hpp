#pragma once

#include <string>
#include <vector>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Container.hpp"

namespace zandrel {

// One entry of a card carousel. Cards that show no price, count or options
// leave those fields unread.
struct CarouselEntry {
    BitmapSequenceItemPtr bitSeqItem;
    std::string name;
    std::string description;
    int cost = 0;
    int id = 0;
    std::vector<int> options;
    int owned = 0;
};

// A card the carousel turns: its origin is the card's centre.
class CarouselCard : public rt::Container {
public:
    virtual void showEntry(const CarouselEntry& entry) = 0;
    virtual int id() const = 0;
    virtual double cardWidth() const = 0;
    virtual double cardHeight() const = 0;
    virtual void remove() = 0;
};

}  // namespace zandrel
