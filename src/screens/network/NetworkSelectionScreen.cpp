/*
 * Fetches published songs from the server a page at a time and turns the chosen one into a request
 * for the gig screen. Choosing a filter clears the list and asks for page 1; dragging past the
 * scroll bound asks for the next page, whose songs are appended below the earlier ones. Selecting
 * a row stores its id and name and switches Perform on, and Perform downloads the song's details
 * and builds the request. Input goes off before a server call and comes back once a page is
 * handled or a notice is closed. init must run before show, and after remove a null _main marks
 * late replies to be dropped.
 */
#include "screens/network/NetworkSelectionScreen.hpp"

#include <algorithm>
#include <tuple>
#include <vector>

#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/ScrollDrag.hpp"
#include "quorvengine/utils/ScrollingUtil.hpp"
#include "quorvengine/utils/SoundUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/app/Analytics.hpp"
#include "runtime/crypto/Base64.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/Notification.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/ScreenRequests.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/game/GameScreen.hpp"
#include "screens/map/MapScreen.hpp"
#include "screens/misc/Overlay.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/songselection/SongSelectionScreen.hpp"
#include "server/ServerInterface.hpp"
#include "songs/SongData.hpp"
#include "songs/SongRecordError.hpp"
#include "sounds/SoundReference.hpp"

namespace zandrel {

namespace {

rt::Rect boundsInParent(const rt::DisplayObject& o) { return o.getBounds(o.parent()); }

std::vector<BitmapSequenceItemPtr> frames(const char* art, double s) {
    return BitmapSequenceConverter::artFrames(art, s, s);
}

// The filters from the left: tag, label and the list's server key.
struct FilterArt { NetworkSelectionScreen::Tag tag; const char* label; const char* key; };
// The order here is the order on screen, as buildFilters places the toggles one after another. The
// key is sent to the server and also kept in _filter, where "tallimo" is compared literally in
// buildRequest, titleOf and populateSelectionList, so a changed key must be changed there too.
constexpr FilterArt FILTERS[] = {
    {NetworkSelectionScreen::FILTER_NEW, NetworkSelectionScreen::TEXT.newest, "new"},
    {NetworkSelectionScreen::FILTER_RATING, NetworkSelectionScreen::TEXT.top, "rating"},
    {NetworkSelectionScreen::FILTER_TALLIMO, NetworkSelectionScreen::TEXT.tallimo, "tallimo"},
};

// The server's rating, kept to what five stars can show.
double starsOf(double rating) { return std::clamp(rating, 0.0, 5.0); }

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares
// ScrollingUtil and ScrollDrag, and a unique_ptr needs the complete type to delete its object.
NetworkSelectionScreen::NetworkSelectionScreen() = default;
NetworkSelectionScreen::~NetworkSelectionScreen() = default;

nlohmann::json NetworkSelectionScreen::decodeChart(const std::string& dataStr) {
    std::string text;
    text.reserve(dataStr.size());
    for (size_t i = 0; i < dataStr.size(); ++i) {
        // A line break may arrive as the two characters backslash and n: the eight characters
        // QUJD\nRE become QUJD, a real line break and RE. The extra ++i skips the n. A backslash
        // at the very end, or before another character, is copied as it stands and left to the
        // decoder.
        if (dataStr[i] == '\\' && i + 1 < dataStr.size() && dataStr[i + 1] == 'n') {
            text.push_back('\n');
            ++i;
        } else {
            text.push_back(dataStr[i]);
        }
    }
    std::string bytes;
    try {
        bytes = rt::Base64::decode(text);
    } catch (const rt::Base64Error& e) {
        throw SongRecordError(std::string("the chart is not Base64: ") + e.what());
    }
    // With exceptions switched off, malformed JSON gives a discarded value, which is not an array,
    // so the next test refuses both broken text and a chart of another shape.
    auto chart = nlohmann::json::parse(bytes, nullptr, false);
    if (!chart.is_array()) throw SongRecordError("the chart is not a list of loops");
    if (chart.empty()) throw SongRecordError("the chart holds no loops");
    return chart;
}

ScreenData NetworkSelectionScreen::buildRequest(const std::string& filter, int songId, const std::string& name,
                                                const SongInfoReply& info) {
    PerformanceRequest r;
    // The server's id is translated to the local catalogue's id only for the recording; networkId
    // below keeps the server's own id in both branches.
    if (filter == "tallimo") {
        // The local recording of the band's song; the chart text is not used.
        r = ScreenRequests::performance(SongSelectionScreen::buildRequest(
            SoundReference::getLocalTallimoID(songId), PerformanceRequest::Mode::Network, false));
    } else {
        auto song = SongData::generateSongDataFromObject(
            nlohmann::json{{"name", name}, {"id", songId}, {"array", decodeChart(info.dataStr)}});
        if (!song) throw SongRecordError("the song is empty");
        r.song = ScreenData(song->getSongData());
        r.song["name"] = name;  // as sent, never looked up in the text table
        r.name = name;
    }
    r.mode = PerformanceRequest::Mode::Network;
    r.networkId = songId;
    // A rating of 7.2 is passed on as 5 and one of -1 as 0.
    r.rating = starsOf(info.rating);
    ScreenData data = ScreenRequests::encode(r);
    ScreenRequests::performance(data);  // refused here rather than on the gig screen
    return data;
}

std::string NetworkSelectionScreen::titleOf(const std::string& filter, const PublishedSongEntry& entry) {
    if (filter != "tallimo") return entry.songName;
    // An id the local catalogue does not know gives a null sound, and the title then falls back to
    // the name the server sent.
    const SoundData* sound = SoundReference::instance().getSoundDataByID(SoundReference::getLocalTallimoID(entry.zandrelSongId));
    return sound ? Localization::getTranslation(sound->name) : entry.songName;
}

void NetworkSelectionScreen::init(std::function<void()> ready, const ScreenData&) {
    const GlobalUtil& g = GlobalUtil::instance();
    // _scale has to be set before the art is cut and the bars are built, since they all size
    // themselves by it.
    _scale = g.isWider ? g.bgScaleFactor : g.scaleFactor;
    const double s = _scale;

    _main = std::make_shared<rt::Container>();
    _back = ScreenLayout::dimmedBackdrop(NAME.background, ART.back).back;
    _main->addChild(_back);
    _list = std::make_shared<rt::Container>();
    _list->name = NAME.list;
    _list->x = g.fullScreenWidth / 2.0;
    _back->addChild(_list);

    _plates = frames(ART.plate, s);
    _pressedPlates = frames(ART.platePressed, s);
    std::tie(_litStar, _unlitStar) = BitmapSequenceConverter::twoStates(ART.star, STAR_SCALE * s);
    // at(0) throws if the plate art gave no frames. The first plate's height spaces all the rows,
    // so the plates are expected to be equally tall.
    _rowHeight = _plates.at(0)->bitmapData->height();

    buildMenu();
    buildFilters();
    _scroll = std::make_unique<ScrollingUtil>([this](double step) { onStep(step); });
    // The drag works through the scroller it is given here, so the scroller is created first, and
    // remove stops the drag before cleaning the scroller up.
    _drag = std::make_unique<ScrollDrag>(*_scroll, [](const rt::Event& e) { return e.stageY; });
    ready();
}

// The returned bounds are in the bar's own coordinates, so a caller can set the bar's y from the
// art's edges. The bar must already be owned by a shared_ptr, or shared_from_this throws.
rt::Rect NetworkSelectionScreen::addBar(rt::Container& bar, const char* name, const char* art) {
    bar.name = name;
    auto back = ScreenLayout::picture(art, _scale, false);
    bar.addChild(back);
    bar.x = GlobalUtil::instance().fullScreenWidth / 2.0;
    _main->addChild(bar.shared_from_this());
    return boundsInParent(*back);
}

void NetworkSelectionScreen::buildMenu() {
    const double s = _scale;
    auto menu = std::make_shared<rt::Container>();
    const rt::Rect bar = addBar(*menu, NAME.menu, ART.menuBack);
    // Puts the art's lower edge on the screen's lower edge: art from -30 to 30 on a screen 640
    // high puts the bar at 610.
    menu->y = GlobalUtil::instance().fullScreenHeight - (bar.y + bar.height);
    // Perform at the left end, Exit at the right end.
    for (const auto& [tag, art] : {std::pair{PERFORM, ART.perform}, std::pair{EXIT, ART.exit}}) {
        const auto [up, down] = BitmapSequenceConverter::twoStates(art, s);
        auto button = std::make_shared<Button>(up, down, [this](Button& b) { onButton(b.tag); }, tag);
        button->name = art;
        menu->addChild(button);
        // Measured only after addChild, because the bounds are taken in the parent's coordinates.
        const rt::Rect b = boundsInParent(*button);
        // Moves the button by the distance from its present edge to the wanted one. With a bar
        // from -480 to 480, scale 1 and a button from -50 to 50, Perform moves by -416 so its left
        // edge is at -466, and Exit by 416 so its right edge is at 466.
        button->x += tag == PERFORM ? bar.x + BUTTON_MARGIN * s - b.x : bar.x + bar.width - BUTTON_MARGIN * s - (b.x + b.width);
        button->y += bar.y + bar.height / 2 - (b.y + b.height / 2);
        // Perform stays off until onSelect has a song for it.
        if (tag == EXIT) button->activate();
        _buttons.emplace_back(tag, button);
    }
}

void NetworkSelectionScreen::buildFilters() {
    auto filters = std::make_shared<rt::Container>();
    const rt::Rect bar = addBar(*filters, NAME.filters, ART.filterBack);
    filters->y = -bar.y;
    // Kept for later: the rows and the toasts are both placed below this height.
    _topBar = bar.height;
    const auto [up, down] = BitmapSequenceConverter::twoStates(ART.filter, _scale);
    std::vector<DisplayableText> labels;
    for (const FilterArt& f : FILTERS) labels.emplace_back(f.label);
    // The size is worked out from all the labels before the first toggle is made, so that the
    // three match.
    const double labelSize = ToggleObject::sharedLabelSize(labels, up);
    // The toggles sit a quarter of the bar apart around its middle: -240, 0 and 240 on a bar 960
    // wide.
    double x = -bar.width / 4;
    for (const FilterArt& f : FILTERS) {
        auto toggle = std::make_shared<ToggleObject>(up, down, [this](ToggleObject& t) { onButton(t.tag); }, f.label,
                                                     f.tag, labelSize);
        toggle->name = f.key;
        toggle->x = x;
        toggle->y = bar.y + bar.height / 2;
        x += bar.width / 4;
        toggle->activate();
        filters->addChild(toggle);
        _toggles.push_back(toggle);
    }
}

// Null for a tag without a button and after remove has emptied the list; clearSelection and
// onSelect use the result unchecked, so they need buildMenu to have run.
ButtonPtr NetworkSelectionScreen::button(Tag tag) const {
    for (const auto& [t, b] : _buttons)
        if (t == tag) return b;
    return nullptr;
}

ToggleObjectPtr NetworkSelectionScreen::filterToggle(Tag tag) const {
    for (const auto& t : _toggles)
        if (t->tag == tag) return t;
    return nullptr;
}

void NetworkSelectionScreen::show(rt::Container& parent) {
    _parent = &parent;
    parent.addChild(_main);
    _enabled = true;
    // Selected, the newest filter takes no click.
    filterToggle(FILTER_NEW)->toggle();
    filterToggle(FILTER_NEW)->activate();
    _drag->listen(*_back, parent);
    keepToastsClear();
    // Turns the input enabled above off again until the first page has been handled.
    requestPage("new", 1);
    SoundUtil::playBGM(BGM_HUB);
    rt::Analytics::event(USAGE_EVENT);
}

// Toasts come in right of the song rows, under the filters: the bottom bar
// between its buttons is lower than a plate of three lines at 960 x 640.
void NetworkSelectionScreen::keepToastsClear() {
    const GlobalUtil& g = GlobalUtil::instance();
    const BitmapSequenceItem& plate = *_plates.at(0);
    // A plate begins xOrigin to the left of the screen's middle: on a screen 960 wide, a plate 400
    // wide with xOrigin 200 ends at 480 - 200 + 400 = 680, and at scale 1 the toasts start at 690.
    const double rowsRight = g.fullScreenWidth / 2.0 - plate.xOrigin + plate.bitmapData->width();
    const double m = TOAST_MARGIN * _scale;
    Notification::setPlace(Notification::Place{rowsRight + m, _topBar + m});
}

void NetworkSelectionScreen::onButton(int tag) {
    // Ignores a click that comes while a request or notice is open, before show or after remove.
    if (!_parent || !_enabled) return;
    switch (tag) {
        case PERFORM: perform(); break;
        case EXIT:
            disableAll();
            TransitionScreen::instance().loadNextScreen(std::make_shared<MapScreen>());
            break;
        case FILTER_NEW:
        case FILTER_RATING:
        case FILTER_TALLIMO: chooseFilter(tag); break;
        default: break;
    }
}

void NetworkSelectionScreen::chooseFilter(int tag) {
    const FilterArt* chosen = nullptr;
    for (const FilterArt& f : FILTERS)
        if (f.tag == tag) chosen = &f;
    if (!chosen) return;
    rt::Analytics::event(USAGE_EVENT, "filter", chosen->key);
    // The clicked toggle is left alone; only the others are put back, which keeps one filter
    // selected.
    for (const auto& t : _toggles)
        if (t->tag != tag) t->untoggle();
    clearSelection();
    requestPage(chosen->key, 1);
}

// Empties the list without destroying its rows: they are hidden and stay in _rows for
// populateSelectionList to refill. It must run before a page of another filter is requested,
// because pages are appended from _shown on.
void NetworkSelectionScreen::clearSelection() {
    _shown = 0;
    for (const auto& row : _rows) row->hide();
    _offset = 0;
    _bound = 0;
    _list->y = 0;
    button(PERFORM)->deactivate();
}

void NetworkSelectionScreen::requestPage(const std::string& filter, int page) {
    disableAll();
    // onStep passes _filter itself, so this may be a self-assignment, which leaves the string as
    // it is. The filter, page and end mark are all set before the call, ready for its reply.
    _filter = filter;
    PopUpHandler::instance().showMessageDisplay(*_parent, TEXT.acquiring);
    _page = page;
    // Only a new list clears the end mark; a later page keeps what earlier replies found out.
    if (page == 1) _end = false;
    ServerInterface::instance().getSongList(
        filter, page, [this](unsigned status, const std::optional<std::string>& text) { onPage(status, text); });
}

void NetworkSelectionScreen::onPage(unsigned status, const std::optional<std::string>& text) {
    if (!_main) return;
    const SongListReply reply = ServerReply::readSongList(status, text);
    // An accepted but incomplete page still shows the songs that were read, and then no further
    // page is asked for.
    if (reply.outcome == ReplyOutcome::ACCEPTED) populateSelectionList(reply.songs);
    // A page that could not be read whole ends the list where it broke off.
    if (reply.outcome != ReplyOutcome::ACCEPTED || !reply.complete) _end = true;
    PopUpHandler::instance().hide();
    enableAll();
}

void NetworkSelectionScreen::populateSelectionList(const std::vector<PublishedSongEntry>& songs) {
    const double s = _scale;
    for (const PublishedSongEntry& entry : songs) {
        const size_t index = static_cast<size_t>(_shown);
        // Rows hidden by clearSelection are reused first, and a new one is made only when the pool
        // runs out.
        if (index >= _rows.size()) {
            const size_t frame = index % _plates.size();
            // Plate art repeats down the list, and a shorter set of pressed plates holds at its
            // last one: with four plates and two pressed ones, row index 3 gets plate 3 and
            // pressed plate 1, and index 4 starts again at plate 0.
            _rows.push_back(std::make_shared<NetworkSelection>(
                _plates[frame], _pressedPlates[std::min(frame, _pressedPlates.size() - 1)], _litStar, _unlitStar, s,
                [this](NetworkSelection& row) { onSelect(row); }));
        }
        const NetworkSelectionPtr& row = _rows[index];
        row->changeContent(titleOf(_filter, entry), _filter == "tallimo" ? TALLIMO_AUTHOR : entry.username,
                           std::clamp(entry.rating, 0, NetworkSelection::STAR_COUNT), entry.publishDate,
                           entry.zandrelSongId);
        row->name = "song" + std::to_string(index);
        // With a top bar of 100, rows 60 high and scale 1, the rows come at 160, 240, 320 and so
        // on.
        row->y = _topBar + _rowHeight + (_rowHeight + ROW_GAP * s) * static_cast<double>(index);
        _list->addChild(row);
        ++_shown;
    }
    // The lowest list position, at which the last row reaches the middle of the screen. On a
    // screen 640 high, a last row at 720 gives 320 - 720 = -400; one at 200 would give 120, which
    // is cut to 0 so that a short list stays put.
    _bound = _shown == 0 ? 0
                         : std::min(0.0, GlobalUtil::instance().fullScreenHeight / 2.0 -
                                             _rows[static_cast<size_t>(_shown - 1)]->y);
    if (_filter == "tallimo") _end = true;  // that list is one page long
}

void NetworkSelectionScreen::onSelect(NetworkSelection& row) {
    _selectedId = row.id;
    _selectedName = row.songName;
    // Rows from _shown on are hidden leftovers of a longer list and need no change.
    for (int i = 0; i < _shown; ++i)
        if (_rows[static_cast<size_t>(i)].get() != &row) _rows[static_cast<size_t>(i)]->untoggle();
    button(PERFORM)->activate();
}

void NetworkSelectionScreen::perform() {
    disableAll();
    PopUpHandler::instance().showMessageDisplay(*_parent, TEXT.downloading);
    ServerInterface::instance().getSongInfo(
        _selectedId, [this](unsigned status, const std::optional<std::string>& text) { onSongInfo(status, text); });
}

// Each failure ends in a notice whose closing gives the input back. Success leaves the input off,
// because the screen is being replaced.
void NetworkSelectionScreen::onSongInfo(unsigned status, const std::optional<std::string>& text) {
    if (!_main) return;
    const SongInfoReply info = ServerReply::readSongInfo(status, text);
    switch (info.outcome) {
        case ReplyOutcome::NO_ANSWER:
        case ReplyOutcome::TOO_LARGE:
        case ReplyOutcome::SERVER_ERROR: showNotice(SharedText::noReply(info.outcome)); return;
        case ReplyOutcome::REFUSED:
        case ReplyOutcome::OTHER: showNotice(TEXT.downfailure); return;
        case ReplyOutcome::UNREADABLE: showNotice(TEXT.corrupt); return;
        case ReplyOutcome::ACCEPTED: break;
    }
    ScreenData request;
    try {
        // Built while the download message is still up, so that a chart that cannot be played ends
        // in a notice and not in a screen change.
        request = buildRequest(_filter, _selectedId, _selectedName, info);
    } catch (const std::exception&) {
        showNotice(TEXT.corrupt);
        return;
    }
    PopUpHandler::instance().hide();
    TransitionScreen::instance().loadNextScreen(std::make_shared<GameScreen>(), request);
}

void NetworkSelectionScreen::showNotice(const char* id) {
    PopUpHandler::instance().showNotification(*_parent, id, [this] { enableAll(); });
}

void NetworkSelectionScreen::onStep(double step) {
    // The offset runs from _bound up to 0. With a bound of -400, a step of -30 from -390 gives
    // -420, which is held at -400 and asks for the next page unless the list has ended.
    _offset += step;
    if (_offset > 0) _offset = 0;
    if (_offset < _bound) {
        _offset = _bound;
        if (!_end) {
            // The movement is ended before the request, since this method does not test _enabled
            // and each further step past the bound would ask for yet another page.
            _scroll->release();
            _scroll->stopPan(true);
            _drag->end();
            requestPage(_filter, _page + 1);
        }
    }
    _list->y = _offset;
}

void NetworkSelectionScreen::disableAll() {
    // The flag stops onButton even if a click still gets through; the call below switches the
    // display objects.
    _enabled = false;
    ScreenLayout::setInput(_main.get(), nullptr, false);
}

void NetworkSelectionScreen::enableAll() {
    // A notice may be closed after remove, when there is nothing left to enable.
    if (!_main) return;
    _enabled = true;
    ScreenLayout::setInput(_main.get(), nullptr, true);
}

void NetworkSelectionScreen::remove() {
    Notification::setPlace(std::nullopt);
    // The null tests let remove run before init or a second time. The drag stops before its
    // scroller is cleaned up, and tweens end before the objects they move are released.
    if (_drag) _drag->stop();
    for (const auto& [tag, b] : _buttons) b->remove();
    _buttons.clear();
    ScreenLayout::release(_toggles, _rows);
    if (_scroll) _scroll->cleanUp();
    if (_main) rt::Tween::teardown(*_main);
    ScreenLayout::release(_plates, _pressedPlates, _litStar, _unlitStar, _drag, _scroll, _list, _back, _main);
    _parent = nullptr;
    _enabled = false;
}

}  // namespace zandrel
