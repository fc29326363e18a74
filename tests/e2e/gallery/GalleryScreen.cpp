/*
 * Works out where the design area lies on the current screen, paints a backdrop and builds the
 * page named by the screen data, all under one root container. init() must come before show(),
 * since it creates the root that show() attaches. remove() lets the page free its widgets before
 * the root is detached and dropped.
 */
#include "GalleryScreen.hpp"

#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/display/Shape.hpp"

namespace zandrel::e2e {

void GalleryScreen::init(std::function<void()> ready, const ScreenData& data) {
    const GlobalUtil& g = GlobalUtil::instance();
    _layout.scale = g.scaleFactor;
    _layout.width = g.fullScreenWidth;
    _layout.height = g.fullScreenHeight;
    // The spare space is split evenly: with a 960 x 640 design area at scale 1, a 1024 x 768
    // screen gives left = 32 and top = 64.
    _layout.left = (g.fullScreenWidth - GlobalUtil::STAGE_WIDTH * g.scaleFactor) / 2;
    _layout.top = (g.fullScreenHeight - GlobalUtil::STAGE_HEIGHT * g.scaleFactor) / 2;

    _root = std::make_shared<rt::Container>();
    // A quiet backdrop over the whole screen, the design area a shade lighter.
    auto backdrop = std::make_shared<rt::Shape>();
    backdrop->beginFill(0xBFD7FF);
    backdrop->drawRect(0, 0, _layout.width, _layout.height);
    backdrop->beginFill(0xDDEBFF);
    backdrop->drawRect(_layout.left, _layout.top, GlobalUtil::STAGE_WIDTH * _layout.scale,
                       GlobalUtil::STAGE_HEIGHT * _layout.scale);
    backdrop->endFill();
    _root->addChild(backdrop);

    // A name that is not registered gives a null page. The backdrop is still shown and ready()
    // still runs, so a caller has to check page().
    _page = GalleryPages::make(data.is_string() ? data.get<std::string>() : std::string());
    if (_page) _page->build(*_root, _layout);
    ready();
}

void GalleryScreen::show(rt::Container& parent) { parent.addChild(_root); }

void GalleryScreen::remove() {
    if (_page) _page->remove();
    _page.reset();
    if (_root) _root->removeFromParent();
    _root.reset();
}

}  // namespace zandrel::e2e
