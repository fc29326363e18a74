/*
 * Couples two drag lists with a price line: both lists share one handler, and the album's list
 * reports to updateSelectList, which keeps the running price and redraws it. reset fills the right
 * list with the profile songs whose ids are not in use, by way of rowsOf. Prices come from the
 * profile's record for the reported row's id, not from the row itself. The row backgrounds are
 * held by reference and read again at each reset.
 */
#include "screens/production/layers/SongsLayer.hpp"
#include "screens/SharedText.hpp"

#include <algorithm>
#include <cmath>

#include "player/PlayerData.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel {

namespace {

// Design units from the wizard's middle: the album's list at the left, the
// songs to choose from at the right, the price line over them; the gap
// between rows; the price line's size and colour.
constexpr struct {
    double selectX = -185, sourceX = 185, listsY = -12, costY = -266, rowGap = 8, textSize = 30;
    uint32_t textRgb = 0x2B2140;
} PLACES;

BitmapSequenceItemPtr render(const char* art, double scale) {
    return BitmapSequenceConverter::artPicture(art, scale, scale);
}

}  // namespace

SongsLayer::SongsLayer(const std::vector<BitmapSequenceItemPtr>& rowBackgrounds) : _rowBackgrounds(rowBackgrounds) {
    const double sf = GlobalUtil::instance().scaleFactor;
    _handler = std::make_shared<SwapListHandler>();
    addChild(_handler);
    // A report ends in showCost, which writes to _costText, so none may arrive before that field
    // is made further down.
    _selectList = std::make_shared<SwapListMenu>(render("SelectListBack", sf), NAME.select, PLACES.rowGap * sf, ALBUM_SONGS,
                                                 [this](int reason, const SwapListItemPtr& row) {
                                                     updateSelectList(reason, row);
                                                 });
    _selectList->name = NAME.select;
    _selectList->x = PLACES.selectX * sf;
    _selectList->y = PLACES.listsY * sf;
    _sourceList = std::make_shared<SwapListMenu>(render("SourceListBack", sf), NAME.source, PLACES.rowGap * sf);
    _sourceList->name = NAME.source;
    _sourceList->x = PLACES.sourceX * sf;
    _sourceList->y = PLACES.listsY * sf;
    _handler->addListMenu(_selectList);
    _handler->addListMenu(_sourceList);

    const rt::Rect select = _selectList->getBounds(this);
    auto caption = std::make_shared<TextDisplay>(SharedText::COST, PLACES.textSize, PLACES.textRgb, sf);
    const rt::Rect c = caption->getBounds(caption.get());
    // c.x is where the text begins relative to the caption's own origin. With the list's edge at
    // -300 and c.x at -40, x becomes -260 and the text starts at -300.
    caption->x = select.x - c.x;
    caption->y = PLACES.costY * sf;
    addChild(caption);
    _costText = TextDisplay::getTLFTextField(PLACES.textSize * sf, PLACES.textRgb, rt::AutoSize::Left);
    _costText->name = NAME.cost;
    _costText->x = caption->getBounds(this).x + caption->getBounds(this).width + PLACES.textSize * sf / 3;
    addChild(_costText);
    showCost();
}

SongsLayer::~SongsLayer() = default;

// A missing or non-numeric length and a missing loop array each count as 0. 1500 ms and two loops
// give 22.5 + 42 = 64.5, truncated to 64.
int64_t SongsLayer::songPrice(const Json& song) {
    const auto length = song.find("length");
    const auto loops = song.find("array");
    const double ms = length != song.end() && length->is_number() ? length->get<double>() : 0;
    const double samples = loops != song.end() && loops->is_array() ? static_cast<double>(loops->size()) : 0;
    const double price = std::trunc(ms * 0.001 * 15 + samples * 21);
    // Negative and NaN results fail the test and become 0; the upper bound keeps the cast within
    // int64_t.
    return price > 0 ? static_cast<int64_t>(std::min(price, 9.0e15)) : 0;
}

std::vector<SwapListItemPtr> SongsLayer::rowsOf(const Json& songs, const std::vector<BitmapSequenceItemPtr>& backs) {
    std::vector<SwapListItemPtr> rows;
    if (!songs.is_array() || backs.empty()) return rows;
    for (const Json& song : songs) {
        const auto name = song.find("name");
        const auto id = song.find("id");
        // A record without a usable name still gets a row, with an empty name; one without a
        // numeric id gets -1.
        rows.push_back(std::make_shared<SwapListItem>(
            backs[rows.size() % backs.size()], name != song.end() && name->is_string() ? name->get<std::string>() : "",
            id != song.end() && id->is_number() ? static_cast<int>(id->get<double>()) : -1));
    }
    return rows;
}

void SongsLayer::reset() {
    const PlayerData& profile = PlayerData::instance();
    const std::vector<int>& used = profile.usedSongs();
    Json free = Json::array();
    for (const Json& song : profile.songList()) {
        const auto id = song.find("id");
        // Without a numeric id a song cannot be compared with the used ones, so it is left out.
        if (id == song.end() || !id->is_number()) continue;
        if (std::find(used.begin(), used.end(), static_cast<int>(id->get<double>())) == used.end()) free.push_back(song);
    }
    // _currentCost is not touched here; it goes back to 0 through the list's REPOPULATE report.
    _selectList->init();
    _sourceList->init(rowsOf(free, _rowBackgrounds));
}

// A null row, or an id the profile does not know, is priced 0. A removal stops at 0: taking 600
// from 500 leaves 0, not -100.
void SongsLayer::updateSelectList(int reason, const SwapListItemPtr& row) {
    const Json* song = row ? PlayerData::instance().getSongDataById(row->id) : nullptr;
    const int64_t price = song ? songPrice(*song) : 0;
    if (reason == SwapListMenu::ADD)
        _currentCost += price;
    else if (reason == SwapListMenu::REMOVE)
        _currentCost = std::max<int64_t>(0, _currentCost - price);
    else if (reason == SwapListMenu::REPOPULATE)
        _currentCost = 0;
    showCost();
}

const std::vector<SwapListItemPtr>& SongsLayer::getSelectList() const { return _selectList->getList(); }

void SongsLayer::showCost() {
    const double sf = GlobalUtil::instance().scaleFactor;
    _costText->setText("$" + std::to_string(_currentCost));
    _costText->y = PLACES.costY * sf - _costText->textHeight() / 2;
    // A price equal to the cash stays opaque; only a higher one is dimmed.
    _costText->alpha = _currentCost > PlayerData::instance().cash() ? OVER_CASH_ALPHA : 1;
}

void SongsLayer::remove() {
    _handler->remove();
    removeFromParent();
}

}  // namespace zandrel
