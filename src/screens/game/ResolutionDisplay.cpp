#include "screens/game/ResolutionDisplay.hpp"

#include <algorithm>
#include <cmath>

#include "items/ItemHandler.hpp"
#include "items/ItemReference.hpp"
#include "lprintf.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/text/TextField.hpp"
#include "runtime/tween/Tween.hpp"
#include "score/ScoreReference.hpp"
#include "score/ScoreTracker.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/game/BackgroundReference.hpp"
#include "screens/misc/Overlay.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel {

namespace {

constexpr double COUNT_SECONDS = 2;
constexpr double PAY_DELAY = 1;
constexpr double PAY_SECONDS = 1;
constexpr double STAR_DELAY = 1;
constexpr double STAR_SECONDS = 1;

// Design units, from the panel's centre.
constexpr double ROW_TOP = -178;
constexpr double ROW_STEP = 38;
constexpr double LABEL_X = -220;
constexpr double COUNT_X = -62;
constexpr double LABEL_SIZE = 26;
constexpr double LABEL_MAX_WIDTH = 250;
constexpr double TOTAL_LABEL_Y = 62;
constexpr double TOTAL_LABEL_MAX_WIDTH = 350;
constexpr double SCORE_Y = 104;
constexpr double PAY_Y = 148;
constexpr double PAY_MAX_WIDTH = 350;
constexpr double FAME_Y = 196;
constexpr double FAME_LABEL_X = -250;
constexpr double STARS_X = -96;
constexpr double BADGE_X = 175;
constexpr double BADGE_Y = -70;
constexpr double REMARK_Y = 80;
constexpr double BUTTON_Y = 200;
constexpr double EXIT_X = 255;
constexpr double RETRY_X = 95;

// Each count row in a colour of its own: the grades' colours, then the combo's.
constexpr uint32_t ROW_COLOURS[6] = {0xFFD93D, 0x6BCB77, 0x4D96FF, 0xFF9F5A, 0xFF6B6B, 0xC9A7FF};
constexpr const char* ROW_LABELS[6] = {ResolutionDisplay::LOC_PERFECT, ResolutionDisplay::LOC_GREAT,
                                       ResolutionDisplay::LOC_GOOD,    ResolutionDisplay::LOC_BAD,
                                       ResolutionDisplay::LOC_MISS,    ResolutionDisplay::LOC_MAXCOMBO};

}  // namespace

int ResolutionDisplay::rankOf(int percentage) {
    if (percentage >= 92) return 0;
    if (percentage >= 83) return 1;
    if (percentage >= 70) return 2;
    if (percentage >= 50) return 3;
    return 4;
}

const char* ResolutionDisplay::remarkOf(int rank) {
    static constexpr const char* REMARKS[RANK_COUNT] = {LOC_NOWTHATWAS, LOC_EXCELLENT, LOC_NEAT, LOC_DOBETTER,
                                                        LOC_ALOTMORE};
    return REMARKS[std::clamp(rank, 0, RANK_COUNT - 1)];
}

int64_t ResolutionDisplay::bonusScore(int64_t finalScore, double scoreModifier) {
    return static_cast<int64_t>(static_cast<double>(finalScore) * (1 + scoreModifier * 0.01));
}

int64_t ResolutionDisplay::pay(int cost, int percentage, int goodNotes, int64_t finalScore) {
    const double c = cost == 0 ? FREE_VENUE_COST : cost;
    // The operations stay in this order: the results were always truncated
    // from exactly these roundings (cost 100 at 22 % gives 43, not 44).
    double base = (percentage - 50) / 100.0;
    base = base * c;
    base = base * 2;
    base = base + c;
    const int64_t whole = static_cast<int64_t>(base);
    // 2000 - S reaches zero or below for very long runs; they are paid as at S = 1999.
    const int s = std::min(goodNotes, MAX_PAID_GOOD_NOTES);
    double bonus = static_cast<double>(finalScore) / (2000 - s);
    bonus = bonus * (c / 2000);
    return static_cast<int64_t>(static_cast<double>(whole) + bonus);
}

double ResolutionDisplay::fameChange(double baseFame, double fame, int percentage) {
    double f = baseFame * (1 / (1 + fame * 0.5));
    const double m = (percentage - 50) / 100.0;
    if (m >= 0)
        f = f * (1 + m);
    else
        f = -f;
    return f;
}

std::string ResolutionDisplay::zeroPad(int64_t value, int width) {
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), '0');
    return text;
}

ResolutionDisplay::ResolutionDisplay(RetryCallback retry, ExitCallback exit, bool gig)
    : _retryCallback(std::move(retry)), _exitCallback(std::move(exit)), _gig(gig) {
    build();
}

ResolutionDisplay::~ResolutionDisplay() { remove(); }

void ResolutionDisplay::build() {
    const double sf = GlobalUtil::instance().scaleFactor;
    const CentredPanel panel = ScreenLayout::centredPanel(NAME_PANEL, ART_BACK);
    _main = panel.main;
    _panelWidth = panel.width;
    _panelHeight = panel.height;

    for (int i = 0; i < 6; ++i) {
        const double y = (ROW_TOP + ROW_STEP * i) * sf;
        auto label = std::make_shared<TextDisplay>(ROW_LABELS[i], LABEL_SIZE, ROW_COLOURS[i], sf, 0.7, false,
                                                   LABEL_MAX_WIDTH);
        label->x = LABEL_X * sf;
        label->y = y;
        _main->addChild(label);
        auto field = TextDisplay::getTLFTextField(LABEL_SIZE * sf, ROW_COLOURS[i], rt::AutoSize::Left);
        field->x = COUNT_X * sf;
        field->y = y - LABEL_SIZE * sf * 0.7;
        _countFields[static_cast<size_t>(i)] = field;
        _main->addChild(field);
    }
    auto total = std::make_shared<TextDisplay>(LOC_TOTALSCORE, 30, 0xF7F3E9, sf, 0.7, false, TOTAL_LABEL_MAX_WIDTH);
    _payCentreX = -150 * sf;
    total->x = _payCentreX;
    total->y = TOTAL_LABEL_Y * sf;
    _main->addChild(total);
    _scoreField = TextDisplay::getTLFTextField(40 * sf, 0xFFD93D, rt::AutoSize::Center);
    _scoreField->x = _payCentreX;
    _scoreField->y = SCORE_Y * sf - 26 * sf;
    _main->addChild(_scoreField);
    _payLine = TextDisplay::getTLFTextField(26 * sf, 0xF7F3E9, rt::AutoSize::Center);
    _payLine->name = NAME_PAY;
    _main->addChild(_payLine);

    auto fame = std::make_shared<TextDisplay>(LOC_FAME, LABEL_SIZE, 0xF7F3E9, sf, 0.7, false, 150);
    fame->x = FAME_LABEL_X * sf;
    fame->y = FAME_Y * sf;
    _main->addChild(fame);
    auto starClip = rt::ArtLibrary::load(ART_STAR);
    auto stars = BitmapSequenceConverter::convertMovieClipToBitmapSequence(*starClip, sf * 0.8, sf * 0.8);
    _stars = std::make_shared<RankingDisplay>(stars.at(0), stars.at(1), 4 * sf, sf, 5, 0);
    _stars->x = STARS_X * sf;
    _stars->y = FAME_Y * sf;
    _main->addChild(_stars);

    auto ranking = rt::ArtLibrary::load(ART_RANKING);
    auto badges = BitmapSequenceConverter::convertMovieClipToBitmapSequence(*ranking, sf, sf);
    for (size_t i = 0; i < _badges.size(); ++i) _badges[i] = badges.at(i);
    _badgeHolder = std::make_shared<rt::Container>();
    _badgeHolder->x = BADGE_X * sf;
    _badgeHolder->y = BADGE_Y * sf;
    _badge = std::make_shared<PictureBitmap>();
    _badgeHolder->addChild(_badge);
    _main->addChild(_badgeHolder);
    _remark = TextDisplay::getTLFTextField(30 * sf, 0xF7F3E9, rt::AutoSize::Center, true, 0.4 * _panelWidth);
    _remark->x = BADGE_X * sf - 0.2 * _panelWidth;
    _remark->y = REMARK_Y * sf;
    _main->addChild(_remark);

    _exit = std::make_shared<PopUpButton>(ART_BUTTON, LOC_EXIT, sf, [this](Button& b) {
        if (_exitCallback) _exitCallback(b);
    });
    _exit->name = NAME_EXIT;
    _exit->x = EXIT_X * sf;
    _exit->y = BUTTON_Y * sf;
    _exit->activate();
    _main->addChild(_exit);
    if (!_gig) {
        _retry = std::make_shared<PopUpButton>(ART_BUTTON, LOC_RETRY, sf, [this](Button&) {
            // The screen starts its new run first; the panel then closes and serves the next song end.
            if (_retryCallback) _retryCallback();
            hide();
        });
        _retry->name = NAME_RETRY;
        _retry->x = RETRY_X * sf;
        _retry->y = BUTTON_Y * sf;
        _retry->activate();
        _main->addChild(_retry);
    }
}

void ResolutionDisplay::show(rt::Container& parent, const ScoreTracker& tracker) {
    if (!_main) return;
    growOver(parent, _main);
    _open = true;

    _perfect = _great = _good = _bad = _miss = _combo = 0;
    _score = 0;
    const int counts[5] = {tracker.getScoreCount(ScoreReference::PERFECT), tracker.getScoreCount(ScoreReference::GREAT),
                           tracker.getScoreCount(ScoreReference::GOOD), tracker.getScoreCount(ScoreReference::BAD),
                           tracker.getScoreCount(ScoreReference::MISS)};

    double modifier = 0;
    PlayerData& profile = PlayerData::instance();
    const int item = profile.getEquippedItem(ItemReference::SCORE);
    if (item >= 0) {
        if (const ItemData* data = ItemReference::instance().getItemDataByID(item)) modifier = data->modifier;
        ItemHandler::instance().consumeItem(item);
    }
    const int64_t finalScore = bonusScore(tracker.getFinalScore(), modifier);
    _lastScore = finalScore;

    // The count-up: one progress value drives the seven integers.
    const int combo = tracker.getHighestComboCount();
    auto progress = std::make_shared<double>(0);
    showCounts();
    rt::Tween::value(
        _main.get(), "countUp", [progress] { return *progress; },
        [this, progress, counts, combo, finalScore](double v) {
            *progress = v;
            _perfect = static_cast<int>(counts[0] * v);
            _great = static_cast<int>(counts[1] * v);
            _good = static_cast<int>(counts[2] * v);
            _bad = static_cast<int>(counts[3] * v);
            _miss = static_cast<int>(counts[4] * v);
            _combo = static_cast<int>(combo * v);
            _score = static_cast<int64_t>(static_cast<double>(finalScore) * v);
            showCounts();
        },
        1, COUNT_SECONDS, {.ease = rt::Ease::QuadOut});

    const int percentage = tracker.getFinalPercentage();
    _lastRank = rankOf(percentage);
    _badge->show(_badges[static_cast<size_t>(_lastRank)]);
    _remark->setText(Localization::getTranslation(remarkOf(_lastRank)));
    revealRank(_badgeHolder, _remark);

    if (_gig) {
        payAndFame(tracker, finalScore);
    } else {
        _lastPay = 0;
        _payLine->setText(Localization::getTranslation(LOC_PRMODE));
        placePayLine();
    }
    _payLine->alpha = 0;
    rt::Tween::to(_payLine, PAY_SECONDS, {{rt::Prop::Alpha, 1}}, {.delay = PAY_DELAY});
}

void ResolutionDisplay::showCounts() {
    const int values[6] = {_perfect, _great, _good, _bad, _miss, _combo};
    for (size_t i = 0; i < _countFields.size(); ++i) _countFields[i]->setText(zeroPad(values[i], 4));
    _scoreField->setText(zeroPad(_score, 9));
}

void ResolutionDisplay::payAndFame(const ScoreTracker& tracker, int64_t finalScore) {
    PlayerData& profile = PlayerData::instance();
    const int percentage = tracker.getFinalPercentage();
    const int goodNotes = tracker.getScoreCount(ScoreReference::PERFECT) +
                          tracker.getScoreCount(ScoreReference::GREAT) + tracker.getScoreCount(ScoreReference::GOOD);
    _lastPay = pay(BackgroundReference::getCost(), percentage, goodNotes, finalScore);
    profile.setCash(profile.cash() + _lastPay);
    _payLine->setText(lprintf(LOC_YOUEARNED, {{"earning", _lastPay}}));
    placePayLine();

    const double before = profile.fame();
    _stars->setValue(before, true);
    profile.setFame(before + fameChange(BackgroundReference::getBaseFame(), before, percentage));
    const double after = profile.fame();
    if (after != before)
        rt::Tween::delayedCall(_main.get(), STAR_DELAY, [this, after] { _stars->setValueWithTween(after, STAR_SECONDS); });
}

void ResolutionDisplay::placePayLine() {
    const double sf = GlobalUtil::instance().scaleFactor;
    _payLine->scaleX = _payLine->scaleY = 1;
    const double width = _payLine->width();
    if (width > PAY_MAX_WIDTH * sf) _payLine->scaleX = _payLine->scaleY = PAY_MAX_WIDTH * sf / width;
    _payLine->x = _payCentreX - _payLine->width() / 2;
    _payLine->y = PAY_Y * sf - _payLine->height() / 2;
}

void ResolutionDisplay::hide() {
    if (!_main || !_open) return;
    _open = false;
    shrinkAway(_main);
}

void ResolutionDisplay::remove() {
    if (!_main) return;
    if (_open) Overlay::hide(_main.get());
    _open = false;
    _exit->remove();
    if (_retry) _retry->remove();
    _stars->remove();
    _exit.reset();
    _retry.reset();
    _stars.reset();
    _badge.reset();
    _badgeHolder.reset();
    _badges = {};
    _countFields = {};
    _scoreField.reset();
    _payLine.reset();
    _remark.reset();
    _retryCallback = nullptr;
    _exitCallback = nullptr;
    // The count-up, the fades and the delayed star move stop with the panel.
    rt::Tween::teardown(*_main);
    _main.reset();
}

}  // namespace zandrel
