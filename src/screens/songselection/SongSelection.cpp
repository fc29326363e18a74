/*
 * Builds a row once with the artwork for both states and then only switches between them:
 * showState swaps the back and label pictures and shows one of two stacked titles. Positions are
 * fractions of the resting picture's size, measured from its top left corner. onClick moves the
 * row to chosen and calls the callback, unToggle moves it back without a call, and remove ends
 * both.
 */
#include "screens/songselection/SongSelection.hpp"

#include "runtime/display/Shape.hpp"
#include "screens/misc/PictureBitmap.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel {

namespace {

// A missing picture counts as 0 wide, so a row can be laid out without art.
double widthOf(const BitmapSequenceItemPtr& item) {
    return item && item->bitmapData ? item->bitmapData->width() : 0;
}
double heightOf(const BitmapSequenceItemPtr& item) {
    return item && item->bitmapData ? item->bitmapData->height() : 0;
}

}  // namespace

SongSelection::SongSelection(BitmapSequenceItemPtr rest, BitmapSequenceItemPtr chosen, const DisplayableText& title,
                             int id_, Callback select, double scale, BitmapSequenceItemPtr labelWhite,
                             BitmapSequenceItemPtr labelBlack, BitmapSequenceItemPtr star, int stars)
    : id(id_),
      _title(title),
      _select(std::move(select)),
      _restPicture(std::move(rest)),
      _chosenPicture(std::move(chosen)),
      _labelWhite(std::move(labelWhite)),
      _labelBlack(std::move(labelBlack)) {
    _back = std::make_shared<PictureBitmap>(_restPicture);
    addChild(_back);
    // The row art is centred on its registration point.
    const double w = widthOf(_restPicture), h = heightOf(_restPicture);
    // The origin is the registration point inside the picture, so its negative is the picture's
    // left edge in the row.
    const double left = _restPicture ? -_restPicture->xOrigin : 0;
    const double top = _restPicture ? -_restPicture->yOrigin : 0;

    _label = std::make_shared<PictureBitmap>(_labelWhite);
    auto labelHolder = std::make_shared<rt::Container>();
    labelHolder->addChild(_label);
    // A picture 500 wide with its left edge at -250 puts the label's centre at -250 + 500 * 0.8 =
    // 150.
    labelHolder->x = left + w * (1 - LABEL_RIGHT);
    labelHolder->y = top + h * 0.32;
    addChild(labelHolder);

    // The stars in one line under the label, centred on it.
    const double starW = widthOf(star);
    const double step = starW + STAR_GAP * scale;
    // Half the span lies left of the label's centre: three stars with a step of 20 stand at -20, 0
    // and 20 from it.
    const double first = labelHolder->x - (stars - 1) * step / 2;
    if (stars > 0) {
        // An ink pill under the stars, so that they read on every row's colour, the chosen yellow too.
        const double starH = heightOf(star), pad = STAR_PILL_PAD * scale;
        auto pill = std::make_shared<rt::Shape>();
        pill->pointerEnabled = false;
        pill->beginFill(STAR_PILL_RGB, STAR_PILL_ALPHA);
        pill->drawRoundRect(first - starW / 2 - pad, top + h * 0.66 - starH / 2 - pad, (stars - 1) * step + starW + 2 * pad,
                            starH + 2 * pad, starH / 2 + pad);
        pill->endFill();
        addChild(pill);
    }
    for (int i = 0; i < stars; ++i) {
        auto s = std::make_shared<PictureBitmap>(star);
        auto holder = std::make_shared<rt::Container>();
        holder->addChild(s);
        holder->x = first + i * step;
        holder->y = top + h * 0.66;
        addChild(holder);
        _stars.push_back(s);
    }

    // The width limit keeps the title out of the label's column: 1 - 0.4 - 0.08 leaves 0.52 of the
    // row.
    auto titleAt = [&](uint32_t colour) {
        auto t = std::make_shared<TextDisplay>(_title, TITLE_SIZE * scale, colour, 1, 0.7, true,
                                               w * (1 - LABEL_RIGHT * 2 - TITLE_LEFT));
        const rt::Rect b = t->getBounds(nullptr);
        t->x = left + w * TITLE_LEFT - b.x;
        t->y = top + h / 2 - (b.y + b.height / 2);
        addChild(t);
        return t;
    };
    _whiteTitle = titleAt(0xFFFFFF);
    _blackTitle = titleAt(0x000000);
    _click = addEventListener(rt::EventType::Click, [this](rt::Event&) { onClick(); });
    showState();
}

SongSelection::~SongSelection() = default;

void SongSelection::showState() {
    _back->show(_chosen ? _chosenPicture : _restPicture);
    _label->show(_chosen ? _labelBlack : _labelWhite);
    _whiteTitle->visible = !_chosen;
    _blackTitle->visible = _chosen;
}

void SongSelection::onClick() {
    if (_removed || _chosen) return;
    // Set before the callback, so that a list which untoggles its other rows finds this one
    // chosen.
    _chosen = true;
    showState();
    // The callback may rebuild the list: keep nothing of this row in use after it.
    if (_select) _select(id);
}

void SongSelection::unToggle() {
    if (_removed || !_chosen) return;
    _chosen = false;
    showState();
}

void SongSelection::remove() {
    // From here on onClick and unToggle return at once, before they could reach the pictures reset
    // below.
    _removed = true;
    _click.disconnect();
    _select = nullptr;
    removeChildren();
    _stars.clear();
    _back.reset();
    _label.reset();
    _whiteTitle.reset();
    _blackTitle.reset();
}

}  // namespace zandrel
