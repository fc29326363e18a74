// The shared pop-up in its three kinds, a pressed answer, and a pop-up over a
// panel that keeps the panel dimmed-behind when it closes.
#include <memory>
#include <vector>

#include "GalleryKit.hpp"
#include "GalleryPages.hpp"
#include "Harness.hpp"
#include "runtime/display/Shape.hpp"
#include "screens/misc/Overlay.hpp"
#include "screens/misc/PopUpHandler.hpp"

namespace zandrel::e2e {

namespace {

class PopUpsPage : public GalleryPage {
public:
    void build(rt::Container& root, const GalleryLayout& layout) override {
        _root = std::static_pointer_cast<rt::Container>(root.shared_from_this());
        // Built anew for this run's screen size (an earlier run of this process may have made one).
        PopUpHandler::instance().remove();
        _layout = layout;
        GalleryKit::caption(root, layout, "PopUpHandler: OK, Yes/No, waiting; a pop-up over a panel", 480, 30);
        // Something of a screen beneath, to see the dimming over it.
        GalleryKit::label(root, layout, "vtStr024", 480, 110, 40);
        auto stripes = std::make_shared<rt::Shape>();
        const uint32_t colours[] = {0xFF6B6B, 0xFFD93D, 0x6BCB77, 0x4D96FF, 0x9B5DE5};
        for (int i = 0; i < 5; ++i) {
            stripes->beginFill(colours[i]);
            rt::Point p = layout.at(90 + 160.0 * i, 470);
            stripes->drawRoundRect(p.x, p.y, 140 * layout.scale, 120 * layout.scale, 20 * layout.scale);
        }
        root.addChild(stripes);
    }

    std::vector<GalleryShot> shots() override {
        auto settle = [](Harness& h) { h.frames(45); };
        return {
            {"ok", [this, settle](Harness& h) {
                 PopUpHandler::instance().showNotification(*_root, "vtStr570");
                 settle(h);
             }},
            {"yes-no", [this, settle](Harness& h) {
                 PopUpHandler::instance().showConfirmation(*_root, "vtStr530");
                 settle(h);
             }},
            {"yes-pressed", [this](Harness& h) {
                 rt::Point p = PopUpHandler::instance().yesButton()->localToGlobal({0, 0});
                 h.press(p);
                 h.frames(2);
             }},
            {"waiting", [this, settle](Harness& h) {
                 h.release(_layout.at(5, 5));  // the press above is let go away from the button
                 PopUpHandler::instance().showMessageDisplay(*_root, "vtStr532");
                 settle(h);
             }},
            {"over-panel", [this, settle](Harness& h) {
                 PopUpHandler::instance().hide();
                 h.frames(40);
                 openPanel();
                 h.frames(40);
                 PopUpHandler::instance().showNotification(*_root, "vtStr166");
                 settle(h);
             }},
            {"closed-over-panel", [this](Harness& h) {
                 h.tap(PopUpHandler::instance().okButton()->localToGlobal({0, 0}));
                 h.frames(45);
             }},
        };
    }

    void remove() override {
        PopUpHandler::instance().remove();
        if (_panel) {
            Overlay::hide(_panel.get());
            _panel->removeFromParent();
        }
    }

private:
    // A plain panel of a screen's own (a store window, say) over the dimmer.
    void openPanel() {
        double s = _layout.scale;
        _panel = std::make_shared<rt::Container>();
        auto back = std::make_shared<rt::Shape>();
        back->beginFill(0x2B2140);
        back->drawRoundRect(-253 * s, -173 * s, 506 * s, 346 * s, 34 * s);
        back->beginFill(0xFFF4C7);
        back->drawRoundRect(-250 * s, -170 * s, 500 * s, 340 * s, 30 * s);
        back->endFill();
        _panel->addChild(back);
        GalleryKit::place(*_panel, _layout, 480, 300);
        Overlay::show(*_root);
        _root->addChild(_panel);
    }

    std::shared_ptr<rt::Container> _root;
    std::shared_ptr<rt::Container> _panel;
    GalleryLayout _layout;
};

GalleryPages::Registrar registrar("popups", [] { return std::make_unique<PopUpsPage>(); });

}  // namespace

}  // namespace zandrel::e2e
