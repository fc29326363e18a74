/*
 * Keeps the player's choices of cover, border, title and title colours, and a preview in step with
 * them. The three tabs report through one callback, onTabCallback(), which tells by the open tab
 * what kind of value to expect, checks it, stores it and updates just the part of the preview it
 * concerns. reset() restores the defaults and redraws the whole preview through showChoices().
 */
#include "screens/production/layers/CoverLayer.hpp"

#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/display/Shape.hpp"
#include "screens/misc/TabHandler.hpp"
#include "screens/production/ProductionScreen.hpp"
#include "screens/production/tabs/AlbumCoverTab.hpp"
#include "screens/production/tabs/BorderColorTab.hpp"
#include "screens/production/tabs/TitleEntryTab.hpp"

namespace zandrel {

namespace {

// A picture of the set, or none for an index the set does not hold.
BitmapSequenceItemPtr pictureAt(const std::vector<BitmapSequenceItemPtr>& set, int index) {
    // The sign is tested before the cast, as -1 would turn into a huge size_t. Callers also use
    // the null result as their range check.
    return index >= 0 && static_cast<size_t>(index) < set.size() ? set[static_cast<size_t>(index)] : nullptr;
}

// The preview's mount, in design units of the border square: a paper rim in an
// ink outline with a soft shadow under it, so that any border colour (black
// by default) reads as the cover's frame and not as a hole in the page.
constexpr struct {
    double x = -250, y = -30;  // from the wizard's middle
    double preview = 0.8;      // of the album's size
    double paper = 12;
    double ink = 4;
    double shadowDrop = 6;
    double shadowAlpha = 0.3;
    uint32_t paperRgb = 0xF7F3E9;
    uint32_t inkRgb = 0x2B2140;
} MOUNT;

std::shared_ptr<rt::Shape> makeMount(double sf) {
    auto mount = std::make_shared<rt::Shape>();
    mount->name = "coverMount";
    mount->pointerEnabled = false;
    mount->x = MOUNT.x * sf;
    mount->y = MOUNT.y * sf;
    mount->scaleX = mount->scaleY = MOUNT.preview;
    // Half sides from the middle: the paper reaches 220 + 12 = 232 and the ink 236, before the
    // preview's scale of 0.8.
    const double inner = ProductionScreen::BORDER_SIDE / 2 + MOUNT.paper;
    const double outer = inner + MOUNT.ink;
    const double corner = ProductionScreen::BORDER_CORNER;
    // `half` is half the side and `dy` moves the square down. The shadow, with half = 236 and dy =
    // 6, starts at (-236, -230) and is 472 wide and high.
    auto square = [&](uint32_t rgb, double alpha, double half, double dy, double radius) {
        mount->beginFill(rgb, alpha);
        mount->drawRoundRect(-half * sf, (dy - half) * sf, 2 * half * sf, 2 * half * sf, radius * sf);
        mount->endFill();
    };
    // Later fills cover earlier ones, so the order counts: the shadow shows as a strip 6 high at
    // the bottom, the ink as a rim 4 wide. The radius grows with the distance from the border, 22
    // for the paper and 26 for the ink, which keeps the rims even round the corners.
    square(MOUNT.inkRgb, MOUNT.shadowAlpha, outer, MOUNT.shadowDrop, corner + MOUNT.paper + MOUNT.ink);
    square(MOUNT.inkRgb, 1, outer, 0, corner + MOUNT.paper + MOUNT.ink);
    square(MOUNT.paperRgb, 1, inner, 0, corner + MOUNT.paper);
    return mount;
}

}  // namespace

CoverLayer::CoverLayer(const std::vector<BitmapSequenceItemPtr>& coverBitSeq,
                       const std::vector<BitmapSequenceItemPtr>& borderBitSeq)
    : _coverBitSeq(coverBitSeq), _borderBitSeq(borderBitSeq) {
    // Design units from the wizard's middle: the preview, drawn smaller, at the left, the tabs at the right.
    const double sf = GlobalUtil::instance().scaleFactor;
    // Added before the preview in order to lie under it. Both take place and scale from MOUNT, so
    // the rim stays even on all sides.
    addChild(makeMount(sf));
    _preview = AlbumCover::addTo(*this, "coverPreview", MOUNT.x, MOUNT.y, MOUNT.preview);
    // The order of the pages is the order of the cases 0, 1 and 2 in onTabCallback().
    _tabs = std::make_shared<TabHandler>(
        "AlbumCreateTabs",
        std::vector<TabHandler::PageClass>{TabHandler::pageClass<AlbumCoverTab>(), TabHandler::pageClass<BorderColorTab>(),
                                           TabHandler::pageClass<TitleEntryTab>()},
        [this](const std::any& value) { onTabCallback(value); });
    _tabs->name = "coverTabs";
    _tabs->x = 215 * sf;
    _tabs->y = -40 * sf;
    addChild(_tabs);
    // Comes last because it works on both the preview and the tabs.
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

// An index outside its set passes a null picture on to the preview.
void CoverLayer::showChoices() {
    _preview->updateCover(pictureAt(_coverBitSeq, coverIndex));
    _preview->updateBorder(pictureAt(_borderBitSeq, borderIndex));
    _preview->updateTitleText(titleText);
    _preview->updateTitleColor(textColor);
    _preview->updateShadowColor(shadowColor);
}

void CoverLayer::onTabCallback(const std::any& value) {
    const auto inPalette = [](int i) { return i >= 0 && static_cast<size_t>(i) < BorderColorTab::COLOR_LIST.size(); };
    // The value does not say which tab sent it. The pointer form of any_cast gives null for
    // another type instead of throwing, so a value that does not fit the open tab is ignored.
    switch (_tabs->currentTab()) {
        case 0:
            // In a set of 12 covers, 11 is taken, while 12 or -1 leaves both the choice and the
            // preview as they were.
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
            // The any holds a pointer to a const record, and the cast matches that exact type
            // only. Hence two checks: one for the type, one for a null record. The text or the
            // index is read during the call and the pointer is not kept.
            const auto* const* record = std::any_cast<const TitleEntryTab::Update*>(&value);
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

// Takes down the tabs and the preview before the layer leaves its parent.
void CoverLayer::remove() {
    _tabs->remove();
    _preview->remove();
    removeFromParent();
}

}  // namespace zandrel
