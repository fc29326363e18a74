#include "screens/misc/Overlay.hpp"

#include <algorithm>
#include <vector>

#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/app/App.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/BitmapData.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/tween/Tween.hpp"

namespace zandrel {

namespace {

struct Level {
    std::weak_ptr<rt::Container> parent;
    std::weak_ptr<rt::DisplayObject> window;
    bool windowKnown = false;  // looked for (a level may have no window)
    bool hasWindow = false;
};

struct State {
    std::shared_ptr<rt::BitmapData> pixels;
    std::shared_ptr<rt::Container> dimmer;  // a container, so that it is itself the pointer target
    std::shared_ptr<rt::Bitmap> bitmap;
    std::vector<Level> levels;  // oldest first
};

State& state() {
    static State s;
    return s;
}

// The owner of the delayed look for a new level's window.
const void* captureOwner() { return &state().levels; }

void ensureDimmer() {
    State& s = state();
    const GlobalUtil& g = GlobalUtil::instance();
    int w = g.fullScreenWidth, h = g.fullScreenHeight;
    if ((w <= 0 || h <= 0) && rt::App::exists()) {
        w = rt::App::current().stage().stageWidth();
        h = rt::App::current().stage().stageHeight();
    }
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (!s.dimmer) {
        s.dimmer = std::make_shared<rt::Container>();
        s.dimmer->name = "overlay";
        s.bitmap = std::make_shared<rt::Bitmap>();
        s.dimmer->addChild(s.bitmap);
    }
    // Made once for the run; a new screen size (another test run) makes it again.
    if (!s.pixels || s.pixels->width() != w || s.pixels->height() != h) {
        s.pixels = std::make_shared<rt::BitmapData>(w, h, Overlay::DIM_COLOUR);
        s.bitmap->setBitmapData(s.pixels);
    }
}

bool onDisplay(const rt::DisplayObject* o) { return o && o->parent() != nullptr; }

// A level's window is what its opener put just above the dimmer.
void capture(Level& level) {
    if (level.windowKnown) return;
    level.windowKnown = true;
    State& s = state();
    auto parent = level.parent.lock();
    if (!parent || s.dimmer->parent() != parent.get()) return;
    int i = parent->childIndex(s.dimmer.get());
    if (i >= 0 && i + 1 < parent->numChildren()) {
        level.window = parent->childAt(i + 1);
        level.hasWindow = true;
    }
}

// Forgets levels whose window or parent is gone, and keeps only the newest of
// several levels of one window (a window shown again).
void prune() {
    State& s = state();
    std::vector<Level> kept;  // newest first
    for (auto it = s.levels.rbegin(); it != s.levels.rend(); ++it) {
        if (it->parent.expired()) continue;
        if (it->hasWindow) {
            auto w = it->window.lock();
            if (!onDisplay(w.get())) continue;
            bool shownAgain = std::any_of(kept.begin(), kept.end(),
                                          [&](const Level& k) { return k.hasWindow && k.window.lock() == w; });
            if (shownAgain) continue;
        }
        kept.push_back(*it);
    }
    std::reverse(kept.begin(), kept.end());
    s.levels = std::move(kept);
}

void settle() {
    for (Level& level : state().levels)
        if (!level.windowKnown) capture(level);
    prune();
}

void fadeIn() {
    state().dimmer->pointerEnabled = true;
    rt::Tween::to(state().dimmer, Overlay::FADE_SECONDS, {{rt::Prop::Alpha, 1.0}});
}

void fadeOut() {
    State& s = state();
    if (!onDisplay(s.dimmer.get())) return;
    // What the window covered is back in reach at once, not after the fade.
    s.dimmer->pointerEnabled = false;
    std::weak_ptr<rt::Container> dimmer = s.dimmer;
    rt::Tween::to(s.dimmer, Overlay::FADE_SECONDS, {{rt::Prop::Alpha, 0.0}}, {.onComplete = [dimmer] {
                      if (auto d = dimmer.lock()) d->removeFromParent();
                  }});
}

// Puts the dimmer back under the window of the level that is now the newest.
void restore(const Level& level) {
    State& s = state();
    auto parent = level.parent.lock();
    if (!parent) return;
    s.dimmer->removeFromParent();
    auto window = level.window.lock();
    int i = window ? parent->childIndex(window.get()) : -1;
    if (i >= 0)
        parent->addChildAt(s.dimmer, i);
    else
        parent->addChild(s.dimmer);
    s.dimmer->x = 0;
    s.dimmer->y = 0;
    fadeIn();  // stays at full opacity, or finishes a fade-in under way
}

}  // namespace

void Overlay::show(rt::Container& parent, const std::shared_ptr<rt::DisplayObject>& window) {
    ensureDimmer();
    State& s = state();
    settle();
    if (window) {
        std::erase_if(s.levels, [&](const Level& l) { return l.hasWindow && l.window.lock() == window; });
    }
    Level level;
    level.parent = std::static_pointer_cast<rt::Container>(parent.shared_from_this());
    if (window) {
        level.window = window;
        level.windowKnown = true;
        level.hasWindow = true;
    }
    s.levels.push_back(level);

    parent.addChild(s.dimmer);
    s.dimmer->x = 0;
    s.dimmer->y = 0;
    s.dimmer->alpha = 0;
    fadeIn();
    if (!window) {
        // The opener puts its window on top right after this call.
        rt::Tween::killDelayedCallsOf(captureOwner());
        rt::Tween::delayedCall(captureOwner(), 0, [] { settle(); });
    }
}

void Overlay::hide(const rt::DisplayObject* window) {
    ensureDimmer();
    State& s = state();
    settle();
    if (s.levels.empty()) {
        fadeOut();
        return;
    }
    auto it = s.levels.end();
    if (window) {
        it = std::find_if(s.levels.begin(), s.levels.end(),
                          [&](const Level& l) { return l.hasWindow && l.window.lock().get() == window; });
    }
    if (it == s.levels.end()) it = s.levels.end() - 1;
    bool newest = it == s.levels.end() - 1;
    s.levels.erase(it);
    if (!newest) return;
    if (s.levels.empty())
        fadeOut();
    else
        restore(s.levels.back());
}

std::shared_ptr<rt::BitmapData> Overlay::getBitmapData() {
    ensureDimmer();
    return state().pixels;
}

std::shared_ptr<rt::DisplayObject> Overlay::dimmer() {
    ensureDimmer();
    return state().dimmer;
}

int Overlay::openLevels() {
    settle();
    return static_cast<int>(state().levels.size());
}

}  // namespace zandrel
