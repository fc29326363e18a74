/*
 * Lays out one song row from its plate's size and origin, then refills it for different songs. The
 * constructor fixes the places that depend on the pictures and leaves the row invisible;
 * changeContent fits the texts around the stars, shows the row and ends in untoggle, which
 * restores the resting look and the click listener. A click runs the other way: it drops the
 * listener, changes the look and calls the owner's callback. hide keeps the row for another
 * changeContent, whereas remove gives up its parts, so neither changeContent nor untoggle may
 * follow it.
 */
#include "screens/network/NetworkSelection.hpp"

#include <algorithm>

#include "quorvengine/Localization.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/misc/PictureBitmap.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel {

namespace {

// Design units, times the scale: the texts' sizes and places, the stars' spacing.
struct Look {
    double titleSize, lineSize, titleTop, lineTop, dateRight, starStep, starMargin, textGap;
};
constexpr Look LOOK{20, 15, 3, 2, 20, 40, 32, 10};  // the last star clear of the rounded end
// Fractions of the plate: the texts start clear of its rounded end and its
// light, as on the song list; the first star stands right of and above the origin.
struct Share {
    double textLeft, starX, starY;
};
constexpr Share OF_PLATE{0.08, 0.2, 0.2};

}  // namespace

NetworkSelection::NetworkSelection(BitmapSequenceItemPtr plate, BitmapSequenceItemPtr pressed,
                                   BitmapSequenceItemPtr litStar, BitmapSequenceItemPtr unlitStar, double scale,
                                   Callback select)
    : _platePicture(std::move(plate)),
      _pressedPicture(std::move(pressed)),
      _lit(std::move(litStar)),
      _unlit(std::move(unlitStar)),
      _scale(scale),
      _select(std::move(select)) {
    _plate = std::make_shared<PictureBitmap>(_platePicture);
    addChild(_plate);
    if (_platePicture && _platePicture->bitmapData) {
        // The row's origin is the plate's registration point, so the plate's left and top edges
        // lie at minus its origin. Without a picture all measures stay 0.
        _left = -_platePicture->xOrigin;
        _top = -_platePicture->yOrigin;
        _width = _platePicture->bitmapData->width();
    }
    const double height = _platePicture && _platePicture->bitmapData ? _platePicture->bitmapData->height() : 0;
    // From a fifth of the width right of the origin, moved left as far as the last star needs.
    const double starHalf = _unlit && _unlit->bitmapData ? _unlit->bitmapData->width() / 2.0 : 0;
    // At scale 1, take a plate 500 wide with its origin in the middle and stars 30 wide. A fifth
    // of the width is 100, but the last star allows only -250 + 500 - 32 - 15 - 160 = 43, so the
    // first star stands at 43.
    _starsX = std::min(OF_PLATE.starX * _width,
                       _left + _width - LOOK.starMargin * scale - starHalf - LOOK.starStep * scale * (_stars.size() - 1));
    for (size_t k = 0; k < _stars.size(); ++k) {
        // The holder carries the star's place, so the picture inside can be exchanged without
        // placing it again.
        auto holder = std::make_shared<rt::Container>();
        _stars[k] = std::make_shared<PictureBitmap>(_unlit);
        holder->addChild(_stars[k]);
        holder->x = _starsX + LOOK.starStep * scale * static_cast<double>(k);
        holder->y = -OF_PLATE.starY * height;
        addChild(holder);
    }
    _title = TextDisplay::getTLFTextField(LOOK.titleSize * scale, 0xFFFFFF, rt::AutoSize::Left);
    _title->x = _left + OF_PLATE.textLeft * _width;
    _title->y = _top + LOOK.titleTop * scale;
    _author = TextDisplay::getTLFTextField(LOOK.lineSize * scale, 0xFFFFFF, rt::AutoSize::Left);
    _author->x = _title->x;
    _author->y = LOOK.lineTop * scale;
    _date = TextDisplay::getTLFTextField(LOOK.lineSize * scale, 0xFFFFFF, rt::AutoSize::Left);
    _date->y = LOOK.lineTop * scale;
    for (const auto& field : {_title, _author, _date}) addChild(field);
    visible = false;
}

NetworkSelection::~NetworkSelection() = default;

// The scale returns to 1 first, so that a refilled row is measured afresh and not at the last
// text's reduced size. A text 300 wide with 240 to fill gets 0.8; one that fits keeps 1, as does
// any text when maxWidth is 0 or less.
void NetworkSelection::fit(rt::TextField& field, double maxWidth) const {
    field.scaleX = field.scaleY = 1;
    const double w = field.width();
    if (w > maxWidth && maxWidth > 0) field.scaleX = field.scaleY = maxWidth / w;
}

void NetworkSelection::changeContent(const std::string& title, const std::string& author, int rating,
                                     const std::string& date, int songId) {
    const double right = _left + _width - LOOK.dateRight * _scale;
    _title->setText(title);
    // The title ends before the first star.
    fit(*_title, _starsX - (_unlit ? _unlit->xOrigin : 0) - LOOK.textGap * _scale - _title->x);
    // The date comes before the author because its left edge limits the author line. With the line
    // running from -210 to 230, the date may take half, 220; if it is 180 wide it starts at 50,
    // and the author gets 50 - 10 + 210 = 250.
    _date->setText(Localization::getTranslation(LOC_UPLOADED) + " " + date);
    fit(*_date, (right - _author->x) / 2);
    _date->x = right - _date->width();
    _author->setText(Localization::getTranslation(LOC_CREATED) + " " + author);
    fit(*_author, _date->x - LOOK.textGap * _scale - _author->x);
    // A rating of 3 lights stars 0 to 2; values below 0 light none and values above 5 light all.
    for (size_t k = 0; k < _stars.size(); ++k) _stars[k]->show(static_cast<int>(k) < rating ? _lit : _unlit);
    id = songId;
    songName = title;
    visible = true;
    untoggle();
}

// Counted from the pictures on display, not from a stored rating; without a lit picture the result
// is 0.
int NetworkSelection::litStars() const {
    return static_cast<int>(std::count_if(_stars.begin(), _stars.end(), [this](const auto& s) {
        return s && _lit && s->bitmapData() == _lit->bitmapData;
    }));
}

void NetworkSelection::showState() {
    _plate->show(_chosen ? _pressedPicture : _platePicture);
    for (const auto& field : {_title, _author, _date}) field->setColor(_chosen ? 0x000000 : 0xFFFFFF);
}

void NetworkSelection::untoggle() {
    _chosen = false;
    showState();
    // The test keeps repeated calls from adding a second listener, which would handle the same
    // click again.
    if (!_click.connected()) _click = addEventListener(rt::EventType::Click, [this](rt::Event&) { onClick(); });
}

// The state is settled before the callback runs, so a callback that untoggles this row leaves it
// at rest and listening.
void NetworkSelection::onClick() {
    if (_chosen) return;
    _chosen = true;
    _click.disconnect();
    showState();
    if (_select) _select(*this);
}

void NetworkSelection::hide() {
    removeFromParent();
    _click.disconnect();
    visible = false;
}

void NetworkSelection::remove() {
    hide();
    _select = nullptr;
    removeChildren();
    _stars = {};
    _plate.reset();
    _title.reset();
    _author.reset();
    _date.reset();
}

}  // namespace zandrel
