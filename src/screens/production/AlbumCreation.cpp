/*
 * Leads the player through making an album on three pages, cover, songs and confirm, which take
 * turns in one holder on a sliding panel. show resets the choices and slides the cover page in;
 * Next checks the current page before moving on, and Back goes to the page before. Leaving the
 * songs page fills the confirm page from the choices, and a confirmed release buys the album and
 * closes the panel, which calls the callback given to show. Input is off during slides, questions
 * and notices, so each of those paths has to end by switching it on or by closing.
 */
#include "screens/production/AlbumCreation.hpp"
#include "screens/SharedText.hpp"

#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/text/TextField.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/Notification.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/production/layers/ConfirmLayer.hpp"
#include "screens/production/layers/CoverLayer.hpp"
#include "screens/production/layers/SongsLayer.hpp"

namespace zandrel {

namespace {

// The slides' seconds, and design units from the middle: the buttons' row,
// how far in from the sides they end, and the gap between Back and Next.
constexpr struct {
    double out = 0.4, in = 0.6, buttonsY = 272, buttonsInset = 455, buttonsGap = 20;
} PLACES;

// Characters, not bytes: every byte that does not continue a UTF-8 sequence.
size_t characters(const std::string& text) {
    size_t n = 0;
    // The top two bits of a continuing byte are 10, so the mask gives 0x80 for it. An accented
    // letter stored as C3 A9 counts once: C3 gives C0 and is counted, A9 gives 80 and is not.
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

AlbumCreation::AlbumCreation(const std::vector<BitmapSequenceItemPtr>& coverBitSeq,
                             const std::vector<BitmapSequenceItemPtr>& borderBitSeq)
    : _coverBitSeq(coverBitSeq), _borderBitSeq(borderBitSeq) {
    const GlobalUtil& g = GlobalUtil::instance();
    const double sf = g.scaleFactor;
    name = "albumCreation";
    addChild(ScreenLayout::picture("AlbumCreateBackground", g.bgScaleFactor, true));
    _pageHolder = std::make_shared<rt::Container>();
    addChild(_pageHolder);

    // Loaded before the songs page, which is built with it; fillConfirmLayer uses the same art for
    // its rows.
    _listItemBitSeq = BitmapSequenceConverter::artFrames("ListItemBack", sf, sf);
    _coverLayer = std::make_shared<CoverLayer>(_coverBitSeq, _borderBitSeq);
    _songsLayer = std::make_shared<SongsLayer>(_listItemBitSeq);
    _confirmLayer = std::make_shared<ConfirmLayer>();

    auto handler = [this](Button& b) { onButton(b.tag); };
    auto button = [&](const char* label, Tag tag, const char* buttonName) {
        auto b = std::make_shared<PopUpButton>("AlbumCreateButton", label, sf, handler, tag);
        b->name = buttonName;
        b->y = PLACES.buttonsY * sf;
        addChild(b);
        return b;
    };
    _back = button(TEXT.back, BACK, NAME.back);
    _next = button(TEXT.next, NEXT, NAME.next);
    _publish = button(TEXT.publish, PUBLISH, NAME.publish);
    // Back at the left end, Next beside it, Release at the right end.
    const rt::Rect back = _back->getBounds(this);
    // Shifts by the measured edge, wherever the button's own origin lies. At scale 1, a Back
    // button from -60 to 60 moves by -395 and then spans -455 to -335, which puts Next's left edge
    // at -315.
    _back->x += -PLACES.buttonsInset * sf - back.x;
    // Measured again because the move has made the first bounds out of date.
    const rt::Rect backNow = _back->getBounds(this);
    _next->x += backNow.x + backNow.width + PLACES.buttonsGap * sf - _next->getBounds(this).x;
    const rt::Rect publish = _publish->getBounds(this);
    _publish->x += PLACES.buttonsInset * sf - (publish.x + publish.width);
    // Stays off until the first page has finished sliding in.
    setInput(false);
}

AlbumCreation::~AlbumCreation() = default;

rt::Container& AlbumCreation::layer(int page) const {
    if (page == SONGS) return *_songsLayer;
    if (page == CONFIRM) return *_confirmLayer;
    // Any number other than SONGS and CONFIRM gets the cover page.
    return *_coverLayer;
}

void AlbumCreation::show(rt::Container& parent, std::function<void()> onClose) {
    const GlobalUtil& g = GlobalUtil::instance();
    _parent = &parent;
    _closeCallback = std::move(onClose);
    parent.addChild(shared_from_this());
    // Its pages fill the screen with what takes taps (tabs, fields, rows):
    // toasts wait until it is closed.
    Notification::setHold([] { return true; });
    _coverLayer->reset();
    _songsLayer->reset();
    // With the holder empty, changePage has nothing to slide out and brings the cover in at once.
    _pageHolder->removeChildren();
    x = g.fullScreenWidth * 1.5;
    y = g.fullScreenHeight / 2.0;
    changePage(COVER, true);
}

// Switches the flag that onButton tests, the panel's pointer handling and the three buttons
// together, so that they do not drift apart.
void AlbumCreation::setInput(bool on) {
    _inputOn = on;
    pointerEnabled = on;
    pointerChildren = on;
    for (const auto* b : {&_back, &_next, &_publish}) {
        if (on)
            (*b)->activate();
        else
            (*b)->deactivate();
    }
}

void AlbumCreation::changePage(int to, bool forward) {
    setInput(false);
    const double w = GlobalUtil::instance().fullScreenWidth;
    // slideIn holds this pointer, which keeps the panel alive while a slide-out is still waiting
    // to call it.
    auto self = shared_from_this();
    auto slideIn = [this, self, to, forward, w] {
        _pageHolder->removeChildren();
        // A page number below 0 means close: the panel has already left the screen by now, so it
        // is only taken down, and input stays off.
        if (to < 0) {
            hide();
            return;
        }
        _currentLayer = to;
        _next->visible = to != CONFIRM;
        _publish->visible = to == CONFIRM;
        // On a screen 960 wide, going forward enters at 1440 and stops at 480, after the old page
        // has left towards -480. Going back is the mirror image: in from -480, out towards 1440.
        x = forward ? w * 1.5 : -w / 2;
        _pageHolder->addChild(layer(to).shared_from_this());
        rt::Tween::to(self, PLACES.in, {{rt::Prop::X, w / 2}}, {.ease = rt::Ease::BackOut, .onComplete = [this] {
                                                                     setInput(true);
                                                                 }});
    };
    if (_pageHolder->numChildren() == 0) {
        slideIn();
        return;
    }
    rt::Tween::to(self, PLACES.out, {{rt::Prop::X, forward ? -w / 2 : w * 1.5}},
                  {.ease = rt::Ease::CubicIn, .onComplete = slideIn});
}

void AlbumCreation::onButton(int tag) {
    // A click during a slide, under a notice or after closing does nothing.
    if (!_inputOn || !_parent) return;
    if (tag == BACK)
        onBackClick();
    else if (tag == NEXT)
        onNextClick();
    else if (tag == PUBLISH)
        onPublishClick();
}

void AlbumCreation::onBackClick() { changePage(_currentLayer - 1, false); }

std::string AlbumCreation::titleRefusal(const std::string& title) const {
    // The limit counts characters, so ten accented letters use up 10 of it and not 20. An empty
    // result from this method means the title is accepted.
    if (title.empty() || characters(title) > MAX_TITLE)
        return TEXT.titlecont;
    if (_badWords.checkForBadWords(title)) return TEXT.badwords;
    return "";
}

std::string AlbumCreation::pageRefusal() const {
    if (_currentLayer == COVER) return titleRefusal(_coverLayer->titleText);
    if (_currentLayer == SONGS) {
        // The number of songs is tested before the price, so a short list is reported first. A
        // price equal to the player's cash passes: 500 against 500 is not refused.
        if (_songsLayer->getSelectList().size() < SongsLayer::ALBUM_SONGS) return TEXT.n8songs;
        if (_songsLayer->getCost() > PlayerData::instance().cash()) return SharedText::NO_MONEY;
    }
    return "";
}

void AlbumCreation::onNextClick() {
    // Next is hidden on the confirm page; this keeps the page number from running past it.
    if (_currentLayer == CONFIRM) return;
    const std::string refusal = pageRefusal();
    if (!refusal.empty()) {
        notice(refusal.c_str());
        return;
    }
    // Filled anew each time the songs page is left, so that changes made after going Back show up.
    if (_currentLayer == SONGS) fillConfirmLayer();
    changePage(_currentLayer + 1, true);
}

void AlbumCreation::notice(const char* id) {
    setInput(false);
    PopUpHandler::instance().showNotification(*_parent, id, [this] { setInput(true); });
}

// Both the preview's song list and the purchase take their data from here, so the player confirms
// the songs that get stored.
AlbumCreation::Json AlbumCreation::albumRecord() const {
    const PlayerData& profile = PlayerData::instance();
    // Starting from an array keeps an empty selection a list and not null.
    Json songs = Json::array();
    for (const auto& row : _songsLayer->getSelectList()) songs.push_back({{"name", row->title}, {"id", row->id}});
    return {{"name", _coverLayer->titleText},
            {"id", profile.availableAlbumIndex()},
            {"coverIndex", _coverLayer->coverIndex},
            {"borderIndex", _coverLayer->borderIndex},
            {"titleColor", _coverLayer->textColor},
            {"shadowColor", _coverLayer->shadowColor},
            {"day", profile.currentDay()},
            {"cost", _songsLayer->getCost()},
            {"sales", 0},
            {"songs", songs}};
}

void AlbumCreation::fillConfirmLayer() {
    const CoverLayer& cover = *_coverLayer;
    AlbumCover& preview = *_confirmLayer->albumCover;
    // An index outside the set gives a null picture and does not read past the end.
    const auto at = [](const std::vector<BitmapSequenceItemPtr>& set, int i) {
        return i >= 0 && static_cast<size_t>(i) < set.size() ? set[static_cast<size_t>(i)] : nullptr;
    };
    preview.updateCover(at(_coverBitSeq, cover.coverIndex));
    preview.updateBorder(at(_borderBitSeq, cover.borderIndex));
    preview.updateTitleText(cover.titleText);
    preview.updateTitleColor(cover.textColor);
    preview.updateShadowColor(cover.shadowColor);
    _confirmLayer->selectList->init(SongsLayer::rowsOf(albumRecord()["songs"], _listItemBitSeq));
    _confirmLayer->costDisplay->setText(Localization::getTranslation(SharedText::COST) + " $" +
                                        Localization::numberFormat(static_cast<double>(_songsLayer->getCost())));
}

void AlbumCreation::onPublishClick() {
    setInput(false);
    // Saying yes goes on with the input still off; publishAlbum then either closes the panel or
    // shows a notice that turns it on again.
    PopUpHandler::instance().showConfirmation(*_parent, TEXT.proceed, [this] { publishAlbum(); },
                                              [this] { setInput(true); });
}

void AlbumCreation::publishAlbum() {
    // The album, its songs marked used and the price are stored together, or not at all.
    if (!PlayerData::instance().buyAlbum(albumRecord(), _songsLayer->getCost())) {
        // A failed purchase leaves the panel open on the confirm page with its choices kept, so
        // the player can try again once the notice is closed.
        notice(PlayerData::instance().saveFailed() ? SharedText::UNSAVED : SharedText::ERROR_OCCURRED);
        return;
    }
    changePage(-1, true);
}

void AlbumCreation::hide() {
    removeFromParent();
    _pageHolder->removeChildren();
    Notification::setHold(nullptr);
    _parent = nullptr;
    // Moved out before it is called, so that a callback which opens the panel again can set a new
    // one without it being cleared here afterwards.
    auto callback = std::move(_closeCallback);
    _closeCallback = nullptr;
    if (callback) callback();
}

void AlbumCreation::remove() {
    // Cleared first, so that taking the panel down is not reported as a close.
    _closeCallback = nullptr;
    if (isOpen()) Notification::setHold(nullptr);
    _parent = nullptr;
    // Ends a running slide before the buttons and pages it would act on are removed.
    rt::Tween::teardown(*this);
    for (const auto* b : {&_back, &_next, &_publish})
        if (*b) (*b)->remove();
    if (_coverLayer) _coverLayer->remove();
    if (_songsLayer) _songsLayer->remove();
    if (_confirmLayer) _confirmLayer->remove();
    _listItemBitSeq.clear();
    removeFromParent();
}

}  // namespace zandrel
