/*
 * Builds the pop-up once and reuses it for every opening. show puts it over the parent, starts the
 * growth and sends the request; the reply comes back through onReply, which has populate sort and
 * lay out the rows and setStatus word the outcome. Wheel and drag steps both end in setPosition,
 * which keeps the position between 0 and the bound populate worked out. close shrinks the pop-up
 * but keeps its parts, while remove lets them go, after which show and populate do nothing.
 */
#include "screens/network/Leaderboards.hpp"

#include <algorithm>

#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/ScrollDrag.hpp"
#include "quorvengine/utils/ScrollingUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/text/TextField.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/misc/Overlay.hpp"
#include "screens/misc/TextDisplay.hpp"
#include "server/ServerInterface.hpp"

namespace zandrel {

namespace {
// The pop-up's growth in seconds; text sizes and gaps in design units.
// screenMargin: the least room kept above and below the pop-up, which is
// drawn nearly as tall as the design screen and so is shrunk to keep it.
struct Look {
    double growSeconds, titleSize, statusSize, cornerMargin, screenMargin;
};
constexpr Look LOOK{0.5, 40, 25, 20, 24};
// The middles of the pop-up art's band for the title and of the room between
// that band and the list's well, which holds the status line.
constexpr double TITLE_BAND_MIDDLE = -277;
constexpr double STATUS_MIDDLE = -227;
}  // namespace

Leaderboards::Leaderboards() {
    const double sf = GlobalUtil::instance().scaleFactor;
    const CentredPanel panel = ScreenLayout::centredPanel(NAME_PANEL, ART_BACK);
    _main = panel.main;
    const double top = -panel.height / 2;
    const double room = GlobalUtil::instance().fullScreenHeight - 2 * LOOK.screenMargin * sf;
    // The pop-up is only ever shrunk, never enlarged. At scale 1, a 700 high panel on a 720 high
    // screen has 720 - 48 = 672 of room and opens at 0.96.
    _fit = panel.height > room ? room / panel.height : 1;

    auto title = std::make_shared<TextDisplay>(TEXT.leaderboards, LOOK.titleSize, 0x000000, sf, 0.7, true,
                                               WINDOW_WIDTH - 2 * 80);
    title->y = TITLE_BAND_MIDDLE * sf;
    _main->addChild(title);
    _status = TextDisplay::getTLFTextField(LOOK.statusSize * sf, 0x000000, rt::AutoSize::Center);
    _main->addChild(_status);

    _close = std::make_shared<ClickableObject>(
        BitmapSequenceConverter::artPicture(ART_EXIT, sf, sf),
        [this](ClickableObject&) { close(); });
    _close->name = NAME_CLOSE;
    _main->addChild(_close);
    // The button is placed by its drawn bounds, so the picture's registration point does not
    // matter. At scale 1 in a panel 800 wide the right edge belongs at 400 - 20 = 380; bounds from
    // -20 to 20 give a shift of 360.
    const rt::Rect cb = _close->getBounds(_main.get());
    _close->x += panel.width / 2 - LOOK.cornerMargin * sf - (cb.x + cb.width);
    _close->y += top + LOOK.cornerMargin * sf - cb.y;

    const double w = WINDOW_WIDTH * sf, h = WINDOW_HEIGHT * sf;
    _area = std::make_shared<rt::Container>();
    _area->x = WINDOW_LEFT * sf;
    _area->y = WINDOW_TOP * sf;
    // The invisible rectangle gives the area the full size of the window, so that a short or empty
    // list can still be pressed anywhere in it.
    auto hit = std::make_shared<rt::Shape>();
    hit->beginFill(0xFFFFFF, 0);
    hit->drawRect(0, 0, w, h);
    hit->endFill();
    _area->addChild(hit);
    _window = std::make_shared<rt::Container>();
    _window->pointerChildren = false;
    _window->setScrollRect(rt::Rect{0, 0, w, h});
    _area->addChild(_window);
    _main->addChild(_area);
    _rowBack = BitmapSequenceConverter::artPicture(ART_ROW, sf, sf);
    // A step counts against the position: a positive one moves the list back towards its first
    // row.
    _scroll = std::make_unique<ScrollingUtil>([this](double step) { setPosition(_position - step); });
    // Followed at the pointer's height within the window.
    _drag = std::make_unique<ScrollDrag>(*_scroll, [this](const rt::Event& e) {
        return _area->globalToLocal({e.stageX, e.stageY}).y;
    });
}

Leaderboards::~Leaderboards() { remove(); }

void Leaderboards::show(rt::Container& parent, std::function<void()> onClose, int songId) {
    if (!_main) return;
    _parent = &parent;
    _onClose = std::move(onClose);
    // A closing tween left running would end by taking the reopened pop-up off its parent and
    // calling the new onClose.
    rt::Tween::killAllOf(_main.get());
    Overlay::show(parent, _main);
    parent.addChild(_main);
    _open = true;
    _main->scaleX = _main->scaleY = 0;
    rt::Tween::to(_main, LOOK.growSeconds, {{rt::Prop::ScaleX, _fit}, {rt::Prop::ScaleY, _fit}},
                  {.ease = rt::Ease::BackOut});
    _close->activate();
    // The reply may arrive when this object is gone, so the flag is held weakly and tested before
    // anything reached through this.
    std::weak_ptr<bool> alive = _alive;
    ServerInterface::instance().getLeaderboards(songId, [this, alive](unsigned status, const std::optional<std::string>& text) {
        if (auto a = alive.lock(); a && *a) onReply(status, text);
    });
    setStatus(TEXT.retrieving);
    _drag->listen(*_area, parent);
}

void Leaderboards::onReply(unsigned status, const std::optional<std::string>& text) {
    LeaderboardReply reply = ServerReply::readLeaderboard(status, text);
    switch (reply.outcome) {
        case ReplyOutcome::ACCEPTED:
            populate(std::move(reply.entries));
            // What could be read stays listed; the rest is reported.
            setStatus(reply.complete ? TEXT.retsuccess : TEXT.error);
            break;
        case ReplyOutcome::UNREADABLE: setStatus(TEXT.error); break;
        case ReplyOutcome::NO_ANSWER:
        case ReplyOutcome::TOO_LARGE:
        case ReplyOutcome::SERVER_ERROR: setStatus(SharedText::noReply(reply.outcome)); break;
        case ReplyOutcome::REFUSED:
        case ReplyOutcome::OTHER: break;
    }
}

void Leaderboards::setStatus(const char* id) {
    _status->setText(Localization::getTranslation(id));
    _status->x = -_status->width() / 2;
    _status->y = STATUS_MIDDLE * GlobalUtil::instance().scaleFactor - _status->height() / 2;
}

void Leaderboards::populate(std::vector<LeaderboardEntry> entries) {
    if (!_main) return;
    const double sf = GlobalUtil::instance().scaleFactor;
    // Equal scores keep the order in which the entries came.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.scores > b.scores; });
    _window->removeChildren();
    // Rows are pooled and row n always stands at the same height, so only a longer list than
    // before creates new ones. After five entries and then three, the last two rows stay in the
    // pool but out of the window.
    for (size_t n = 0; n < entries.size(); ++n) {
        if (n >= _rows.size()) {
            auto row = std::make_shared<LeaderboardItem>(_rowBack);
            row->y = LeaderboardItem::HEIGHT * sf * static_cast<double>(n);
            _rows.push_back(row);
        }
        _rows[n]->setContent(std::to_string(n + 1) + ") " + entries[n].username, entries[n].scoresText);
        _window->addChild(_rows[n]);
    }
    _shown = static_cast<int>(entries.size());
    // How far the list can scroll. At scale 1, 12 rows take 720 and leave 720 - 450 = 270; 7 rows
    // take 420, fit the window and give 0.
    _bound = std::max(0.0, LeaderboardItem::HEIGHT * sf * _shown - WINDOW_HEIGHT * sf);
}

std::vector<LeaderboardItemPtr> Leaderboards::shownRows() const {
    return {_rows.begin(), _rows.begin() + _shown};
}

// The rows themselves stay put; the clipping rectangle slides over them. With a bound of 270, a
// request for 300 stops at 270 and one for -10 at 0.
void Leaderboards::setPosition(double position) {
    const double sf = GlobalUtil::instance().scaleFactor;
    _position = std::clamp(position, 0.0, _bound);
    _window->setScrollRect(rt::Rect{0, _position, WINDOW_WIDTH * sf, WINDOW_HEIGHT * sf});
}

// The flag drops at once, not when the shrinking ends, so a second press during the animation does
// nothing.
void Leaderboards::close() {
    if (!_open) return;
    _open = false;
    _drag->stop();
    Overlay::hide(_main.get());
    _close->deactivate();
    rt::Tween::to(_main, LOOK.growSeconds, {{rt::Prop::ScaleX, 0}, {rt::Prop::ScaleY, 0}},
                  {.ease = rt::Ease::BackIn, .onComplete = [this] {
                       _main->removeFromParent();
                       // The callback is taken out of the member before it runs, so it is called
                       // once per opening, and a callback that shows the pop-up again does not
                       // have its new onClose wiped.
                       if (auto call = std::exchange(_onClose, nullptr)) call();
                   }});
}

// Also run by the destructor, so the null test lets an earlier explicit call stand. The alive flag
// goes false first, which silences replies still on their way, and onClose is dropped without
// being called.
void Leaderboards::remove() {
    if (!_main) return;
    *_alive = false;
    if (_open) Overlay::hide(_main.get());
    _open = false;
    _drag->stop();
    if (_scroll) _scroll->cleanUp();
    ScreenLayout::release(_close);
    rt::Tween::teardown(*_main);
    ScreenLayout::release(_rows, _drag, _scroll, _window, _area, _status, _rowBack, _main);
    _onClose = nullptr;
    _parent = nullptr;
}

}  // namespace zandrel
