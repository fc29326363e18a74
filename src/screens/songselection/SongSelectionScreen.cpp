/*
 * Lists songs for a venue or for the studio, by a flag in the data given to init, and acts on the
 * chosen one. init builds all parts at their resting places, show moves the bars and the list off
 * the screen, and actualStart slides them back. A click on a row reaches selectSong, which stores
 * the id and wakes the buttons; onButton then works on that id. refreshList rebuilds the rows and
 * drops the selection after a filter change or a deletion. disableAll stops input before a popup
 * or a screen change, and enableAll restores it when a popup closes.
 */
#include "screens/songselection/SongSelectionScreen.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "achievements/AchievementReference.hpp"
#include "assignments/AssignmentManager.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/ScrollDrag.hpp"
#include "quorvengine/utils/ScrollingUtil.hpp"
#include "quorvengine/utils/SoundUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/app/Analytics.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/text/TextField.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/Notification.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/Tutorial.hpp"
#include "screens/game/BackgroundReference.hpp"
#include "screens/game/GameScreen.hpp"
#include "screens/game/GameScreenLinks.hpp"
#include "screens/map/MapScreen.hpp"
#include "screens/misc/Overlay.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/misc/TextDisplay.hpp"
#include "server/ServerInterface.hpp"
#include "server/ServerReply.hpp"
#include "songs/SongData.hpp"
#include "songs/SongRecordError.hpp"
#include "sounds/SoundReference.hpp"

namespace zandrel {

namespace {

// The rectangle includes the object's own x and y, so the object must already be added to its
// parent when this is called.
rt::Rect boundsInParent(const rt::DisplayObject& o) { return o.getBounds(o.parent()); }

void setActive(Button& button, bool on) {
    if (on)
        button.activate();
    else
        button.deactivate();
}

std::vector<BitmapSequenceItemPtr> frames(const char* art, double s) {
    return BitmapSequenceConverter::artFrames(art, s, s);
}

std::string money(int64_t amount) { return " $ " + Localization::numberFormat(static_cast<double>(amount)); }

// Which buttons each mode shows, from the left; the last ones stand at the right end.
struct ActionArt {
    SongSelectionScreen::Tag tag;
    const char* art;
};
constexpr ActionArt VENUE_LEFT[] = {{SongSelectionScreen::PERFORM, SongSelectionScreen::ART.perform},
                                    {SongSelectionScreen::PRACTICE, SongSelectionScreen::ART.practice}};
constexpr ActionArt STUDIO_LEFT[] = {{SongSelectionScreen::ADD, SongSelectionScreen::ART.add},
                                     {SongSelectionScreen::EDIT, SongSelectionScreen::ART.edit},
                                     {SongSelectionScreen::UPLOAD, SongSelectionScreen::ART.upload},
                                     {SongSelectionScreen::PRACTICE, SongSelectionScreen::ART.practice}};

// The key is what _filter holds and refreshList compares, and it also names the toggle; a changed
// key must be changed in refreshList too.
struct FilterArt {
    SongSelectionScreen::Tag tag;
    const char* label;
    const char* key;
};
constexpr FilterArt FILTERS[] = {
    {SongSelectionScreen::FILTER_ALL, SongSelectionScreen::TEXT.showAll, "all"},
    {SongSelectionScreen::FILTER_TALLIMO, SongSelectionScreen::TEXT.tallimo, "tallimo"},
    {SongSelectionScreen::FILTER_CREATED, SongSelectionScreen::TEXT.created, "created"},
};

}  // namespace

SongSelectionScreen::SongSelectionScreen() = default;
SongSelectionScreen::~SongSelectionScreen() = default;

// Two points for each note per second, rounded down, used as the number of stars: 180 notes in
// 60000 ms give 360000 / 60000 = 6. A length or note count of 0 or less gives 0, which also keeps
// the division from a zero divisor.
int SongSelectionScreen::calculateDifficulty(int64_t notes, int64_t lengthMs) {
    if (lengthMs <= 0 || notes <= 0) return 0;
    return static_cast<int>(2000 * notes / lengthMs);
}

int SongSelectionScreen::franchiseDifficulty(const SoundData& song) {
    return calculateDifficulty(static_cast<int64_t>(song.beatList.size()), song.length);
}

// Averages the notes over the distinct instruments, so that layering instruments does not by
// itself raise the result. Loops of 40 and 60 notes on two instruments over 20000 ms count as 50
// notes, which gives 5. A record that is malformed, has no known loop or has no usable length
// gives 0.
int SongSelectionScreen::ownDifficulty(const nlohmann::ordered_json& record) {
    if (!record.is_object() || !record.contains("array") || !record["array"].is_array()) return 0;
    int64_t notes = 0;
    std::set<int> types;
    for (const auto& loop : record["array"]) {
        if (!loop.is_object() || !loop.contains("id") || !loop["id"].is_number()) continue;
        const SoundData* sound = SoundReference::instance().getSoundDataByID(static_cast<int>(loop["id"].get<double>()));
        if (!sound) continue;  // a damaged record still lists; it fails when played
        notes += static_cast<int64_t>(sound->beatList.size());
        // A set, so an instrument used by several loops is counted once in the divisor.
        types.insert(sound->instrumentID);
    }
    if (types.empty()) return 0;
    const auto& length = record.contains("length") ? record["length"] : nlohmann::ordered_json();
    if (!length.is_number()) return 0;
    const double ms = std::floor(length.get<double>());
    // Written as a negated test so that NaN is refused as well; the upper bound keeps the cast to
    // int64_t in range.
    if (!(ms > 0) || ms > 9e15) return 0;
    return calculateDifficulty(notes / static_cast<int64_t>(types.size()), static_cast<int64_t>(ms));
}

// The sign of the id tells the source: negative ids are looked up in the sound catalogue, the
// others in the player's profile. Throws SongRecordError when the song is not found or does not
// build; requestOrNotice turns that into a message.
ScreenData SongSelectionScreen::buildRequest(int selection, PerformanceRequest::Mode mode, bool isVenue) {
    PerformanceRequest r;
    r.mode = mode;
    r.isVenue = isVenue;
    if (selection < 0) {
        const SoundData* sound = SoundReference::instance().getSoundDataByID(selection);
        if (!sound) throw SongRecordError("the song " + std::to_string(selection) + " is not in the catalogue");
        ScreenData beats = ScreenData::array();
        // Only the two fields of a beat that go into the request are copied.
        for (const auto& e : sound->beatList) beats.push_back({{"st", e.st}, {"ch", e.ch}});
        r.franchise = true;
        r.name = sound->name;
        r.song = {{"tallimo", true}, {"name", sound->name}, {"beatList", beats}, {"songClass", sound->soundClass}};
    } else {
        const PlayerData::Json* record = PlayerData::instance().getSongDataById(selection);
        if (!record) throw SongRecordError("the song " + std::to_string(selection) + " is not in the profile");
        // The record is rebuilt through SongData instead of being passed on raw, so a record that
        // does not build stops here.
        const auto song = SongData::generateSongDataFromObject(ScreenData(*record));
        if (!song) throw SongRecordError("the song " + std::to_string(selection) + " is empty");
        r.song = ScreenData(song->getSongData());
        r.name = r.song.value("name", std::string());
    }
    ScreenData data = ScreenRequests::encode(r);
    ScreenRequests::performance(data);  // refused here rather than on the gig screen
    return data;
}

// The order matters: buildMenu sets the lower edge of the list and makes the buttons, the filter
// bar sets the upper edge, and refreshList needs both edges, the row art and the buttons. ready is
// called last, when everything stands.
void SongSelectionScreen::init(std::function<void()> ready, const ScreenData& data) {
    _venue = ScreenRequests::flag(data, "song list");
    const GlobalUtil& g = GlobalUtil::instance();
    const double w = g.fullScreenWidth;
    _scale = g.isWider ? g.bgScaleFactor : g.scaleFactor;
    const double s = _scale;

    _main = std::make_shared<rt::Container>();
    const std::string art = BackgroundReference::SelectionBackClass().value_or("SongListBackground");
    DimmedBackdrop backdrop = ScreenLayout::dimmedBackdrop(NAME.background, art.c_str());
    backdrop.dim->name = NAME.dim;
    _back = backdrop.back;
    _dim = backdrop.dim;
    _main->addChild(_back);

    // Only the studio has a tutorial, so _tutorial is null in a venue and its users test for that
    // or for the mode.
    if (!_venue) {
        _tutorial = std::make_shared<Tutorial>(TUTORIAL.clip, [this](ClickableObject&) {
            disableAll();
            _tutorial->showTutorial([this] { enableAll(); });
        });
    }

    _list = std::make_shared<rt::Container>();
    _list->name = NAME.list;
    // _rest keeps the final positions; show offsets the parts from them and actualStart animates
    // back to them.
    _rest.listX = w / 2;
    _list->x = _rest.listX;
    _back->addChild(_list);

    for (const auto& f : frames(ART.row, s)) _rowArt.push_back(f);
    for (const auto& f : frames(ART.rowChosen, s)) _rowChosenArt.push_back(f);
    _labelWhite = TextDisplay::generateBitmapSequenceItem(TEXT.difficulty, LABEL_SIZE, 0xFFFFFF, s);
    _labelBlack = TextDisplay::generateBitmapSequenceItem(TEXT.difficulty, LABEL_SIZE, 0x000000, s);
    // at throws if the star art has no frame, where an index would read past the end.
    _star = frames(ART.star, STAR_SCALE * s).at(0);

    buildMenu(s);
    double topBar = 0;
    if (_venue) {
        buildFilters(s);
        topBar = boundsInParent(*_filters).height;
        _rest.listTop = topBar + VENUE_TOP_GAP * s;
    } else {
        _rest.listTop = STUDIO_TOP * s;
    }
    // The rows show only between the bars: none is half hidden under one.
    auto clip = std::make_shared<rt::Shape>();
    // The mask is a child of the background and not of the list, so it stays in place while the
    // list scrolls under it.
    clip->name = NAME.listClip;
    clip->beginFill(0x000000);
    clip->drawRect(0, topBar, w, _rest.listBottom - topBar);
    clip->endFill();
    _back->addChild(clip);
    _list->setMask(clip);
    refreshList();

    // The scroller deals in steps; setOffset adds them to the current offset and keeps the sum
    // within the limits.
    _scroll = std::make_unique<ScrollingUtil>([this](double step) { setOffset(_offset + step); });
    _drag = std::make_unique<ScrollDrag>(*_scroll, [](const rt::Event& e) { return e.stageY; });
    ready();
}

// Lays the bar out from both ends: left and right are the free edges, and each button added moves
// its edge inwards. What remains between them is the room for the two money lines in a venue.
void SongSelectionScreen::buildMenu(double s) {
    const double h = GlobalUtil::instance().fullScreenHeight;
    const ScreenBar made = ScreenLayout::bar(*_main, NAME.menu, ART.menuBack, s);
    _menu = made.main;
    const rt::Rect bar = made.back;
    // The bar's bottom on the screen's bottom.
    _rest.menuY = h - (bar.y + bar.height);
    _menu->y = _rest.menuY;
    // This is the bar's top edge on the screen. With a height of 600, bar.y at -40 and a bar 80
    // high, menuY is 560 and the list ends at 520.
    _rest.listBottom = _rest.menuY + bar.y;

    auto handler = [this](Button& b) { onButton(b.tag); };
    auto add = [&](Tag tag, const char* art, double& edge, bool fromLeft) {
        auto button = ScreenLayout::barButton(made, art, s, tag, handler, edge, fromLeft);
        const rt::Rect b = boundsInParent(*button);
        // The next button starts one margin beyond this one, to the right from the left end and to
        // the left from the right end.
        edge = fromLeft ? edge + b.width + BUTTON_MARGIN * s : edge - b.width - BUTTON_MARGIN * s;
        // Buttons start inactive: show wakes the ones that need no song, selectSong the rest.
        button->deactivate();
        _actions.push_back({tag, button});
    };
    double right = bar.x + bar.width - BUTTON_MARGIN * s;
    add(EXIT, ART.exit, right, false);
    double left = bar.x + BUTTON_MARGIN * s;
    if (_venue) {
        for (const ActionArt& a : VENUE_LEFT) add(a.tag, a.art, left, true);
        auto line = [&](const char* id, int64_t amount, const char* name) {
            auto field = TextDisplay::getTLFTextField(TEXT_SIZE * s, 0xFFFFFF, rt::AutoSize::Left);
            field->name = name;
            field->setText(Localization::getTranslation(id) + money(amount));
            field->x = left;
            _menu->addChild(field);
            return field;
        };
        _cashField = line(SharedText::MONEY, PlayerData::instance().cash(), NAME.cash);
        _costField = line(SharedText::COST, BackgroundReference::getCost(), NAME.cost);
        const double tall = _cashField->textHeight() + _costField->textHeight();
        const double wide = std::max(_cashField->textWidth(), _costField->textWidth());
        const double room = right - left;
        const double fit = std::min({1.0, tall > 0 ? LINES_SHARE * bar.height / tall : 1.0, wide > 0 ? room / wide : 1.0});
        if (fit < 1)
            for (const auto& field : {_cashField, _costField}) field->setFontSize(field->fontSize() * fit);
        // The pair centred on the bar's height.
        const double top = bar.y + (bar.height - _cashField->textHeight() - _costField->textHeight()) / 2;
        // The text heights are read again after the fonts may have shrunk, so the second line sits
        // right under the first.
        _cashField->y = top;
        _costField->y = top + _cashField->textHeight();
    } else {
        for (const ActionArt& a : STUDIO_LEFT) add(a.tag, a.art, left, true);
        add(DELETE, ART.deleteSong, right, false);
    }
}

void SongSelectionScreen::buildFilters(double s) {
    const ScreenBar made = ScreenLayout::bar(*_main, NAME.filters, ART.filterBack, s);
    _filters = made.main;
    const rt::Rect bar = made.back;
    // Puts the bar's top edge at y 0, whatever its registration point.
    _rest.filtersY = -bar.y;
    _filters->y = _rest.filtersY;
    const auto pictures = frames(ART.filter, s);
    const double step = bar.width / 4;
    std::vector<DisplayableText> labels;
    for (const FilterArt& f : FILTERS) labels.emplace_back(f.label);
    const double labelSize = ToggleObject::sharedLabelSize(labels, pictures.at(0));
    // Starting at -1 puts the three toggles a quarter of the bar left of the middle, on it and a
    // quarter right: a bar 800 wide gives -200, 0 and 200.
    int i = -1;
    for (const FilterArt& f : FILTERS) {
        auto toggle = std::make_shared<ToggleObject>(pictures.at(0), pictures.size() > 1 ? pictures[1] : pictures[0],
                                                     [this](ToggleObject& t) { onButton(t.tag); }, f.label, f.tag,
                                                     labelSize);
        toggle->name = f.key;
        toggle->x = step * i++;
        toggle->y = bar.y + bar.height / 2;
        toggle->activate();
        _filters->addChild(toggle);
        _toggles.push_back(toggle);
    }
    _toggles.front()->toggle();
    // Set directly and not through onFilter, because init fills the list itself afterwards.
    _filter = "all";
}

std::string SongSelectionScreen::rowName(int id) { return "song" + std::to_string(id); }

// Returns null for a tag the current mode does not have, so shared code must test the result; code
// that knows the mode may use it directly.
ButtonPtr SongSelectionScreen::button(Tag tag) const {
    for (const Action& a : _actions)
        if (a.tag == tag) return a.button;
    return nullptr;
}

ToggleObjectPtr SongSelectionScreen::filterToggle(Tag tag) const {
    for (const auto& t : _toggles)
        if (t->tag == tag) return t;
    return nullptr;
}

// Starts over: the old rows are removed, the selection is cleared and the list goes back to the
// top. The buttons that need a song go to sleep again at the end, since nothing is chosen any
// more.
void SongSelectionScreen::refreshList() {
    for (const auto& row : _rows) row->remove();
    _rows.clear();
    _list->removeChildren();
    _selection.reset();
    setOffset(0);
    _limit = 0;

    const double s = _scale;
    double top = _rest.listTop;
    size_t k = 0;
    auto addRow = [&](const DisplayableText& title, int id, int stars) {
        const size_t n = std::max<size_t>(_rowArt.size(), 1);
        auto rest = _rowArt.empty() ? nullptr : _rowArt[k % n];
        // Without chosen art the resting picture serves both states; otherwise each set of
        // pictures repeats over its own length.
        auto chosen = _rowChosenArt.empty() ? rest : _rowChosenArt[k % _rowChosenArt.size()];
        auto row = std::make_shared<SongSelection>(rest, chosen, title, id, [this](int chosenId) { selectSong(chosenId); },
                                                   s, _labelWhite, _labelBlack, _star, stars);
        row->name = rowName(id);
        _list->addChild(row);
        const rt::Rect b = boundsInParent(*row);
        // Moves the row by the distance between its measured top and the wanted one, so the art's
        // registration point does not matter.
        row->y += top - b.y;
        top += b.height + ROW_GAP * s;
        _rows.push_back(row);
        ++k;
    };
    // Catalogue songs appear in a venue only; the studio lists just the player's own.
    if (_venue && _filter != "created") {
        for (int id : BackgroundReference::getTallimoSongs()) {
            const SoundData* sound = SoundReference::instance().getSoundDataByID(id);
            if (!sound) continue;
            addRow(DisplayableText(sound->name), id, franchiseDifficulty(*sound));
        }
    }
    if (!_venue || _filter != "tallimo") {
        int position = 0;
        for (const auto& record : PlayerData::instance().songList()) {
            // Counted before the checks, so the number shown is the place in the profile: if the
            // second record has no integer id, the rows read 1) and 3).
            ++position;
            if (!record.is_object() || !record.contains("id") || !record["id"].is_number_integer()) continue;
            const std::string name = record.contains("name") && record["name"].is_string()
                                         ? record["name"].get<std::string>()
                                         : std::string();
            addRow(DisplayableText::literal(std::to_string(position) + ") " + name), record["id"].get<int>(),
                   ownDifficulty(record));
        }
    }
    if (!_rows.empty()) {
        const rt::Rect last = boundsInParent(*_rows.back());
        // At the far end the last row's centre stands at the middle of the screen. With a height
        // of 600 and that centre at 1000 the limit is -700; with it at 200 the limit is 0 and the
        // list does not scroll.
        _limit = std::min(0.0, GlobalUtil::instance().fullScreenHeight / 2 - (last.y + last.height / 2));
    }
    for (Tag t : {PERFORM, DELETE, EDIT, UPLOAD, PRACTICE})
        if (auto b = button(t)) b->deactivate();
}

void SongSelectionScreen::setOffset(double offset) {
    // _limit must be 0 or less, as std::clamp needs its lower bound not above the upper one;
    // refreshList sees to that.
    _offset = std::clamp(offset, _limit, 0.0);
    if (_list) _list->y = _offset;
}

// Called by a row that has already marked itself chosen. The other rows are put back to rest, so
// one row at a time is chosen.
void SongSelectionScreen::selectSong(int id) {
    if (_venue) {
        button(PERFORM)->activate();
    } else {
        button(DELETE)->activate();
        button(EDIT)->activate();
        // Uploading needs a login, so this button follows the login state at the moment of the
        // choice; uploadSong checks it again.
        setActive(*button(UPLOAD), ServerInterface::instance().loggedIn());
    }
    button(PRACTICE)->activate();
    _selection = id;
    for (const auto& row : _rows)
        if (row->id != id) row->unToggle();
}

// Makes the toggles exclusive and then rebuilds the list, which also drops the current selection.
void SongSelectionScreen::onFilter(int tag) {
    for (const auto& t : _toggles)
        if (t->tag != tag) t->untoggle();
    for (const FilterArt& f : FILTERS)
        if (f.tag == tag) _filter = f.key;
    refreshList();
}

void SongSelectionScreen::show(rt::Container& parent) {
    const GlobalUtil& g = GlobalUtil::instance();
    // onButton ignores clicks while this is null, so the screen reacts only from here on.
    _parent = &parent;
    parent.addChild(_main);
    if (_venue) {
        // One bar height above its resting place, which is just out of sight at the top.
        _filters->y = _rest.filtersY - boundsInParent(*_filters).height;
    } else {
        button(ADD)->activate();
        const auto& tb = _tutorial->tutorialButton();
        // The tutorial button hangs on the parent and not on _main, so disableAll and enableAll
        // have to switch it separately.
        parent.addChild(tb);
        ScreenLayout::putInCorner(*tb, Anchor::TopRight, CORNER_MARGIN);
    }
    button(EXIT)->activate();
    _enabled = true;
    _dim->alpha = 0;
    _list->x = _rest.listX + g.fullScreenWidth;
    // Must follow the shift of the list above, because the calculation takes one screen width off
    // again.
    keepToastsClear();
    _menu->y = _rest.menuY + boundsInParent(*_menu).height;
    if (!_venue && PlayerData::instance().isTutorialFirstTime(TUTORIAL.key)) {
        disableAll();
        _tutorial->showTutorial([this] { enableAll(); });
    }
    SoundUtil::playBGM(BGM_HUB);
    rt::Analytics::event(USAGE_EVENT);
    rt::Tween::delayedCall(_main.get(), START_DELAY, [this] { actualStart(); });
}

// Toasts come in right of the song rows, under the top bar and the tutorial
// button, so that they cover neither a row's difficulty column nor a button.
void SongSelectionScreen::keepToastsClear() {
    const GlobalUtil& g = GlobalUtil::instance();
    const rt::Rect rows = _list->getBounds(nullptr);  // a screen's width right of its place until it slides in
    // With no rows there is nothing to avoid, and the toasts keep the place they have.
    if (rows.isEmpty()) return;
    double top = rows.y;
    if (!_venue) top = std::max(top, _tutorial->tutorialButton()->getBounds(nullptr).bottom());
    const double m = TOAST_MARGIN * _scale;
    // On a screen 1000 wide, rows that end at 1900 before the slide will end at 900; with a margin
    // of 10 the toasts start at 910. That leaves 80 units, and if this is under the minimum width
    // the place is not changed.
    const double left = rows.right() - g.fullScreenWidth + m;
    if (g.fullScreenWidth - m - left < TOAST_MIN_WIDTH * _scale) return;
    Notification::setPlace(Notification::Place{left, top + m});
}

void SongSelectionScreen::actualStart() {
    // The background and the list follow a drag; the bars lie outside them.
    _drag->listen(*_back, *_parent);
    rt::Tween::to(_dim, 0.5, {{rt::Prop::Alpha, 1}});
    // Only x is animated here, while scrolling sets y, so a drag during the slide does not disturb
    // it.
    rt::Tween::to(_list, 0.7, {{rt::Prop::X, _rest.listX}}, {.ease = rt::Ease::BackOut});
    rt::Tween::to(_menu, 0.7, {{rt::Prop::Y, _rest.menuY}}, {.delay = 0.3, .ease = rt::Ease::CubicOut});
    if (_venue) rt::Tween::to(_filters, 0.7, {{rt::Prop::Y, _rest.filtersY}}, {.delay = 0.3, .ease = rt::Ease::CubicOut});
}

// The single entry for menu and filter clicks. They are dropped before show, after remove and
// while a popup or a screen change has input disabled.
void SongSelectionScreen::onButton(int tag) {
    if (!_parent || !_enabled) return;
    switch (tag) {
        case PERFORM: perform(); break;
        case PRACTICE: practice(); break;
        case ADD: openMixer(nullptr, "createSong"); break;
        case EDIT:
            if (_selection) {
                const PlayerData::Json* record = PlayerData::instance().getSongDataById(*_selection);
                // Editing hands over a copy of the stored record, or empty data if the profile no
                // longer has it; adding hands over null.
                openMixer(record ? ScreenData(*record) : ScreenData(), "editSong");
            }
            break;
        case DELETE: deleteSong(); break;
        case FILTER_ALL:
        case FILTER_TALLIMO:
        case FILTER_CREATED: onFilter(tag); break;
        case UPLOAD: uploadSong(); break;
        case EXIT:
            disableAll();
            TransitionScreen::instance().loadNextScreen(std::make_shared<MapScreen>());
            break;
        default: break;
    }
}

// Input comes back only when the notice is closed, so a caller need not call enableAll itself.
void SongSelectionScreen::showNotice(const DisplayableText& text) {
    disableAll();
    PopUpHandler::instance().showNotification(*_parent, text, [this] { enableAll(); });
}

// The payment, the achievement and the assignments go through one commit. A negative price, too
// little cash or a refused setCash returns false before an achievement or assignment is touched.
bool SongSelectionScreen::payForGig(int selection, int64_t cost) {
    PlayerData& profile = PlayerData::instance();
    return profile.commit([&] {
        if (cost < 0 || cost > profile.cash() || !profile.setCash(profile.cash() - cost)) return false;
        // The sign of the id again: catalogue songs earn one achievement, the player's own songs
        // the other.
        AchievementReference::instance().obtainAchievement(selection < 0 ? AchievementReference::QZFN
                                                                         : AchievementReference::MITH);
        AssignmentManager& assignments = AssignmentManager::instance();
        switch (BackgroundReference::currentArea) {
            case BackgroundReference::PARK: assignments.processAssignment(6); break;
            case BackgroundReference::THEATRE: assignments.processAssignment(13); break;
            case BackgroundReference::ARENA: assignments.processAssignment(20); break;
            default: break;
        }
        // These three are processed for a gig in any area, in addition to the area's own
        // assignment above.
        for (int id : {2, 9, 16}) assignments.processAssignment(id, 1);
        return true;
    });
}

void SongSelectionScreen::perform() {
    if (!_selection) return;
    PlayerData& profile = PlayerData::instance();
    const int64_t cost = BackgroundReference::getCost();
    // Asked first, so that a player without the money gets that message before the song is even
    // built.
    if (profile.cash() < cost) {
        showNotice(SharedText::NO_MONEY);
        return;
    }
    // The request must stand before anything is paid: a song that cannot be
    // played costs nothing.
    const std::optional<ScreenData> request = requestOrNotice(PerformanceRequest::Mode::Gig);
    // The player has already been told why by requestOrNotice.
    if (!request) return;
    if (!payForGig(*_selection, cost)) {
        // payForGig only says that it failed; saveFailed tells a profile that could not be stored
        // from a lack of money.
        showNotice(profile.saveFailed() ? SharedText::UNSAVED : SharedText::NO_MONEY);
        return;
    }
    disableAll();
    TransitionScreen::instance().loadNextScreen(std::make_shared<GameScreen>(), *request);
}

// Like perform, but without a price and without achievements or assignments.
void SongSelectionScreen::practice() {
    if (!_selection) return;
    const std::optional<ScreenData> request = requestOrNotice(PerformanceRequest::Mode::Practice);
    if (!request) return;
    disableAll();
    TransitionScreen::instance().loadNextScreen(std::make_shared<GameScreen>(), *request);
}

// A selection must be set, as it is read without a test; perform and practice both check it first.
std::optional<ScreenData> SongSelectionScreen::requestOrNotice(PerformanceRequest::Mode mode) {
    try {
        return buildRequest(*_selection, mode, _venue);
    } catch (const std::exception& e) {
        showNotice(DisplayableText::literal(e.what()));
        return std::nullopt;
    }
}

void SongSelectionScreen::openMixer(const ScreenData& data, const char* action) {
    // Recorded before the checks, so an attempt that opens nothing is counted too.
    rt::Analytics::event(USAGE_EVENT, action);
    const auto& mixer = GameScreenLinks::instance().mixer;
    if (!mixer) {
        // The mixer is not part of this build: say where it would be and stay.
        showNotice(TEXT.studio);
        return;
    }
    // A stored song that does not build opens nothing; the list stays as it is.
    try {
        // The result is dropped: the call is made only to see whether it throws.
        SongData::generateSongDataFromObject(data);
    } catch (const SongRecordError& e) {
        showNotice(DisplayableText::literal(e.what()));
        return;
    }
    disableAll();
    TransitionScreen::instance().loadNextScreen(mixer(), data);
}

void SongSelectionScreen::deleteSong() {
    if (!_selection) return;
    // Copied, because the answer comes later and refreshList clears _selection.
    const int id = *_selection;
    disableAll();
    PopUpHandler::instance().showConfirmation(
        *_parent, TEXT.deleteSong,
        [this, id] {
            rt::Analytics::event(USAGE_EVENT, "deleteSong");
            // True only when the deletion failed because the profile could not be stored; a
            // failure for another reason passes without a notice.
            const bool kept = !PlayerData::instance().deleteSongByID(id) && PlayerData::instance().saveFailed();
            // Runs in either case, before input returns, so the rows match what the profile now
            // holds.
            refreshList();
            if (kept)
                showNotice(SharedText::UNSAVED);
            else
                enableAll();
        },
        [this] { enableAll(); });
}

// Input stays disabled from the question until the reply: on yes the progress message follows, and
// onPublish ends with a notice whose closing enables the screen again.
void SongSelectionScreen::uploadSong() {
    if (!_selection || !ServerInterface::instance().loggedIn()) return;
    const int id = *_selection;
    disableAll();
    // A song that is already published gets a different question, but may still be sent again.
    PopUpHandler::instance().showConfirmation(
        *_parent, PlayerData::instance().isSongPublished(id) ? TEXT.already : TEXT.publish,
        [this, id] {
            rt::Analytics::event(USAGE_EVENT, "publishSong");
            PopUpHandler::instance().showMessageDisplay(*_parent, TEXT.publishing);
            ServerInterface::instance().publishSong(
                id, [this, id](unsigned status, const std::optional<std::string>& text) { onPublish(id, status, text); });
        },
        [this] { enableAll(); });
}

void SongSelectionScreen::onPublish(int id, unsigned status, const std::optional<std::string>& text) {
    // The reply may come after the screen was removed; there is then no parent to show a notice
    // on.
    if (!_parent) return;
    const ReplyOutcome outcome = ServerReply::outcome(status, text);
    switch (outcome) {
        // Success is also reported when the mark was not set for a reason other than a failed
        // save.
        case ReplyOutcome::ACCEPTED:
            // Published on the server; a mark the profile could not store is told.
            showNotice(PlayerData::instance().setSongToPublished(id) || !PlayerData::instance().saveFailed()
                           ? TEXT.pubSuccess
                           : SharedText::UNSAVED);
            break;
        case ReplyOutcome::NO_ANSWER:
        case ReplyOutcome::TOO_LARGE:
        case ReplyOutcome::SERVER_ERROR: showNotice(SharedText::noReply(outcome)); break;
        case ReplyOutcome::UNREADABLE: showNotice(SharedText::ERROR_OCCURRED); break;
        default: showNotice(TEXT.pubFailure); break;
    }
}

// Stops input twice: the flag blocks onButton, and the pointer settings keep clicks from _main and
// its children, the song rows included.
void SongSelectionScreen::disableAll() {
    _enabled = false;
    if (_main) {
        _main->pointerEnabled = false;
        _main->pointerChildren = false;
    }
    if (_tutorial) _tutorial->tutorialButton()->deactivate();
}

void SongSelectionScreen::enableAll() {
    // A popup's callback may come when _main is already gone; there is then nothing to enable.
    if (!_main) return;
    _enabled = true;
    _main->pointerEnabled = true;
    _main->pointerChildren = true;
    if (_tutorial) _tutorial->tutorialButton()->activate();
}

void SongSelectionScreen::remove() {
    // Gives up the place that keepToastsClear may have set for this screen's layout.
    Notification::setPlace(std::nullopt);
    if (_drag) _drag->stop();
    for (const Action& a : _actions) a.button->remove();
    _actions.clear();
    if (_scroll) _scroll->cleanUp();
    ScreenLayout::release(_rows, _toggles, _tutorial);
    // Tweens on the parts are ended while the display tree still exists, before the references are
    // released.
    if (_main) rt::Tween::teardown(*_main);
    ScreenLayout::release(_drag, _scroll, _cashField, _costField, _list, _menu, _filters, _back, _dim, _main);
    // Makes late calls of onButton and onPublish return at once.
    _parent = nullptr;
    _enabled = false;
}

}  // namespace zandrel
