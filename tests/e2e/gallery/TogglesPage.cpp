// Radio toggles, the on/off switch and star rows.
#include <memory>
#include <vector>

#include "GalleryKit.hpp"
#include "GalleryPages.hpp"
#include "Harness.hpp"
#include "screens/misc/RankingDisplay.hpp"
#include "screens/misc/ToggleObject.hpp"
#include "screens/misc/ToggleSwitchObject.hpp"

namespace zandrel::e2e {

namespace {

// Builds every widget once in `build`, then drives those same widgets through `shots`, whose
// actions tap the design points where `build` placed them. Each shot starts from the state the
// previous one left, so their order matters, and moving a widget means moving its tap point too.
// `remove` ends the widgets through the lists that `build` filled.
class TogglesPage : public GalleryPage {
public:
    void build(rt::Container& root, const GalleryLayout& layout) override {
        _layout = layout;
        double s = layout.scale;

        // Row 1: three filters that behave as radio buttons, the first chosen; a fourth inactive.
        auto filter = GalleryKit::frames("NetworkFilterButton", s);
        const char* labels[] = {"vtStr453", "vtStr078", "vtStr114", "vtStr327"};
        // Looks at `_radio` when it is called, not when it is captured, so one callback serves
        // toggles created before the group is complete. The chosen toggle is skipped, or it would
        // be released along with the others.
        auto pick = [this](ToggleObject& chosen) {
            for (auto& t : _radio)
                if (t.get() != &chosen) t->untoggle();
        };
        for (int i = 0; i < 4; ++i) {
            // Both frames are indexed directly, so the art must have at least two.
            auto t = std::make_shared<ToggleObject>(filter[0], filter[1], pick, labels[i], i);
            GalleryKit::place(*t, layout, 150 + 200 * i, 90);
            root.addChild(t);
            // The fourth toggle is neither activated nor put in the group, so `pick` never touches
            // it; it joins only `_all`, for removal.
            if (i < 3) {
                t->activate();
                _radio.push_back(t);
            }
            _all.push_back(t);
        }
        _radio[0]->toggle();
        GalleryKit::caption(root, layout, "ToggleObject: chosen", 150, 140);
        GalleryKit::caption(root, layout, "up", 350, 140);
        GalleryKit::caption(root, layout, "up", 550, 140);
        GalleryKit::caption(root, layout, "inactive", 750, 140);

        // Row 2: the agreement switch, off and on, and an inactive one, at
        // three quarters of the screen scale so that two stand side by side.
        auto agree = GalleryKit::frames("AgreeToTermsButton", 0.75 * s);
        // Read in pairs: the third switch, at (260, 310), sits below the first, at (260, 215).
        const double switchX[] = {260, 710, 260}, switchY[] = {215, 215, 310};
        for (int i = 0; i < 3; ++i) {
            auto t = std::make_shared<ToggleSwitchObject>(agree[0], agree[1], nullptr, "vtStr250");
            GalleryKit::place(*t, layout, switchX[i], switchY[i]);
            root.addChild(t);
            if (i < 2) t->activate();
            // The second switch starts toggled, so the later taps flip the pair in opposite
            // directions.
            if (i == 1) t->toggle();
            _all.push_back(t);
        }
        GalleryKit::caption(root, layout, "ToggleSwitchObject: off", 260, 262);
        GalleryKit::caption(root, layout, "on", 710, 262);
        GalleryKit::caption(root, layout, "inactive", 260, 357);

        // Row 3 and 4: star rows as the HUD draws them (0.6 of the screen scale).
        auto star = GalleryKit::frames("NetworkStar", 0.6 * s);
        // An empty row, a fractional one and a full one out of 5, at x = 170, 480 and 790.
        const double values[] = {0, 2.35, 5};
        for (int i = 0; i < 3; ++i) {
            auto r = std::make_shared<RankingDisplay>(star[0], star[1], 5, s, 5, values[i]);
            GalleryKit::place(*r, layout, 170 + 310 * i, 410);
            root.addChild(r);
            _stars.push_back(r);
        }
        GalleryKit::caption(root, layout, "RankingDisplay: 0", 170, 445);
        GalleryKit::caption(root, layout, "2.35", 480, 445);
        GalleryKit::caption(root, layout, "5", 790, 445);
        // At the interface scale, as the network panel rates a song; it animates in a shot.
        _tweened = std::make_shared<RankingDisplay>(GalleryKit::frames("NetworkStar", s)[0],
                                                    GalleryKit::frames("NetworkStar", s)[1], 10 * s, s, 5, 1);
        GalleryKit::place(*_tweened, layout, 480, 520);
        root.addChild(_tweened);
        _stars.push_back(_tweened);
        GalleryKit::caption(root, layout, "setValueWithTween", 480, 565);
    }

    std::vector<GalleryShot> shots() override {
        return {
            {"rest", [](Harness& h) { h.step(); }},
            {"second-chosen", [this](Harness& h) { h.tap(_layout.at(350, 90)); }},
            {"switches-flipped", [this](Harness& h) {
                 // These are the positions of the two activated switches; the inactive one is not
                 // tapped.
                 h.tap(_layout.at(260, 215));
                 h.tap(_layout.at(710, 215));
             }},
            {"stars-tweening", [this](Harness& h) {
                 // Drops the built value of 1 first, so that the tween climbs from 0 towards 4.5.
                 _tweened->setValue(0, true);
                 _tweened->setValueWithTween(4.5, 2);
                 h.frames(60);  // about half-way
             }},
        };
    }

    void remove() override {
        // `_all` already holds the members of `_radio`, so looping over both would remove those
        // toggles twice.
        for (auto& t : _all) t->remove();
        for (auto& r : _stars) r->remove();
        _all.clear();
        _radio.clear();
        _stars.clear();
    }

private:
    // Kept because the shot actions need it after `build` has returned.
    GalleryLayout _layout;
    std::vector<std::shared_ptr<ToggleObject>> _radio;
    std::vector<std::shared_ptr<ToggleObject>> _all;
    std::vector<std::shared_ptr<RankingDisplay>> _stars;
    // Also the last entry of `_stars`, which is how `remove` reaches it.
    std::shared_ptr<RankingDisplay> _tweened;
};

// Constructing this object at namespace scope registers the page; each call of the factory gives a
// fresh one.
GalleryPages::Registrar registrar("toggles", [] { return std::make_unique<TogglesPage>(); });

}  // namespace

}  // namespace zandrel::e2e
