/*
 * Keeps the player's cover choices in plain public fields and mirrors each one in the preview. The
 * tabs report every choice through one callback, which checks it, stores it and updates just the
 * part of the preview it concerns. reset goes the other way, writing the defaults to the fields
 * and then pushing them all to the preview.
 */
#include "screens/production/layers/CoverLayer.hpp"

#include "quorvengine/utils/GlobalUtil.hpp"
#include "screens/misc/TabHandler.hpp"
#include "screens/production/tabs/AlbumCoverTab.hpp"
#include "screens/production/tabs/BorderColorTab.hpp"
#include "screens/production/tabs/TitleEntryTab.hpp"

namespace zandrel {

namespace {

// A picture of the set, or none for an index the set does not hold.
BitmapSequenceItemPtr pictureAt(const std::vector<BitmapSequenceItemPtr>& set, int index) {
    return index >= 0 && static_cast<size_t>(index) < set.size() ? set[static_cast<size_t>(index)] : nullptr;
}

}  // namespace

CoverLayer::CoverLayer(const std::vector<BitmapSequenceItemPtr>& coverBitSeq,
                       const std::vector<BitmapSequenceItemPtr>& borderBitSeq)
    : _coverBitSeq(coverBitSeq), _borderBitSeq(borderBitSeq) {
    // Design units from the wizard's middle: the preview, drawn smaller, at the left, the tabs at the right.
    const double sf = GlobalUtil::instance().scaleFactor;
    _preview = AlbumCover::addTo(*this, "coverPreview", -250, -30, 0.8);
    // The order of the pages is a contract: onTabCallback tells pictures, borders and title
    // entries apart by the tab's position here, 0, 1 and 2.
    _tabs = std::make_shared<TabHandler>(
        "AlbumCreateTabs",
        std::vector<TabHandler::PageClass>{TabHandler::pageClass<AlbumCoverTab>(), TabHandler::pageClass<BorderColorTab>(),
                                           TabHandler::pageClass<TitleEntryTab>()},
        [this](const std::any& value) { onTabCallback(value); });
    _tabs->name = "coverTabs";
    _tabs->x = 215 * sf;
    _tabs->y = -40 * sf;
    addChild(_tabs);
    // Must come last, since it uses both the preview and the tabs.
    reset();
}

CoverLayer::~CoverLayer() = default;

void CoverLayer::reset() {
    coverIndex = 0;
    borderIndex = 0;
    titleText.clear();
    textColor = BorderColorTab::COLOR_LIST[DEFAULT_TEXT_COLOR];
    shadowColor = BorderColorTab::COLOR_LIST[DEFAULT_SHADOW_COLOR];
    _tabs->reset();
    showChoices();
}

// Redraws the whole preview from the fields. An index with no picture in its set passes null on.
void CoverLayer::showChoices() {
    _preview->updateCover(pictureAt(_coverBitSeq, coverIndex));
    _preview->updateBorder(pictureAt(_borderBitSeq, borderIndex));
    _preview->updateTitleText(titleText);
    _preview->updateTitleColor(textColor);
    _preview->updateShadowColor(shadowColor);
}

// The value's type depends on the tab in front: an int index from the first two, a pointer to an
// Update record from the third. The pointer form of any_cast yields null for another type instead
// of throwing, so a mismatched value is ignored.
void CoverLayer::onTabCallback(const std::any& value) {
    const auto inPalette = [](int i) { return i >= 0 && static_cast<size_t>(i) < BorderColorTab::COLOR_LIST.size(); };
    switch (_tabs->currentTab()) {
        case 0:
            // The index is stored only when the set holds a picture for it, so with 12 pictures 0
            // to 11 are taken, and -1 or 12 leaves the earlier choice standing.
            if (const int* i = std::any_cast<int>(&value); i && pictureAt(_coverBitSeq, *i)) {
                coverIndex = *i;
                _preview->updateCover(_coverBitSeq[static_cast<size_t>(*i)]);
            }
            break;
        case 1:
            if (const int* i = std::any_cast<int>(&value); i && pictureAt(_borderBitSeq, *i)) {
                borderIndex = *i;
                _preview->updateBorder(_borderBitSeq[static_cast<size_t>(*i)]);
            }
            break;
        case 2: {
            const auto* const* record = std::any_cast<const TitleEntryTab::Update*>(&value);
            // Two checks: record is null when the value is of another type, *record when the
            // pointer inside it is null.
            if (!record || !*record) break;
            const TitleEntryTab::Update& u = **record;
            if (u.type == TitleEntryTab::Update::TEXT_UPDATE) {
                titleText = u.text;
                _preview->updateTitleText(titleText);
            } else if (u.type == TitleEntryTab::Update::COLOR_UPDATE && inPalette(u.index)) {
                textColor = BorderColorTab::COLOR_LIST[static_cast<size_t>(u.index)];
                _preview->updateTitleColor(textColor);
            } else if (u.type == TitleEntryTab::Update::SHADOW_UPDATE && inPalette(u.index)) {
                shadowColor = BorderColorTab::COLOR_LIST[static_cast<size_t>(u.index)];
                _preview->updateShadowColor(shadowColor);
            }
            break;
        }
        default: break;
    }
}

void CoverLayer::remove() {
    _tabs->remove();
    _preview->remove();
    removeFromParent();
}

}  // namespace zandrel
