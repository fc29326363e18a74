#include "screens/network/NetworkResolution.hpp"

#include <algorithm>
#include <climits>

#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/app/Analytics.hpp"
#include "runtime/text/TextField.hpp"
#include "runtime/tween/Tween.hpp"
#include "score/ScoreReference.hpp"
#include "score/ScoreTracker.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/game/ResolutionDisplay.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/misc/TextDisplay.hpp"
#include "server/ServerInterface.hpp"

namespace zandrel {

namespace {

constexpr double COUNT_SECONDS = 2;
constexpr const char* USAGE = "gameScreen";
constexpr const char* ACTION = "network";

// Text sizes and the gaps between the buttons and to the edge, in design units.
// The remark is set at `remark` and, when that takes more than
// remarkLines lines, smaller in steps down to remarkMin.
struct Sizes {
    double label, labelMaxWidth, score, remark, remarkMin, buttonGap;
    int remarkLines;
};
constexpr Sizes SIZE{30, 220, 40, 40, 26, 20, 2};
// The clear space kept between the rating's label, the remark and their neighbours.
constexpr double GAP = 14;

// Where the pieces stand, design units from the panel's centre, on the
// bands of the panel's art: the count rows and the score's well on the left
// (x -356 to 30, the total and its score in the well's middle), the badge's
// spotlight with the remark beside it (the badge 14 units clear of the band
// and of the remark's box), under them the star row's plate (x 63 to 343),
// the buttons in the bottom-right corner below the plate.
struct Spot {
    double x, y;
};
struct Places {
    Spot rows;  // the first row's label centre; each count starts at countX
    double rowStep, countX;
    Spot total, score, stars, badge;
    double plateLeft, plateRight, rateY;  // the rating's label centred over the plate
    double badgeScale;
    Spot remark;  // its centre, level with the badge's with its ribbons
    double remarkWidth;
};
constexpr Places AT{.rows = {-215, -205}, .rowStep = 44, .countX = -95, .total = {-163, 78}, .score = {-163, 132},
                    .stars = {203, -23}, .badge = {92, -178}, .plateLeft = 63, .plateRight = 343, .rateY = -76,
                    .badgeScale = 0.6, .remark = {262, -170}, .remarkWidth = 212};

// The count rows' colours on the light panel: the five grades, then the combo.
constexpr uint32_t ROW_COLOURS[6] = {0x3859A7, 0x4B843D, 0xF48020, 0x9E1D21, 0x676767, 0xB9459F};

struct ButtonArt {
    NetworkResolution::Tag tag;
    const char* label;
    const char* art;
    const char* name;
};
// The order is part of the layout in buildButtons: Exit comes first because the others are placed
// from its bounds, and Leaderboard follows Submit because it stacks on top of it.
constexpr ButtonArt BUTTONS[] = {
    {NetworkResolution::EXIT, ResolutionDisplay::EXIT_BUTTON.text, NetworkResolution::ART.button, "networkExit"},
    {NetworkResolution::RETRY, ResolutionDisplay::RETRY_BUTTON.text, NetworkResolution::ART.button, "networkRetry"},
    {NetworkResolution::SUBMIT, NetworkResolution::TEXT.submit, NetworkResolution::ART.submit, "networkSubmit"},
    {NetworkResolution::LEADERBOARD, NetworkResolution::TEXT.leaderboard, NetworkResolution::ART.submit,
     "networkLeaderboard"},
};

}  // namespace

// Both ratings start equal, so leaving without touching the stars sends nothing. build creates
// _stars and so has to run before setValue.
NetworkResolution::NetworkResolution(std::function<void()> restart, std::function<void()> exit, int songId, int rating)
    : _restart(std::move(restart)),
      _exit(std::move(exit)),
      _songId(songId),
      _currentRating(rating),
      _targetRating(rating) {
    build();
    _stars->setValue(rating);
}

// Inside a destructor the call resolves to this class's remove, which returns at once when _main
// is already gone.
NetworkResolution::~NetworkResolution() { remove(); }

void NetworkResolution::build() {
    const double sf = GlobalUtil::instance().scaleFactor;
    const CentredPanel panel = ScreenLayout::centredPanel(NAME_PANEL, ART.back);
    _main = panel.main;

    for (size_t i = 0; i < std::size(ROW_COLOURS); ++i) {
        const double y = (AT.rows.y + AT.rowStep * static_cast<double>(i)) * sf;
        auto label = std::make_shared<TextDisplay>(ResolutionDisplay::rowLabel(static_cast<int>(i)), SIZE.label, ROW_COLOURS[i], sf, 0.7, false,
                                                   SIZE.labelMaxWidth);
        label->x = AT.rows.x * sf;
        label->y = y;
        _main->addChild(label);
        auto field = TextDisplay::getTLFTextField(SIZE.label * sf, ROW_COLOURS[i], rt::AutoSize::Left);
        field->setText(ResolutionDisplay::zeroPad(0, 4));
        field->x = AT.countX * sf;
        field->y = y - field->height() / 2;
        _countFields[i] = field;
        _main->addChild(field);
    }
    auto total = std::make_shared<TextDisplay>(ResolutionDisplay::TEXT.totalscore, SIZE.score, 0x000000, sf, 0.7, true,
                                               SIZE.labelMaxWidth + 100);
    total->x = AT.total.x * sf;
    total->y = AT.total.y * sf;
    _main->addChild(total);
    _scoreField = TextDisplay::getTLFTextField(SIZE.score * sf, 0x000000, rt::AutoSize::Center);
    _main->addChild(_scoreField);

    rt::Container& badge = addBadge(ART.ranking, AT.badgeScale * sf);
    badge.x = AT.badge.x * sf;
    badge.y = AT.badge.y * sf;
    const double remarkWidth = AT.remarkWidth * sf;
    _remark = TextDisplay::getTLFTextField(SIZE.remark * sf, 0x000000, rt::AutoSize::Center, true, remarkWidth);
    _remark->x = AT.remark.x * sf - remarkWidth / 2;
    _main->addChild(_remark);

    _stars = std::make_shared<RatingDisplay>([this](int value) { _targetRating = value; });
    _stars->name = "rating";
    _stars->x = AT.stars.x * sf;
    _stars->y = AT.stars.y * sf;
    _main->addChild(_stars);

    buildButtons(panel.width, panel.height);
    TextDisplay& rate = addLabelBetween(TEXT.rate, SIZE.label, 0x000000, true, AT.plateLeft, AT.plateRight, AT.rateY);
    rate.name = "rateLabel";
    // Beside the badge, from the panel's top edge to the rating's label.
    const double panelTop = -panel.height / sf / 2 + SIZE.buttonGap;
    _remarkFit = {.size = SIZE.remark, .minSize = SIZE.remarkMin, .lines = SIZE.remarkLines, .x = AT.remark.x,
                  .y = AT.remark.y, .top = panelTop, .bottom = rate.getBounds(_main.get()).y / sf - GAP};
    _leaderboards = std::make_unique<Leaderboards>();
}

// Each button is added to the panel first and then measured there, because its place follows from
// its drawn edges and not from its origin.
void NetworkResolution::buildButtons(double panelWidth, double panelHeight) {
    const double sf = GlobalUtil::instance().scaleFactor;
    const double gap = SIZE.buttonGap * sf;
    // Exit in the bottom-right corner, Retry to its left, Submit above Exit and Leaderboard above Submit.
    rt::Rect exit{}, column{};  // Exit, and the button of the right-hand column placed last
    for (const ButtonArt& a : BUTTONS) {
        const auto [up, down] = BitmapSequenceConverter::twoStates(a.art, sf);
        auto button = std::make_shared<TextButton>(up, down, a.label, [this](Button& b) { onButton(b.tag); }, a.tag);
        button->name = a.name;
        _main->addChild(button);
        const rt::Rect b = button->getBounds(_main.get());
        // With a half width of 400 and a gap of 20, Exit's right edge lands at 380; if Exit is 100
        // wide its left edge is 280, so Retry ends at 260.
        const double right = a.tag == RETRY ? exit.x - gap : panelWidth / 2 - gap;
        const double bottom = a.tag == EXIT || a.tag == RETRY ? panelHeight / 2 - gap : column.y - gap;
        // Moves the button by the distance between the edge it has and the edge it should have,
        // which works wherever the art's origin lies.
        button->x += right - (b.x + b.width);
        button->y += bottom - (b.y + b.height);
        // Retry stands outside the right-hand column, so it must not become the button that Submit
        // is stacked on.
        if (a.tag != RETRY) column = button->getBounds(_main.get());
        if (a.tag == EXIT) exit = column;
        button->activate();
        _buttons.emplace_back(a.tag, button);
    }
}

// Returns null once remove has emptied the list. fitRemark uses the result without a check, so it
// needs the buttons in place.
std::shared_ptr<TextButton> NetworkResolution::button(Tag tag) const {
    for (const auto& [t, b] : _buttons)
        if (t == tag) return b;
    return nullptr;
}

void NetworkResolution::show(rt::Container& parent, const ScoreTracker& tracker) {
    if (!_main) return;
    _parent = &parent;
    growOver(parent, _main);
    _open = true;
    setInput(true);

    _finalScore = tracker.getFinalScore();
    _targets = {tracker.getScoreCount(ScoreReference::PERFECT), tracker.getScoreCount(ScoreReference::GREAT),
                tracker.getScoreCount(ScoreReference::GOOD),    tracker.getScoreCount(ScoreReference::BAD),
                tracker.getScoreCount(ScoreReference::MISS),    tracker.getHighestComboCount(),
                _finalScore};
    auto progress = std::make_shared<double>(0);
    showValues(0);
    rt::Tween::value(
        _main.get(), "countUp", [progress] { return *progress; },
        [this, progress](double v) {
            *progress = v;
            showValues(v);
        },
        1, COUNT_SECONDS, {.ease = rt::Ease::QuadOut});

    _rank = rankOf(tracker.getFinalPercentage());
    setRank(_rank);
    revealRank(_badgeHolder, _remark);
}

// progress runs from 0 to 1 and fractions are cut off: a target of 250 shows 125 at 0.5 and
// reaches 250 only at 1. _targets[6] is the score, after the six counts.
void NetworkResolution::showValues(double progress) {
    for (size_t i = 0; i < _countFields.size(); ++i)
        _countFields[i]->setText(
            ResolutionDisplay::zeroPad(static_cast<int64_t>(static_cast<double>(_targets[i]) * progress), 4));
    _scoreField->setText(ResolutionDisplay::zeroPad(static_cast<int64_t>(static_cast<double>(_targets[6]) * progress), 9));
    const double sf = GlobalUtil::instance().scaleFactor;
    _scoreField->x = AT.score.x * sf - _scoreField->width() / 2;
    _scoreField->y = AT.score.y * sf - _scoreField->height() / 2;
}

void NetworkResolution::onButton(int tag) {
    if (!_open || !_parent) return;
    switch (tag) {
        case SUBMIT: submit(); break;
        case LEADERBOARD:
            rt::Analytics::event(USAGE, ACTION, "viewLeaderboard");
            // The panel stays deaf under the leaderboard until its close callback turns input on
            // again.
            setInput(false);
            _leaderboards->show(*_parent, [this] { setInput(true); }, _songId);
            break;
        case RETRY:
            rt::Analytics::event(USAGE, ACTION, "restart");
            // The rating goes out before the restart callback takes over, as Exit does before its
            // own callback.
            applyRating();
            if (_restart) _restart();
            hide();
            break;
        case EXIT:
            applyRating();
            if (_exit) _exit();
            break;
        default: break;
    }
}

// Sends the rating only if it changed and is above zero, so an unrated song stays unrated.
void NetworkResolution::applyRating() {
    if (_targetRating == _currentRating || _targetRating <= 0) return;
    rt::Analytics::event(USAGE, ACTION, "rateSong");
    ServerInterface::instance().rateSong(_songId, _targetRating, [](unsigned, const std::optional<std::string>&) {});
    // Set without waiting for the reply, so a second Retry or Exit with the same stars sends
    // nothing more.
    _currentRating = _targetRating;
}

// Input goes off before the request, so a second press cannot submit the score twice; it returns
// when the player closes the notification.
void NetworkResolution::submit() {
    rt::Analytics::event(USAGE, ACTION, "submitScore");
    setInput(false);
    PopUpHandler::instance().showMessageDisplay(*_parent, TEXT.submitting);
    std::weak_ptr<bool> alive = _alive;
    // The request takes an int while the score has 64 bits, so a larger score is sent as INT_MAX.
    const int score = static_cast<int>(std::min<int64_t>(_finalScore, INT_MAX));
    ServerInterface::instance().sendSongScore(_songId, score, [this, alive](unsigned status, const std::optional<std::string>& text) {
        auto a = alive.lock();
        // The flag is gone if the panel was destroyed and false if it was removed; both cases must
        // return before a member is touched through this.
        if (!a || !*a || !_parent) return;
        PopUpHandler::instance().showNotification(*_parent,
                                                  ServerReply::accepted(status, text) ? TEXT.subsuccess : TEXT.subfailure,
                                                  [this] { setInput(true); });
    });
}

// Switches the buttons and the stars together, as all are children of _main. The pop-ups are given
// the parent instead.
void NetworkResolution::setInput(bool on) {
    if (!_main) return;
    _main->pointerChildren = on;
}

void NetworkResolution::remove() {
    if (!_main) return;
    *_alive = false;
    for (const auto& [tag, b] : _buttons) b->remove();
    _buttons.clear();
    ScreenLayout::release(_stars, _leaderboards);
    // Dropping the callbacks also frees whatever they captured.
    _restart = nullptr;
    _exit = nullptr;
    _parent = nullptr;
    releasePanel();
}

}  // namespace zandrel
