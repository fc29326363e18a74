/*
 * Builds a tab set from two instances of one art: the first is converted into a picture per frame
 * for the pages, the second is stepped through the same frames to give up its header hit areas. A
 * header click goes through onHeaderClick to bringToFront, which disables the old page, then
 * enables the new one and raises it within _tabLayer. Pages and headers are matched by index
 * alone, so both lists grow by one entry per frame.
 */
#include "screens/misc/TabHandler.hpp"

#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/tween/Tween.hpp"

namespace zandrel {

TabHandler::TabHandler(const std::string& tabArt, std::vector<PageClass> pageClasses, TabItem::Callback callback)
    : TabHandler([tabArt] { return rt::ArtLibrary::load(tabArt); }, std::move(pageClasses), std::move(callback)) {}

TabHandler::TabHandler(const ClipClass& tabClip, std::vector<PageClass> pageClasses, TabItem::Callback callback) {
    const double sf = GlobalUtil::instance().scaleFactor;
    auto clip = tabClip();
    std::vector<BitmapSequenceItemPtr> pictures = BitmapSequenceConverter::convertMovieClipToBitmapSequence(*clip, sf, sf);
    // The hit areas come from an instance of their own: they move into the set.
    auto hitClip = tabClip();

    _tabLayer = std::make_shared<rt::Container>();
    addChild(_tabLayer);
    for (size_t i = 0; i < pictures.size(); ++i) {
        std::shared_ptr<TabItem> page =
            i < pageClasses.size() && pageClasses[i] ? pageClasses[i]() : std::make_shared<TabItem>();
        page->init(pictures[i], callback);
        _tabLayer->addChild(page);
        // Every page starts disabled, so the reset at the end of the constructor leaves page 0 as
        // the one enabled page.
        page->disableAll();
        _tabList.push_back(page);

        hitClip->gotoAndStop(static_cast<int>(i) + 1);
        rt::DisplayObjectPtr area = hitClip->namedChild("button" + std::to_string(i + 1));
        if (area) {
            addChild(area);  // above the pages
            // The pictures were rasterised at sf but the area still has the art's own size, so
            // scale and position both follow: with sf 2, an area at x 30 moves to x 60 and doubles
            // in width.
            area->scaleX *= sf;
            area->scaleY *= sf;
            area->x *= sf;
            area->y *= sf;
            int index = static_cast<int>(i);
            _headerListeners.push_back(
                area->addEventListener(rt::EventType::Click, [this, index](rt::Event&) { onHeaderClick(index); }));
        }
        // A missing area is stored as null too, which keeps _buttonList[i] in step with
        // _tabList[i].
        _buttonList.push_back(area);
    }
    reset();
}

TabHandler::~TabHandler() = default;

void TabHandler::bringToFront(int index) {
    if (index < 0 || index >= numTabs()) return;
    // Disabling comes before enabling, so bringing the current page forward again, as reset does
    // on page 0, still leaves it enabled.
    if (_currentTab >= 0 && _currentTab < numTabs()) _tabList[static_cast<size_t>(_currentTab)]->disableAll();
    _currentTab = index;
    const auto& page = _tabList[static_cast<size_t>(index)];
    page->enableAll();
    _tabLayer->moveToTop(page.get());
}

void TabHandler::onHeaderClick(int index) {
    if (index == _currentTab) return;
    bringToFront(index);
}

void TabHandler::reset() {
    bringToFront(0);
    for (const auto& page : _tabList) page->reset();
}

void TabHandler::remove() {
    _headerListeners.clear();
    rt::Tween::teardown(*this);
    rt::Tween::teardown(*_tabLayer);
    for (auto it = _tabList.rbegin(); it != _tabList.rend(); ++it) (*it)->remove();
}

}  // namespace zandrel
