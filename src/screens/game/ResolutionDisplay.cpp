/*
 * Runs the results panel at a song's end and holds the formulas for score bonus, pay and fame. The
 * constructor builds every piece once, and show fills them from the tracker. For a gig, show
 * settles the profile through GigEnd before the animations start, so these only present figures
 * already fixed; other modes use the score item but earn nothing. If the settlement could not be
 * stored, Exit tries it again and keeps the panel open until it succeeds.
 */
#include "screens/game/ResolutionDisplay.hpp"

#include <algorithm>
#include <cmath>

#include "lprintf.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/text/TextField.hpp"
#include "runtime/tween/Tween.hpp"
#include "score/ScoreReference.hpp"
#include "score/ScoreTracker.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel {

namespace {

// The entrance after the panel has grown: the counts run up, then the pay
// line and the fame stars, each after a delay.
struct Timing {
    // Seconds. The count starts at once, and the pay line starts a second later, so both end two
    // seconds after the panel is shown.
    double count, payDelay, pay, starDelay, star;
};
constexpr Timing TIMING{.count = 2, .payDelay = 1, .pay = 1, .starDelay = 1, .star = 1};

// Where the texts rest, design units from the panel's centre: the count
// rows, the total score, the pay and fame lines, and the remark. The fame
// label stands between the dot in the panel's corner and the star row, `gap`
// clear of the stars; the remark is centred under the badge, `gap` clear of
// it and of Exit.
// The pay line, centred at -150 on the lower well (-330 to 20), keeps a few
// units inside the well's nearer end.
struct TextPlaces {
    double rowTop, rowStep, labelX, countX, labelSize, labelMaxWidth;
    double totalLabelY, totalLabelMaxWidth, scoreY, payY, payMaxWidth;
    double wellLeft, fameY, gap;
    double remarkSize, remarkMinSize;
    int remarkLines;
    double remarkY, badgeBottom;
};
constexpr TextPlaces TEXTS{.rowTop = -178, .rowStep = 38, .labelX = -220, .countX = -62, .labelSize = 26,
                           .labelMaxWidth = 250, .totalLabelY = 60, .totalLabelMaxWidth = 350, .scoreY = 109,
                           .payY = 151, .payMaxWidth = 312, .wellLeft = -300, .fameY = 196, .gap = 14,
                           .remarkSize = 30, .remarkMinSize = 22, .remarkLines = 2, .remarkY = 112,
                           .badgeBottom = 42};

// Each count row in a colour of its own: the grades' colours, then the combo's.
constexpr uint32_t ROW_COLOURS[6] = {0xFFD93D, 0x6BCB77, 0x4D96FF, 0xFF9F5A, 0xFF6B6B, 0xC9A7FF};

}  // namespace

const char* ResolutionDisplay::rowLabel(int row) {
    return row < ScoreReference::GRADE_COUNT ? ScoreReference::getWord(row) : TEXT.maxcombo;
}

// The modifier is a percentage and the result is cut to a whole number: 1001 with a modifier of 25
// gives 1251.25, so 1251. A modifier of 0, for no item, leaves the score as it is.
int64_t ResolutionDisplay::bonusScore(int64_t finalScore, double scoreModifier) {
    return static_cast<int64_t>(static_cast<double>(finalScore) * (1 + scoreModifier * 0.01));
}

// The base rises from nothing at 0 percent through the venue's cost at 50 to twice the cost at
// 100, and the score adds a bonus that grows with the good notes. Cost 1000 at 75 percent gives
// 1500; a score of 80000 with 400 good notes adds 80000 / 1600 * 0.5 = 25, so the pay is 1525.
int64_t ResolutionDisplay::pay(int cost, int percentage, int goodNotes, int64_t finalScore) {
    // A venue without a cost would otherwise pay nothing at all, as both the base and the bonus
    // are scaled by it.
    const double c = cost == 0 ? FREE_VENUE_COST : cost;
    // The operations stay in this order: the results were always truncated
    // from exactly these roundings (cost 100 at 22 % gives 43, not 44).
    double base = (percentage - 50) / 100.0;
    base = base * c;
    base = base * 2;
    base = base + c;
    // Cut before the bonus is added, so a fraction of the base cannot combine with one of the
    // bonus to make another whole unit.
    const int64_t whole = static_cast<int64_t>(base);
    // 2000 - S reaches zero or below for very long runs; they are paid as at S = 1999.
    const int s = std::min(goodNotes, MAX_PAID_GOOD_NOTES);
    double bonus = static_cast<double>(finalScore) / (2000 - s);
    bonus = bonus * (c / 2000);
    return static_cast<int64_t>(static_cast<double>(whole) + bonus);
}

// The more fame the player has, the less a gig moves it: base 10 at fame 2 gives 10 / (1 + 1) = 5.
// From 50 percent up this is gained with up to half as much again, 6.25 at 75 percent; below 50
// the plain 5 is lost, however low the percentage.
double ResolutionDisplay::fameChange(double baseFame, double fame, int percentage) {
    double f = baseFame * (1 / (1 + fame * 0.5));
    const double m = (percentage - 50) / 100.0;
    if (m >= 0)
        f = f * (1 + m);
    else
        f = -f;
    return f;
}

// Pads on the left and never cuts: 42 at width 4 gives 0042, while 12345 stays whole.
std::string ResolutionDisplay::zeroPad(int64_t value, int width) {
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), '0');
    return text;
}

// The franchise flag matters only for a gig, where it decides whether the run counts for
// assignments.
ResolutionDisplay::ResolutionDisplay(RetryCallback retry, ExitCallback exit, bool gig, bool franchise)
    : _retryCallback(std::move(retry)), _exitCallback(std::move(exit)), _gig(gig), _franchise(franchise) {
    build();
}

ResolutionDisplay::~ResolutionDisplay() { remove(); }

void ResolutionDisplay::build() {
    const double sf = GlobalUtil::instance().scaleFactor;
    const CentredPanel panel = ScreenLayout::centredPanel(PANEL);
    _main = panel.main;
    _panelWidth = panel.width;
    _panelHeight = panel.height;

    for (int i = 0; i < 6; ++i) {
        const double y = (TEXTS.rowTop + TEXTS.rowStep * i) * sf;
        auto label = std::make_shared<TextDisplay>(rowLabel(i), TEXTS.labelSize, ROW_COLOURS[i], sf, 0.7, false,
                                                   TEXTS.labelMaxWidth);
        label->x = TEXTS.labelX * sf;
        label->y = y;
        _main->addChild(label);
        auto field = TextDisplay::getTLFTextField(TEXTS.labelSize * sf, ROW_COLOURS[i], rt::AutoSize::Left);
        field->x = TEXTS.countX * sf;
        // The field is raised by 0.7 of the text size, 18.2 design units, to bring its text level
        // with the label.
        field->y = y - TEXTS.labelSize * sf * 0.7;
        _countFields[static_cast<size_t>(i)] = field;
        _main->addChild(field);
    }
    auto total = std::make_shared<TextDisplay>(TEXT.totalscore, 30, 0xF7F3E9, sf, 0.7, false, TEXTS.totalLabelMaxWidth);
    _payCentreX = -150 * sf;
    total->x = _payCentreX;
    total->y = TEXTS.totalLabelY * sf;
    _main->addChild(total);
    _scoreField = TextDisplay::getTLFTextField(40 * sf, 0xFFD93D, rt::AutoSize::Center);
    _scoreField->x = _payCentreX;
    _scoreField->y = TEXTS.scoreY * sf - 26 * sf;
    _main->addChild(_scoreField);
    _payLine = TextDisplay::getTLFTextField(26 * sf, 0xF7F3E9, rt::AutoSize::Center);
    _payLine->name = NAME_PAY;
    _main->addChild(_payLine);

    auto starClip = rt::ArtLibrary::load(STARS.art);
    auto stars = BitmapSequenceConverter::convertMovieClipToBitmapSequence(*starClip, sf * 0.8, sf * 0.8);
    _stars = std::make_shared<RankingDisplay>(stars.at(0), stars.at(1), 4 * sf, sf, 5, 0);
    ScreenLayout::put(*_stars, STARS);
    _main->addChild(_stars);
    // Measured in the panel's space, so the stars have to be placed and added first; dividing by
    // the scale factor returns to the design units that the label's limits use.
    const double starsLeft = _stars->getBounds(_main.get()).x / sf;
    addLabelBetween(SharedText::FAME, TEXTS.labelSize, 0xF7F3E9, false, TEXTS.wellLeft, starsLeft - TEXTS.gap,
                    TEXTS.fameY)
        .name = NAME_FAME;

    ScreenLayout::put(addBadge(BADGE.art, sf), BADGE);
    _remark = TextDisplay::getTLFTextField(TEXTS.remarkSize * sf, 0xF7F3E9, rt::AutoSize::Center, true,
                                           0.4 * _panelWidth);
    _main->addChild(_remark);

    _exit = std::make_shared<PopUpButton>(EXIT_BUTTON.art, EXIT_BUTTON.text, sf, [this](Button& b) { onExit(b); });
    ScreenLayout::put(*_exit, EXIT_BUTTON);
    _exit->activate();
    _main->addChild(_exit);
    // The remark's room runs from 42 + 14 = 56 down to 14 above the Exit button, whose top is
    // measured and so must already be placed.
    _remarkFit = {.size = TEXTS.remarkSize, .minSize = TEXTS.remarkMinSize, .lines = TEXTS.remarkLines,
                  .x = BADGE.x, .y = TEXTS.remarkY, .top = TEXTS.badgeBottom + TEXTS.gap,
                  .bottom = _exit->getBounds(_main.get()).y / sf - TEXTS.gap};
    // A gig offers no retry: its pay, fame and day are settled as soon as the panel shows.
    if (!_gig) {
        _retry = std::make_shared<PopUpButton>(RETRY_BUTTON.art, RETRY_BUTTON.text, sf, [this](Button&) {
            // The screen starts its new run first; the panel then closes and serves the next song end.
            if (_retryCallback) _retryCallback();
            hide();
        });
        ScreenLayout::put(*_retry, RETRY_BUTTON);
        _retry->activate();
        _main->addChild(_retry);
    }
}

void ResolutionDisplay::show(rt::Container& parent, const ScoreTracker& tracker) {
    if (!_main) return;
    growOver(parent, _main);
    _open = true;

    // The panel can be shown again after a retry, so the figures of the last run are cleared.
    _perfect = _great = _good = _bad = _miss = _combo = 0;
    _score = 0;
    // In the order of the first five count rows, which the count-up below relies on by index.
    const int counts[5] = {tracker.getScoreCount(ScoreReference::PERFECT), tracker.getScoreCount(ScoreReference::GREAT),
                           tracker.getScoreCount(ScoreReference::GOOD), tracker.getScoreCount(ScoreReference::BAD),
                           tracker.getScoreCount(ScoreReference::MISS)};

    int64_t finalScore;
    if (_gig) {
        _run = GigEnd::runOf(tracker, _franchise);
        // Settled here and not on Exit, so the result does not depend on how long the panel stays
        // open.
        _outcome = GigEnd::settle(_run);
        finalScore = _outcome.finalScore;
    } else {
        // Practice uses up a score item as well, but on its own, without the gig's commit around
        // it.
        finalScore = GigEnd::useScoreItem(tracker.getFinalScore());
    }
    _lastScore = finalScore;

    // The count-up: one progress value drives the seven integers.
    const int combo = tracker.getHighestComboCount();
    // Shared by the tween's getter and setter, which outlive this call. The counts are captured as
    // copies for the same reason, so the tween never reads the tracker.
    auto progress = std::make_shared<double>(0);
    showCounts();
    rt::Tween::value(
        _main.get(), "countUp", [progress] { return *progress; },
        [this, progress, counts, combo, finalScore](double v) {
            *progress = v;
            // Cut to whole numbers on the way: 7 perfect notes show as 3 at half progress and
            // reach 7 only at 1.
            _perfect = static_cast<int>(counts[0] * v);
            _great = static_cast<int>(counts[1] * v);
            _good = static_cast<int>(counts[2] * v);
            _bad = static_cast<int>(counts[3] * v);
            _miss = static_cast<int>(counts[4] * v);
            _combo = static_cast<int>(combo * v);
            _score = static_cast<int64_t>(static_cast<double>(finalScore) * v);
            showCounts();
        },
        1, TIMING.count, {.ease = rt::Ease::QuadOut});

    const int percentage = tracker.getFinalPercentage();
    _lastRank = rankOf(percentage);
    setRank(_lastRank);
    revealRank(_badgeHolder, _remark);

    if (_gig) {
        payAndFame();
        // The figures are shown all the same; the notice tells the player that they are not yet in
        // the profile.
        if (!_outcome.stored) tellUnsaved();
    } else {
        _lastPay = 0;
        _payLine->setText(Localization::getTranslation(TEXT.prmode));
        placePayLine();
    }
    _payLine->alpha = 0;
    rt::Tween::to(_payLine, TIMING.pay, {{rt::Prop::Alpha, 1}}, {.delay = TIMING.payDelay});
}

void ResolutionDisplay::showCounts() {
    const int values[6] = {_perfect, _great, _good, _bad, _miss, _combo};
    for (size_t i = 0; i < _countFields.size(); ++i) _countFields[i]->setText(zeroPad(values[i], 4));
    _scoreField->setText(zeroPad(_score, 9));
}

void ResolutionDisplay::payAndFame() {
    _lastPay = _outcome.pay;
    _payLine->setText(lprintf(TEXT.youearned, {{"earning", _lastPay}}));
    placePayLine();

    const double before = _outcome.fameBefore;
    const double after = _outcome.fameAfter;
    // The stars start at the old fame and move to the new one after the delay; unchanged fame
    // needs no tween.
    _stars->setValue(before, true);
    if (after != before)
        rt::Tween::delayedCall(_main.get(), TIMING.starDelay, [this, after] { _stars->setValueWithTween(after, TIMING.star); });
}

void ResolutionDisplay::onExit(Button& button) {
    if (_gig && !_outcome.stored) {
        // Settles the same run again, which is sound because a failed commit left the profile as
        // it was. Once stored, the flag keeps further presses from paying or passing the day
        // twice.
        _outcome.stored = GigEnd::settle(_run).stored;
        if (!_outcome.stored) {
            tellUnsaved();
            // Exit is not reported, so the player can press it again for another try.
            return;
        }
    }
    if (_exitCallback) _exitCallback(button);
}

void ResolutionDisplay::tellUnsaved() {
    // The notice goes on the panel's parent, not the panel, and is skipped while the panel is not
    // on display.
    if (rt::Container* parent = _main ? _main->parent() : nullptr)
        PopUpHandler::instance().showNotification(*parent, SharedText::UNSAVED, [] {});
}

void ResolutionDisplay::placePayLine() {
    const double sf = GlobalUtil::instance().scaleFactor;
    // Back to full size before measuring, or a line shrunk by an earlier call would be measured at
    // its reduced width.
    _payLine->scaleX = _payLine->scaleY = 1;
    const double width = _payLine->width();
    if (width > TEXTS.payMaxWidth * sf) _payLine->scaleX = _payLine->scaleY = TEXTS.payMaxWidth * sf / width;
    // The width is read again after the scaling, so the line is centred by the size it is shown
    // at. Its text has to be set before this method is called.
    _payLine->x = _payCentreX - _payLine->width() / 2;
    _payLine->y = TEXTS.payY * sf - _payLine->height() / 2;
}

void ResolutionDisplay::remove() {
    if (!_main) return;
    ScreenLayout::release(_exit, _retry, _stars, _payLine);
    // Both callbacks are tested before use, so once cleared they can no longer reach the screen
    // that made the panel.
    _retryCallback = nullptr;
    _exitCallback = nullptr;
    releasePanel();
}

}  // namespace zandrel
