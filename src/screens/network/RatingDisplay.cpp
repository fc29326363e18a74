/*
 * Builds the row from two pictures, lit and unlit, shared by the stars. A click goes through
 * setValue before the callback, so the stars are already repainted when the owner hears of the new
 * rating.
 */
#include "screens/network/RatingDisplay.hpp"

#include <tuple>

#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"

namespace zandrel {

namespace {
constexpr double STAR_GAP = 10;
}

RatingDisplay::RatingDisplay(Callback callback) : _callback(std::move(callback)) {
    const double sf = GlobalUtil::instance().scaleFactor;
    std::tie(_lit, _unlit) = BitmapSequenceConverter::twoStates(ART_STAR, sf);
    const double step = _lit->bitmapData->width() + STAR_GAP * sf;
    for (int n = 1; n <= STAR_COUNT; ++n) {
        auto star = std::make_shared<ClickableObject>(_unlit, [this](ClickableObject& s) {
            setValue(s.tag);
            if (_callback) _callback(s.tag);
        }, n);
        star->name = "star" + std::to_string(n);
        // The offsets are -2, -1, 0, 1 and 2 steps, which puts star 3 on the origin.
        star->x = step * (n - 1 - (STAR_COUNT - 1) / 2.0);
        star->activate();
        addChild(star);
        _stars[static_cast<size_t>(n - 1)] = star;
    }
}

RatingDisplay::~RatingDisplay() = default;

// Does not call the callback, so an owner can set a rating without having it reported back; 0
// leaves all five unlit.
void RatingDisplay::setValue(int value) {
    _value = value;
    for (int n = 1; n <= STAR_COUNT; ++n) _stars[static_cast<size_t>(n - 1)]->setPicture(value >= n ? _lit : _unlit);
}

void RatingDisplay::remove() {
    for (auto& star : _stars)
        if (star) star->remove();
    _lit.reset();
    _unlit.reset();
    _callback = nullptr;
    removeChildren();
}

}  // namespace zandrel
