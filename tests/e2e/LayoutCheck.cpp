#include "LayoutCheck.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "quorvengine/LanguageSelector.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/Notification.hpp"
#include "screens/misc/ActiveWidget.hpp"
#include "screens/misc/Button.hpp"
#include "screens/misc/TabItem.hpp"
#include "screens/misc/TextDisplay.hpp"
#include "screens/misc/ToggleObject.hpp"

namespace zandrel::e2e {

namespace {

// Below this opacity a piece is taken as not shown (the first frames of a fade).
constexpr double SHOWN_ALPHA = 0.05;
// A piece that covers this share of the screen is a background or a dimmer,
// not a plate a text is drawn on.
constexpr double SCREEN_SHARE = 0.8;

enum class Role { Text, Piece, Toast, Tappable };

struct Drawn {
    Role role;
    const rt::DisplayObject* object;
    rt::Rect bounds;                              // on the stage, clipped
    rt::Rect full;                                // the same before pieces painted later cut it
    std::vector<const rt::DisplayObject*> chain;  // the stage down to the object
    std::string text;
    const rt::Bitmap* picture = nullptr;  // a rasterised label's picture
    bool banner = false;  // part of a banner
    int order = 0;        // painting order
};

std::string pathOf(const std::vector<const rt::DisplayObject*>& chain) {
    std::string path;
    for (const rt::DisplayObject* o : chain) {
        if (o->name.empty()) continue;
        if (!path.empty()) path += '/';
        path += o->name;
    }
    return path;
}

bool isBannerName(const std::string& name) {
    return name.rfind("banner", 0) == 0 || (name.size() >= 6 && name.compare(name.size() - 6, 6, "Banner") == 0);
}

bool takesTaps(const rt::DisplayObject& o) {
    if (!o.pointerEnabled) return false;
    if (auto b = dynamic_cast<const Button*>(&o)) return b->isActive();
    if (auto w = dynamic_cast<const ActiveWidget*>(&o)) return w->isActive();
    if (auto t = dynamic_cast<const ToggleObject*>(&o)) return t->isActive();
    if (auto t = dynamic_cast<const TabItem*>(&o)) return t->isActive();
    return dynamic_cast<const LanguageSelector*>(&o) != nullptr;
}

bool blank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; });
}

// Below this opacity a label's pixel is its shadow's soft edge, not ink.
constexpr uint32_t INK_ALPHA = 0x40;

// The box of a picture's pixels at INK_ALPHA or more, remembered per picture.
rt::IntRect inkBox(const rt::BitmapData& data) {
    static std::map<uint64_t, std::pair<uint64_t, rt::IntRect>> known;
    auto& [version, box] = known[data.id()];
    if (version == data.version() + 1) return box;
    int left = data.width(), top = data.height(), right = -1, bottom = -1;
    const uint32_t* p = data.pixels();
    for (int y = 0; y < data.height(); ++y)
        for (int x = 0; x < data.width(); ++x, ++p)
            if ((*p >> 24) >= INK_ALPHA) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    box = right < 0 ? rt::IntRect{} : rt::IntRect{left, top, right - left + 1, bottom - top + 1};
    version = data.version() + 1;
    return box;
}

const rt::Bitmap* pictureOf(const TextDisplay& label) {
    const auto& children = label.children();
    const auto* bitmap = children.empty() ? nullptr : dynamic_cast<const rt::Bitmap*>(children.front().get());
    return bitmap && bitmap->bitmapData() ? bitmap : nullptr;
}

// Where a rasterised label's ink is, on the stage (its picture has a margin
// for the shadow and the script's overhangs).
rt::Rect labelInk(const TextDisplay& label) {
    const rt::Bitmap* bitmap = pictureOf(label);
    if (!bitmap) return label.getBounds(nullptr);
    const rt::IntRect ink = inkBox(*bitmap->bitmapData());
    if (ink.isEmpty()) return {};
    return bitmap->concatenatedMatrix().apply(rt::Rect{double(ink.x), double(ink.y), double(ink.width), double(ink.height)});
}

bool inkAt(const rt::Bitmap& bitmap, const rt::Matrix& toPicture, rt::Point p) {
    const rt::BitmapData& data = *bitmap.bitmapData();
    const rt::Point q = toPicture.apply(p);
    const int x = static_cast<int>(std::floor(q.x)), y = static_cast<int>(std::floor(q.y));
    if (x < 0 || y < 0 || x >= data.width() || y >= data.height()) return false;
    return (data.pixels()[static_cast<size_t>(y) * static_cast<size_t>(data.width()) + static_cast<size_t>(x)] >> 24) >=
           INK_ALPHA;
}

// Whether two labels' ink meets somewhere in their boxes' common part (on
// the stage's pixel grid); a line's marks and descenders often share its
// neighbour's box without touching its glyphs.
bool inkMeets(const rt::Bitmap& a, const rt::Bitmap& b, const rt::Rect& common) {
    const rt::Matrix toA = a.concatenatedMatrix().inverted(), toB = b.concatenatedMatrix().inverted();
    for (double y = std::floor(common.y) + 0.5; y < common.bottom(); ++y)
        for (double x = std::floor(common.x) + 0.5; x < common.right(); ++x)
            if (inkAt(a, toA, {x, y}) && inkAt(b, toB, {x, y})) return true;
    return false;
}

// Walks the tree in painting order and lists what is shown.
class Walk {
public:
    explicit Walk(const rt::Stage& stage) : stageRect_{0, 0, double(stage.stageWidth()), double(stage.stageHeight())} {
        // Clipped by masks and scroll windows only, so that what runs past
        // the screen's edge shows as such.
        visit(stage, {-1e6, -1e6, 2e6, 2e6}, 1, false);
    }
    std::vector<Drawn> drawn;
    rt::Rect stageRect_;

private:
    void add(Role role, const rt::DisplayObject& o, const rt::Rect& bounds, std::string text = {}) {
        rt::Rect r = bounds;
        // Wholly off the screen is not shown (parked for a slide, scrolled away).
        if (r.isEmpty() || r.intersected(stageRect_).isEmpty()) return;
        drawn.push_back({role, &o, r, r, chain_, std::move(text), nullptr, banner_ > 0, static_cast<int>(drawn.size())});
    }

    void visit(const rt::DisplayObject& o, rt::Rect clip, double alpha, bool toast) {
        if (!o.visible || o.isMasking()) return;
        alpha *= o.alpha;
        if (alpha < SHOWN_ALPHA) return;
        if (o.mask()) clip = clip.intersected(o.mask()->getBounds(nullptr));
        if (const auto& s = o.scrollRect()) clip = clip.intersected(o.concatenatedMatrix().apply(*s));
        if (clip.isEmpty()) return;
        chain_.push_back(&o);
        const bool banner = isBannerName(o.name);
        banner_ += banner;
        toast = toast || &o == Notification::noticeBack().get() || &o == Notification::noticeText().get();

        if (auto label = dynamic_cast<const TextDisplay*>(&o)) {
            if (!blank(label->text())) {
                add(toast ? Role::Toast : Role::Text, o, labelInk(*label).intersected(clip), label->text());
                if (!drawn.empty() && drawn.back().object == &o) drawn.back().picture = pictureOf(*label);
            }
        } else if (auto field = dynamic_cast<const rt::TextField*>(&o)) {
            if (!blank(field->text()))
                add(toast ? Role::Toast : Role::Text, o, o.concatenatedMatrix().apply(field->textBounds()).intersected(clip),
                    field->displayAsPassword() ? std::string("***") : field->text());
        } else {
            const auto shape = dynamic_cast<const rt::Shape*>(&o);
            if (dynamic_cast<const rt::Bitmap*>(&o) || (shape && shape->paints()))
                add(toast ? Role::Toast : Role::Piece, o, o.concatenatedMatrix().apply(o.contentBounds()).intersected(clip));
            if (takesTaps(o)) add(Role::Tappable, o, o.getBounds(nullptr).intersected(clip));
            if (const rt::Container* c = o.asContainer())
                for (const auto& child : c->children()) visit(*child, clip, alpha, toast);
        }
        banner_ -= banner;
        chain_.pop_back();
    }

    std::vector<const rt::DisplayObject*> chain_;
    int banner_ = 0;
};

size_t sharedDepth(const Drawn& a, const Drawn& b) {
    size_t n = 0;
    while (n < a.chain.size() && n < b.chain.size() && a.chain[n] == b.chain[n]) ++n;
    return n;
}

bool within(const rt::Rect& inner, const rt::Rect& outer, double tolerance) {
    return inner.x >= outer.x - tolerance && inner.y >= outer.y - tolerance &&
           inner.right() <= outer.right() + tolerance && inner.bottom() <= outer.bottom() + tolerance;
}

bool overlapping(const rt::Rect& a, const rt::Rect& b, double tolerance) {
    const rt::Rect i = a.intersected(b);
    return i.width > tolerance && i.height > tolerance;
}

double area(const rt::Rect& r) { return r.width * r.height; }

// Two fields with the same text a few pixels apart: a text and its hand-made shadow.
bool shadowPair(const Drawn& a, const Drawn& b) {
    return a.text == b.text && std::abs(a.full.x - b.full.x) <= 6 && std::abs(a.full.y - b.full.y) <= 6 &&
           std::abs(a.full.width - b.full.width) <= 2 && std::abs(a.full.height - b.full.height) <= 2;
}

std::string label(const Drawn& d) {
    std::string text = d.text.size() > 48 ? d.text.substr(0, 45) + "..." : d.text;
    for (char& c : text)
        if (c == '\n') c = ' ';
    return pathOf(d.chain) + " \"" + text + "\"";
}

std::string str(const rt::Rect& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.0f, %.0f, %.0f x %.0f)", r.x, r.y, r.width, r.height);
    return buf;
}

}  // namespace

const char* LayoutFault::kindName(Kind kind) {
    switch (kind) {
        case Kind::OffScreen: return "off-screen";
        case Kind::OutsidePiece: return "outside-piece";
        case Kind::Overlap: return "overlap";
        case Kind::Covers: return "covers";
    }
    return "?";
}

std::string LayoutFault::describe() const {
    std::string s = std::string(kindName(kind)) + ": " + what + " " + str(whatBounds);
    if (!other.empty()) s += " / " + other + " " + str(otherBounds);
    return s;
}

rt::Rect LayoutCheck::inkOf(const TextDisplay& label) { return labelInk(label); }

LayoutCheck::LayoutCheck(const rt::Stage& stage) {
    const Walk walk(stage);
    std::vector<Drawn> drawn = walk.drawn;
    const rt::Rect screen = walk.stageRect_;
    const double T = TOLERANCE;

    auto fullScreen = [&](const rt::Rect& r) { return area(r.intersected(screen)) >= SCREEN_SHARE * area(screen); };
    // A text or button is hidden when a piece painted later, not its own,
    // covers what of it is on the screen (toasts and banners are judged apart).
    auto hidden = [&](const Drawn& t) {
        const rt::Rect shown = t.bounds.intersected(screen);
        for (size_t j = static_cast<size_t>(t.order) + 1; j < drawn.size(); ++j) {
            const Drawn& p = drawn[j];
            if (p.role != Role::Piece || p.banner || !within(shown, p.bounds, 0)) continue;
            if (std::find(p.chain.begin(), p.chain.end(), t.object) == p.chain.end()) return true;
        }
        return false;
    };
    // What a piece painted later lays over a text's whole width or height,
    // from one of its sides, is not seen (a list's row under the bottom bar).
    for (Drawn& t : drawn) {
        if (t.role != Role::Text) continue;
        for (size_t j = static_cast<size_t>(t.order) + 1; j < drawn.size(); ++j) {
            const Drawn& p = drawn[j];
            if (p.role != Role::Piece || p.banner) continue;
            rt::Rect& r = t.bounds;
            const rt::Rect over = r.intersected(p.bounds);
            if (over.isEmpty()) continue;
            if (over.width >= r.width) {
                if (over.y <= r.y) r = {r.x, over.bottom(), r.width, r.bottom() - over.bottom()};
                else if (over.bottom() >= r.bottom()) r.height = over.y - r.y;
            } else if (over.height >= r.height) {
                if (over.x <= r.x) r = {over.right(), r.y, r.right() - over.right(), r.height};
                else if (over.right() >= r.right()) r.width = over.x - r.x;
            }
        }
    }
    std::vector<const Drawn*> texts, banners, tappable;  // tappable: not under a pop-up
    std::optional<Drawn> toast;  // the toast's backing and text together
    for (const Drawn& d : drawn) {
        if (d.role == Role::Text && !hidden(d)) texts.push_back(&d);
        if (d.role == Role::Toast && !toast) toast = d;
        if (d.role == Role::Toast) {
            toast->bounds = toast->bounds.united(d.bounds);
            if (!d.text.empty()) toast->text = d.text;
        }
        if (d.role == Role::Tappable && !hidden(d)) tappable.push_back(&d);
        if (d.banner && d.role != Role::Tappable) banners.push_back(&d);
    }
    textsChecked_ = static_cast<int>(texts.size());

    for (const Drawn* t : texts) {
        if (!within(t->bounds, screen, T)) faults_.push_back({LayoutFault::Kind::OffScreen, label(*t), "", t->bounds, {}});
        // The piece it is drawn on: of the pieces painted before it in its
        // parent's subtree that lie under its centre and are big enough to
        // carry it, the nearest relative in the tree, the topmost among
        // equals. A text floating over art of another branch has none.
        const rt::Point centre{t->bounds.x + t->bounds.width / 2, t->bounds.y + t->bounds.height / 2};
        const Drawn* backing = nullptr;
        size_t depth = 0;
        for (int j = t->order - 1; j >= 0; --j) {
            const Drawn& p = drawn[static_cast<size_t>(j)];
            if (p.role != Role::Piece || !p.bounds.contains(centre) || fullScreen(p.bounds)) continue;
            if (p.banner != t->banner) continue;  // a banner and what it passes over are not on each other
            // Not a mark or an icon under it: about as tall as the text, a
            // good part of its width.
            if (p.bounds.height < 0.8 * t->bounds.height || p.bounds.width < 0.25 * t->bounds.width) continue;
            const size_t d = sharedDepth(*t, p);
            if (d + 1 < t->chain.size()) continue;
            if (!backing || d > depth) backing = &p, depth = d;
        }
        if (backing && !within(t->bounds, backing->bounds, T))
            faults_.push_back({LayoutFault::Kind::OutsidePiece, label(*t), pathOf(backing->chain), t->bounds, backing->bounds});
    }
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j)
            if (overlapping(texts[i]->bounds, texts[j]->bounds, T) && !shadowPair(*texts[i], *texts[j]) &&
                (!texts[i]->picture || !texts[j]->picture ||
                 inkMeets(*texts[i]->picture, *texts[j]->picture, texts[i]->bounds.intersected(texts[j]->bounds))))
                faults_.push_back({LayoutFault::Kind::Overlap, label(*texts[i]), label(*texts[j]), texts[i]->bounds,
                                   texts[j]->bounds});

    // Toasts and banners over what the player taps. A banner's own buttons
    // are part of it.
    auto cover = [&](const Drawn& over, const std::string& what) {
        for (const Drawn* b : tappable)
            if (!b->banner && overlapping(over.bounds, b->bounds, T))
                faults_.push_back({LayoutFault::Kind::Covers, what, pathOf(b->chain), over.bounds, b->bounds});
    };
    if (toast) cover(*toast, "toast" + label(*toast));
    for (const Drawn* b : banners)
        if (b->role == Role::Text || b->role == Role::Piece) cover(*b, label(*b));
}

}  // namespace zandrel::e2e
