/*
 * Builds the status board as one panel of texts, live figures and stars, and slides it in and out
 * from below the screen. The constructor takes the texts from rows() once and then places the cash
 * figure and the stars against two of those rows, so a later change in the profile does not reach
 * the row texts. show() reads cash and fame afresh each time and starts the upward slide. The
 * close button slides the panel down again, and only when that has ended does the owner's callback
 * run and the panel leave its parent.
 */
#include "screens/hq/HQStatus.hpp"

#include <charconv>
#include <cmath>

#include "lprintf.hpp"
#include "player/PlayerData.hpp"
#include "player/UserRecords.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/display/BitmapData.hpp"
#include "runtime/text/TextField.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/misc/ClickableObject.hpp"
#include "screens/misc/Overlay.hpp"
#include "screens/misc/PictureBitmap.hpp"
#include "screens/misc/RankingDisplay.hpp"
#include "screens/misc/TextDisplay.hpp"
#include "screens/stores/StorePictures.hpp"

namespace zandrel {

namespace {

// Places and sizes on the board, design units from its bottom centre.
struct Board {
    double closeX = 345.15;
    double closeY = -125.65;
    double cashGap = 5;  // from the cash label to the live figure
    double starGap = 20;  // from the fame text to the stars
    double starScale = 0.6;
    double starSpacing = 5;  // pixels
    double memberNameX = 50;  // right of the left edge
    double memberLevelX = 300;
    // Member n stands at -290 + 30n, so the sixth is at -140. The constructor also uses this value
    // to tell the member rows from those above, which are not shrunk.
    double memberTop = -290;
    double memberPitch = 30;
};
constexpr Board BOARD;
// These two names tie rows() to the constructor, which finds the finished texts by them to place
// the cash figure and the stars.
constexpr const char* NAME_CASH_LABEL = "cashLabel";
constexpr const char* NAME_FAME = "fame";

// The right end of a placed text, for what stands after it on its line.
// The drawn text's right end, in the board's coordinates.
double rightOf(const rt::DisplayObject& text) {
    // The bounds are in the text's own coordinates, so its scale and position are applied by hand:
    // x -290, scale 1 and ink from -50 to 50 give -240.
    const rt::Rect ink = text.getBounds(&text);
    return text.x + text.scaleX * (ink.x + ink.width);
}

}  // namespace

std::string HQStatus::fameFigure(double fame) {
    // The cast drops the fraction rather than rounding: 3.456 becomes 345, then 3.45. to_chars
    // then writes the shortest form, so 3.5 stays "3.5" and 2.0 becomes "2".
    const double cut = static_cast<int>(fame * 100) / 100.0;
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, cut);
    return error == std::errc() ? std::string(buffer, end) : "0";
}

std::vector<HQStatus::Row> HQStatus::rows() {
    const PlayerData& profile = PlayerData::instance();
    const std::string user = profile.name().value_or("");
    const bool guest = profile.isGuest() || user == PlayerData::GUEST;
    // A guest is never looked up. A named player without a record also leaves info empty, and then
    // the full name reads as the guest text while the band row still shows the player's name.
    const auto info = guest ? std::nullopt : UserRecords::getUserInfo(user);
    std::vector<Row> rows = {
        {"fullName", info ? DisplayableText{TEXT.full, " ", info->firstname, " ", info->lastname}
                          : DisplayableText{TEXT.full, " ", TEXT.playguest},
         32, X0, -560},
        {"band", DisplayableText{TEXT.band, " ", guest ? std::string(TEXT.playguest) : user}, 30, X0, -520},
        {"day", lprintf(TEXT.day, {{"day", profile.currentDay()}}), 25, -X0, -560, true},
        {NAME_CASH_LABEL, DisplayableText{TEXT.money, " $ "}, 30, X0, -460},
        {"savings",
         DisplayableText{TEXT.bankmoney, " $", Localization::numberFormat(static_cast<double>(profile.deposit()))}, 30,
         X0, -420},
        {NAME_FAME, DisplayableText{TEXT.fame, " ", fameFigure(profile.fame())}, 30, X0, -380},
        {"levels", DisplayableText{TEXT.instlvl, " "}, 30, X0, -330},
    };
    // The index serves both as the place in MEMBERS and as the instrument type asked of the
    // profile, so the order of MEMBERS must follow the types.
    for (size_t type = 0; type < MEMBERS.size(); ++type) {
        const double y = BOARD.memberTop + BOARD.memberPitch * static_cast<double>(type);
        const std::string level = PlayerData::getLevelName(profile.getInstrumentLevel(static_cast<int>(type)));
        rows.push_back({std::string("member") + std::to_string(type), MEMBERS[type], 25, X0 + BOARD.memberNameX, y});
        rows.push_back({std::string("level") + std::to_string(type), DisplayableText{" - ", level}, 25,
                        X0 + BOARD.memberLevelX, y});
    }
    return rows;
}

HQStatus::HQStatus(CloseCallback closeCallback) : _onClose(std::move(closeCallback)) {
    const GlobalUtil& g = GlobalUtil::instance();
    const double sf = g.scaleFactor;
    _panel = std::make_shared<rt::Container>();
    _panel->name = NAME.panel;
    _panel->x = g.fullScreenWidth / 2.0;
    _panel->y = g.fullScreenHeight;
    auto monitor = StorePictures::drawing(ART.monitor, sf);
    // Kept as the distance of the slide, which puts the panel's origin one monitor height below
    // the screen's bottom edge.
    _height = monitor->bitmapData->height();
    _panel->addChild(std::make_shared<PictureBitmap>(monitor));
    _close = std::make_shared<ClickableObject>(StorePictures::drawing(ART.close, sf), [this](ClickableObject&) { onClose(); });
    _close->name = NAME.close;
    _close->x = BOARD.closeX * sf;
    _close->y = BOARD.closeY * sf;
    _close->activate();
    _panel->addChild(_close);

    for (const Row& row : rows()) {
        auto text = std::make_shared<TextDisplay>(row.text, row.size, 0x000000, sf);
        text->name = row.name;
        text->pointerEnabled = false;
        // A member row taller than the rows' pitch (Khmer's stacked
        // consonants) is made smaller so that it does not reach its neighbours.
        const double ink = text->item()->bitmapData->opaqueBounds().height;
        // This has to come before the placing below, which uses the resulting scale. With a pitch
        // of 30 and ink 40 high, the text is scaled to 0.75.
        if (row.y >= BOARD.memberTop && ink > BOARD.memberPitch * sf)
            text->scaleX = text->scaleY = BOARD.memberPitch * sf / ink;
        // By the drawn text: a row's own spaces at its ends (the cash label's
        // " $ ") take no room there, so the rows' left ends line up.
        const rt::Rect drawn = text->getBounds(text.get());
        // Subtracting the ink's offset puts the ink itself, not the text's origin, on row.x: with
        // row.x -340, scale 1 and ink starting at -50, x becomes -290. A rightEnd row lines up its
        // ink's right end instead.
        text->x = row.x * sf - text->scaleX * (row.rightEnd ? drawn.x + drawn.width : drawn.x);
        text->y = row.y * sf;
        _panel->addChild(text);
    }
    // rows() must keep a row under this name, as the cash figure takes its place from it.
    const auto cashLabel = std::dynamic_pointer_cast<TextDisplay>(_panel->childByName(NAME_CASH_LABEL));
    _moneyDisplay = TextDisplay::getTLFTextField(30 * sf, 0x000000, rt::AutoSize::Left, false, 0, 0, rt::TextAlign::Left);
    _moneyDisplay->name = NAME.cash;
    _moneyDisplay->pointerEnabled = false;
    _moneyDisplay->setText("0");
    _moneyDisplay->x = rightOf(*cashLabel) + BOARD.cashGap * sf;
    // On the label's line: the figure stands on the label's baseline. Centring the two
    // boxes set the digits 3 to 4 px low beside a script with a taller line (Thai, Khmer).
    auto labelLine = TextDisplay::getTLFTextField(30 * sf, 0x000000, rt::AutoSize::Left, false, 0, 0);
    // This field is only measured and never joins the panel; it supplies the label's height and
    // baseline.
    labelLine->setText(cashLabel->text());
    // The label is centred on its y, so half the height leads to its top and the baseline down
    // from there. With y -460, height 40 and baselines 30 and 28, the figure goes to -478 and both
    // baselines lie at -450.
    _moneyDisplay->y = cashLabel->y - labelLine->height() / 2 + labelLine->baseline() - _moneyDisplay->baseline();
    _panel->addChild(_moneyDisplay);

    auto stars = BitmapSequenceConverter::artFrames(ART.star, BOARD.starScale * sf, BOARD.starScale * sf);
    // Art with a single frame serves for both star pictures.
    _rankingDisplay = std::make_shared<RankingDisplay>(stars.at(0), stars.size() > 1 ? stars[1] : stars[0],
                                                       BOARD.starSpacing, sf, 5, 0);
    _rankingDisplay->name = NAME.stars;
    const auto& fame = *_panel->childByName(NAME_FAME);
    // Half the width is added because the stars are placed by their middle.
    _rankingDisplay->x = rightOf(fame) + BOARD.starGap * sf + _rankingDisplay->width() / 2;
    _rankingDisplay->y = fame.y;
    _panel->addChild(_rankingDisplay);
}

HQStatus::~HQStatus() = default;

void HQStatus::show(rt::Container& parent) {
    Overlay::show(parent, _panel);
    parent.addChild(_panel);
    const double bottom = GlobalUtil::instance().fullScreenHeight;
    // The start lies a full monitor height too low, so the tween has the whole board to bring up.
    _panel->y = bottom + _height;
    _moneyDisplay->setText(Localization::numberFormat(static_cast<double>(PlayerData::instance().cash())));
    rt::Tween::to(_panel, SLIDE_SECONDS, {{rt::Prop::Y, bottom}}, {.ease = rt::Ease::CubicOut});
    // Emptied first, so that a board shown again counts up from zero; a fame of zero or less stays
    // there.
    _rankingDisplay->setValue(0, true);
    const double fame = PlayerData::instance().fame();
    if (fame > 0) _rankingDisplay->setValueWithTween(fame, STAR_SECONDS);
}

void HQStatus::onClose() {
    Overlay::hide(_panel.get());
    rt::Tween::to(_panel, SLIDE_SECONDS, {{rt::Prop::Y, GlobalUtil::instance().fullScreenHeight + _height}},
                  {.ease = rt::Ease::CubicIn, .onComplete = [this] { onCloseComplete(); }});
}

void HQStatus::onCloseComplete() {
    // The callback runs while the panel is still in its parent, and it must leave this object
    // alive, since _panel is used afterwards.
    if (_onClose) _onClose();
    _panel->removeFromParent();
}

void HQStatus::remove() {
    if (_close) _close->remove();
    if (_rankingDisplay) _rankingDisplay->remove();
    if (_panel) rt::Tween::teardown(*_panel);
    // Drops whatever the callback captured; onCloseComplete checks for an empty one.
    _onClose = nullptr;
}

}  // namespace zandrel
