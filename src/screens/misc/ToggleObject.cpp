#include "screens/misc/ToggleObject.hpp"

#include <algorithm>

#include "runtime/tween/Tween.hpp"

namespace zandrel {

namespace {
constexpr double INACTIVE_ALPHA = 0.5;
constexpr double LABEL_SIZE = 0.5;  // of the picture's height

struct Room {
    double size, width;  // the label's largest size and widest width
};

// The label keeps as much room from the button's ends, at its middle row (the
// drawn button, without the picture's transparent edges), as above and below.
// It is centred on the picture's registration point, so the nearer end counts
// on both sides (a switch's tick box beside its plate gives the label no room).
Room roomOn(const BitmapSequenceItemPtr& picture) {
    if (!picture || !picture->bitmapData) return {0, 0};
    const rt::BitmapData& art = *picture->bitmapData;
    const double size = LABEL_SIZE * art.height();
    const auto& rows = art.inkedColumns();
    const double centre = picture->xOrigin;
    double drawn = art.width();
    if (!rows.empty()) {
        const auto& row = rows[rows.size() / 2];
        drawn = 2 * std::min(centre - row.first, row.end - centre);
    }
    return {size, std::max(0.0, drawn - (art.height() - size))};
}

std::shared_ptr<TextDisplay> labelFor(const DisplayableText& text, const BitmapSequenceItemPtr& picture,
                                      uint32_t colour, double size) {
    const Room room = roomOn(picture);
    return std::make_shared<TextDisplay>(text, size > 0 ? size : room.size, colour, 1, 0.7, true, room.width);
}
}  // namespace

double ToggleObject::sharedLabelSize(std::span<const DisplayableText> labels, const BitmapSequenceItemPtr& picture) {
    const Room room = roomOn(picture);
    double size = room.size;
    for (const DisplayableText& label : labels) {
        // Measured as TextDisplay measures a label it shrinks: its text field
        // (laid out on top, the last child); the width scales with the size.
        const auto laidOut = TextDisplay::layOut(label, room.size, 0xFFFFFF);
        const double wide = laidOut->children().back()->width();
        if (wide > room.width) size = std::min(size, room.size * room.width / wide);
    }
    return size;
}

ToggleObject::ToggleObject(BitmapSequenceItemPtr upState, BitmapSequenceItemPtr downState, Callback callback,
                           const DisplayableText& label, int tag_, double labelSize)
    : tag(tag_),
      _callback(std::move(callback)),
      _bitmap(std::make_shared<PictureBitmap>()),
      _upState(std::move(upState)),
      _downState(std::move(downState)),
      _withLabel(!label.empty()) {
    addChild(_bitmap);
    if (_withLabel) {
        _upLabel = labelFor(label, _upState, 0xFFFFFF, labelSize);
        _downLabel = labelFor(label, _downState, 0x000000, labelSize);
    }
    alpha = INACTIVE_ALPHA;
    show(_upState, _upLabel);
    _click = addEventListener(rt::EventType::Click, [this](rt::Event& e) {
        if (!_listening) return;
        onClick(e);
    });
}

void ToggleObject::activate() {
    if (_removed) return;
    _active = true;
    alpha = 1;
    // A toggle that is already down becomes opaque but stays deaf until untoggle.
    _listening = !_toggled;
}

void ToggleObject::deactivate() {
    if (_removed) return;
    _active = false;
    alpha = INACTIVE_ALPHA;
    _listening = false;
}

void ToggleObject::untoggle() {
    if (_removed) return;
    _toggled = false;
    show(_upState, _upLabel);
    // While inactive it only goes up; a later activate then turns the clicks on.
    if (_active) _listening = true;
}

void ToggleObject::toggle() {
    // _listening is left alone so that ToggleSwitchObject can go down and still take the next
    // click.
    if (_removed) return;
    _toggled = true;
    show(_downState, _downLabel);
}

void ToggleObject::remove() {
    _removed = true;
    _active = _listening = false;
    _click.disconnect();
    rt::Tween::teardown(*this);
    show(nullptr, nullptr);
    _upState = _downState = nullptr;
    _upLabel = _downLabel = nullptr;
    _callback = nullptr;
}

void ToggleObject::onClick(rt::Event&) {
    // Cleared before the callback, so that a callback which untoggles this object leaves it
    // listening again.
    _listening = false;
    toggle();
    // A copy is called because the callback may call remove, which empties _callback while it is
    // still running.
    if (auto call = _callback) call(*this);
}

void ToggleObject::show(const BitmapSequenceItemPtr& picture, const std::shared_ptr<TextDisplay>& label) {
    _shown = picture;
    _bitmap->show(picture);
    if (_shownLabel) removeChild(_shownLabel.get());
    _shownLabel = label;
    if (label) addChild(label);
}

}  // namespace zandrel
