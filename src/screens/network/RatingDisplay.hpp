#pragma once

#include <array>
#include <functional>
#include <memory>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Container.hpp"
#include "screens/misc/ClickableObject.hpp"

namespace zandrel {

// Five stars in a row, centred on the origin, with which the player rates a
// song: a click on star n lights stars 1 to n and reports n.
class RatingDisplay : public rt::Container {
public:
    using Callback = std::function<void(int value)>;
    static constexpr int STAR_COUNT = 5;
    static constexpr const char* ART_STAR = "NetworkStar";

    explicit RatingDisplay(Callback callback);
    ~RatingDisplay() override;

    // Star n (1 to 5) lit when value >= n.
    void setValue(int value);
    void remove();

    int value() const { return _value; }
    const ClickableObjectPtr& star(int n) const { return _stars.at(static_cast<size_t>(n - 1)); }

private:
    BitmapSequenceItemPtr _lit, _unlit;
    std::array<ClickableObjectPtr, STAR_COUNT> _stars;
    Callback _callback;
    int _value = 0;
};

using RatingDisplayPtr = std::shared_ptr<RatingDisplay>;

}  // namespace zandrel
