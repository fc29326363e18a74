// Buttons of every kind, inactive, active, pressed, and the clickable pulse.
#include <memory>
#include <vector>

#include "GalleryKit.hpp"
#include "GalleryPages.hpp"
#include "Harness.hpp"
#include "screens/misc/Button.hpp"
#include "screens/misc/ClickableObject.hpp"
#include "screens/misc/PopUpButton.hpp"
#include "screens/misc/TextButton.hpp"

namespace zandrel::e2e {

namespace {

// The widgets sit at fixed design points and shots() presses those same points, so moving a widget
// in build() means changing its coordinates in shots() as well. The third button of each of the
// first three rows looks active at first and is pressed only by its own shot.
class ButtonsPage : public GalleryPage {
public:
    void build(rt::Container& root, const GalleryLayout& layout) override {
        _layout = layout;
        double s = layout.scale;
        // The handlers do nothing because the page is there for its looks; no shot depends on what
        // a button triggers.
        auto nothing = [](Button&) {};

        // Row 1: the two-picture button (the map's menu button).
        auto menu = GalleryKit::frames("MapMenuButton", s);
        // Only index 0 stays inactive. The centres fall at x = 200, 340 and 480, matching the
        // captions below and the press at (480, 95).
        for (int i = 0; i < 3; ++i) {
            auto b = std::make_shared<Button>(menu[0], menu[1], nothing);
            addButton(root, b, 200 + 140 * i, 95, i > 0);
        }
        GalleryKit::caption(root, layout, "Button: inactive", 200, 150);
        GalleryKit::caption(root, layout, "active", 340, 150);
        GalleryKit::caption(root, layout, "pressed", 480, 150);

        // Row 2: pop-up buttons with their labels (the long one shrinks to fit).
        const char* labels[] = {"vtStr339", "vtStr554", "vtStr334", "vtStr409"};
        // The centres fall at x = 200, 360, 520 and 680; the third is the one pressed by
        // "pressed-popup", the fourth shows the long label.
        for (int i = 0; i < 4; ++i) {
            auto b = std::make_shared<PopUpButton>("MapPopUpButton", labels[i], s, nothing);
            addButton(root, b, 200 + 160 * i, 225, i > 0);
        }
        GalleryKit::caption(root, layout, "PopUpButton: inactive", 200, 272);
        GalleryKit::caption(root, layout, "active", 360, 272);
        GalleryKit::caption(root, layout, "pressed", 520, 272);
        GalleryKit::caption(root, layout, "long label", 680, 272);

        // Row 3: text buttons of the pause menu.
        auto back = GalleryKit::frames("GameMenuButtonBack", s);
        const char* menuLabels[] = {"vtStr413", "vtStr412", "vtStr180"};
        // The wider step of 310 puts the centres at x = 170, 480 and 790, and "pressed-text"
        // presses the last.
        for (int i = 0; i < 3; ++i) {
            auto b = std::make_shared<TextButton>(back[0], back[1], menuLabels[i], nothing);
            addButton(root, b, 170 + 310 * i, 365, i > 0);
        }
        GalleryKit::caption(root, layout, "TextButton: inactive", 170, 420);
        GalleryKit::caption(root, layout, "active", 480, 420);
        GalleryKit::caption(root, layout, "pressed", 790, 420);

        // Row 4: clickable objects (the tutorial button).
        auto help = GalleryKit::frames("TutorialButton", s);
        // The centres are x = 200 and 420. Only the second is activated, and the "pulse" shot taps
        // it at (420, 510).
        for (int i = 0; i < 2; ++i) {
            auto c = std::make_shared<ClickableObject>(help[0], [](ClickableObject&) {});
            GalleryKit::place(*c, layout, 200 + 220 * i, 510);
            if (i > 0) c->activate();
            root.addChild(c);
            _clickables.push_back(c);
        }
        GalleryKit::caption(root, layout, "ClickableObject: inactive", 200, 565);
        GalleryKit::caption(root, layout, "active, pulsing", 420, 565);
    }

    std::vector<GalleryShot> shots() override {
        // Builds the action for a pressed shot. The coordinates are captured by value because the
        // action runs after pressAt has returned, and the captured page must still exist then.
        auto pressAt = [this](double x, double y) {
            return [this, x, y](Harness& h) {
                h.release(_layout.at(5, 5));  // lets go of the last one away from it
                h.step();
                // The press is left held so that the picture shows the button down. The next
                // shot's action releases it, which is why the shots must run in the order listed.
                h.press(_layout.at(x, y));
                h.step();
            };
        };
        return {
            {"rest", [](Harness& h) { h.step(); }},
            {"pressed-button", pressAt(480, 95)},
            {"pressed-popup", pressAt(520, 225)},
            {"pressed-text", pressAt(790, 365)},
            {"pulse", [this](Harness& h) {
                 // The text button from the previous shot is still held here, so it is let go
                 // before the tap.
                 h.release(_layout.at(5, 5));
                 h.tap(_layout.at(420, 510));
                 h.frames(4);  // near the top of its pulse
             }},
        };
    }

    void remove() override {
        for (auto& b : _buttons) b->remove();
        for (auto& c : _clickables) c->remove();
        _buttons.clear();
        _clickables.clear();
    }

private:
    // Reads _layout, so build() has to store the layout before it adds the first button. Keeping
    // the button in _buttons is what lets remove() reach it later.
    void addButton(rt::Container& root, const std::shared_ptr<Button>& b, double x, double y, bool active) {
        GalleryKit::place(*b, _layout, x, y);
        if (active) b->activate();
        root.addChild(b);
        _buttons.push_back(b);
    }

    GalleryLayout _layout;
    std::vector<std::shared_ptr<Button>> _buttons;
    std::vector<std::shared_ptr<ClickableObject>> _clickables;
};

// Constructed during static initialisation, which files the page under "buttons". The registry
// assigns by name, so a second page with the same name would replace one of the two.
GalleryPages::Registrar registrar("buttons", [] { return std::make_unique<ButtonsPage>(); });

}  // namespace

}  // namespace zandrel::e2e
