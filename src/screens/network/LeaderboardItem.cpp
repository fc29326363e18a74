/*
 * Lays out a leaderboard row from two text fields that are made once and refilled by setContent,
 * which shrinks a text too wide for its column, so one row can serve different entries in turn.
 */
#include "screens/network/LeaderboardItem.hpp"

#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/misc/PictureBitmap.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel {

namespace {
constexpr double TEXT_SIZE = 30;
constexpr double TEXT_MARGIN = 5;
constexpr double NAME_WIDTH = 480;  // the name ends before a nine-digit score
}

LeaderboardItem::LeaderboardItem(const BitmapSequenceItemPtr& back) {
    const double sf = GlobalUtil::instance().scaleFactor;
    pointerEnabled = false;
    pointerChildren = false;
    if (back) addChild(std::make_shared<PictureBitmap>(back));
    username = TextDisplay::getTLFTextField(TEXT_SIZE * sf, 0x000000, rt::AutoSize::Left);
    username->x = TEXT_MARGIN * sf;
    username->y = TEXT_MARGIN * sf;
    score = TextDisplay::getTLFTextField(TEXT_SIZE * sf, 0x000000, rt::AutoSize::Left);
    score->y = TEXT_MARGIN * sf;
    addChild(username);
    addChild(score);
}

LeaderboardItem::~LeaderboardItem() = default;

void LeaderboardItem::setContent(const std::string& place, const std::string& value) {
    const double sf = GlobalUtil::instance().scaleFactor;
    username->setText(place);
    // Back to full size before measuring: the width includes the scale, so a row refilled after a
    // long name would otherwise be judged by its shrunken size.
    username->scaleX = username->scaleY = 1;
    if (username->width() > NAME_WIDTH * sf) username->scaleX = username->scaleY = NAME_WIDTH * sf / username->width();
    // A score as long as the server may write it still ends where the name does.
    score->setText(value);
    score->scaleX = score->scaleY = 1;
    // 660 - 480 - 10 leaves 170 design units. At scale factor 1 a score 340 wide is halved and
    // starts at 490.
    const double room = (SCORE_RIGHT - NAME_WIDTH - 2 * TEXT_MARGIN) * sf;
    if (score->width() > room) score->scaleX = score->scaleY = room / score->width();
    score->x = SCORE_RIGHT * sf - score->width();
}

}  // namespace zandrel
