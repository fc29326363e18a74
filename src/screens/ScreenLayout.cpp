/*
 * Turns tables of pieces into display objects at the current scale and builds the bars, panels and
 * backdrops that screens share. Pixel places come from an anchor, as a fraction of the full
 * screen, plus an offset in design units times the interface scale. Art goes through one helper
 * that sets its registration point on a container's origin, so placing a piece means moving that
 * container. The sizes and scales are read from GlobalUtil at each call and nothing is kept here,
 * so objects already placed don't follow a later change of scale.
 */
#include "screens/ScreenLayout.hpp"

#include <vector>

#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/ArtAhead.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/Container.hpp"
#include "screens/Tutorial.hpp"
#include "screens/misc/Button.hpp"
#include "screens/misc/Overlay.hpp"
#include "screens/misc/ClickableObject.hpp"
#include "screens/misc/PictureBitmap.hpp"

namespace zandrel {

namespace {

// The anchor as fractions of the screen's width and height.
rt::Point fractions(Anchor anchor) {
    switch (anchor) {
        case Anchor::TopLeft: return {0, 0};
        case Anchor::Top: return {0.5, 0};
        case Anchor::TopRight: return {1, 0};
        case Anchor::Left: return {0, 0.5};
        case Anchor::Centre: return {0.5, 0.5};
        case Anchor::Right: return {1, 0.5};
        case Anchor::BottomLeft: return {0, 1};
        case Anchor::Bottom: return {0.5, 1};
        case Anchor::BottomRight: return {1, 1};
    }
    // Reached only by a value outside the enumerators; it counts as the centre.
    return {0.5, 0.5};
}

}  // namespace

rt::Point ScreenLayout::position(const LayoutPiece& piece) {
    const GlobalUtil& g = GlobalUtil::instance();
    const rt::Point f = fractions(piece.anchor);
    // On a 1920 x 1080 screen at scale 1.5, a piece anchored Right with offset (-100, 20) rests on
    // (1920 - 150, 540 + 30) = (1770, 570).
    return {f.x * g.fullScreenWidth + piece.x * g.scaleFactor, f.y * g.fullScreenHeight + piece.y * g.scaleFactor};
}

std::shared_ptr<rt::Container> ScreenLayout::picture(const std::string& art, double scale, bool background) {
    auto box = std::make_shared<rt::Container>();
    // Without a picture the box stays empty but is still returned, so callers can name and place
    // it without a check.
    if (auto item = BitmapSequenceConverter::artPicture(art, scale, scale, background)) {
        // Smoothed, so that growing and sliding pieces stay clean.
        auto bitmap = std::make_shared<rt::Bitmap>(item->bitmapData, true);
        bitmap->x = -item->xOrigin;
        bitmap->y = -item->yOrigin;
        box->addChild(bitmap);
    }
    return box;
}

ScreenBar ScreenLayout::bar(rt::Container& parent, const char* name, const char* backArt, double scale) {
    ScreenBar bar{std::make_shared<rt::Container>()};
    bar.main->name = name;
    auto back = picture(backArt, scale, false);
    bar.main->addChild(back);
    parent.addChild(bar.main);
    // Measured in the bar's own space, so moving the bar afterwards leaves these bounds valid for
    // barButton.
    bar.back = back->getBounds(bar.main.get());
    bar.main->x = GlobalUtil::instance().fullScreenWidth / 2.0;
    return bar;
}

std::shared_ptr<Button> ScreenLayout::barButton(const ScreenBar& bar, const char* art, double scale, int tag,
                                                std::function<void(Button&)> onPress, double edge, bool fromLeft) {
    const auto pictures = BitmapSequenceConverter::artFrames(art, scale, scale);
    // Art with a single frame shows it both at rest and pressed; at() insists on at least one
    // frame.
    auto button = std::make_shared<Button>(pictures.at(0), pictures.size() > 1 ? pictures[1] : pictures[0],
                                           std::move(onPress), tag);
    button->name = art;
    bar.main->addChild(button);
    const rt::Rect b = button->getBounds(bar.main.get());
    // The button has to be in the bar before it is measured. `edge` is in the bar's space, where 0
    // is the screen's middle column. With bounds from -40 to 40 and an edge of 300, the shift is
    // 260 for a right side and 340 for a left one.
    button->x += fromLeft ? edge - b.x : edge - (b.x + b.width);
    button->y += bar.back.y + bar.back.height / 2 - (b.y + b.height / 2);
    return button;
}

DimmedBackdrop ScreenLayout::dimmedBackdrop(const char* name, const char* art) {
    auto back = std::make_shared<rt::Container>();
    back->name = name;
    const LayoutPiece background{name, art, Anchor::Centre, 0, 0, ArtScale::Background};
    place(*back, std::span(&background, 1));
    auto dim = std::make_shared<rt::Bitmap>();
    dim->setBitmapData(Overlay::getBitmapData());
    back->addChild(dim);
    return {back, dim};
}

CentredPanel ScreenLayout::centredPanel(const char* name, const char* backArt) {
    const GlobalUtil& g = GlobalUtil::instance();
    const double sf = g.scaleFactor;
    CentredPanel panel{std::make_shared<rt::Container>()};
    panel.main->name = name;
    panel.main->x = g.fullScreenWidth / 2.0;
    panel.main->y = g.fullScreenHeight / 2.0;
    auto back = BitmapSequenceConverter::artPicture(backArt, sf, sf);
    // Missing art gives a size of 0, which draws every offset given in shares onto the panel's
    // origin.
    panel.width = back && back->bitmapData ? back->bitmapData->width() : 0;
    panel.height = back && back->bitmapData ? back->bitmapData->height() : 0;
    panel.main->addChild(std::make_shared<PictureBitmap>(back));
    return panel;
}

void ScreenLayout::put(rt::DisplayObject& object, const PanelPiece& piece, double panelWidth, double panelHeight) {
    const double sf = GlobalUtil::instance().scaleFactor;
    const bool shares = piece.offset == PanelOffset::Shares;
    object.name = piece.name;
    // A share of 0.25 on a panel 800 pixels wide gives 200; a design offset of -120 at scale 1.5
    // gives -180. Shares need the panel's size passed in, as its default is 0.
    object.x = piece.x * (shares ? panelWidth : sf);
    object.y = piece.y * (shares ? panelHeight : sf);
}

void ScreenLayout::putInCorner(rt::DisplayObject& object, Anchor corner, double margin) {
    const GlobalUtil& g = GlobalUtil::instance();
    const rt::Point f = fractions(corner);
    const rt::Rect b = object.getBounds(object.parent());
    // Only fractions above 0.5 choose the right or bottom side, so a middle anchor falls to the
    // left or top. With width 1920, margin 10, scale 2 and bounds from 50 to 150, the shift is
    // 1750 and the right side ends at 1900.
    object.x += f.x > 0.5 ? g.fullScreenWidth - margin * g.scaleFactor - (b.x + b.width) : margin * g.scaleFactor - b.x;
    object.y += f.y > 0.5 ? g.fullScreenHeight - margin * g.scaleFactor - (b.y + b.height) : margin * g.scaleFactor - b.y;
}

void ScreenLayout::setInput(rt::Container* root, Tutorial* tutorial, bool on) {
    if (root) {
        root->pointerEnabled = on;
        root->pointerChildren = on;
    }
    if (!tutorial) return;
    if (on)
        tutorial->tutorialButton()->activate();
    else
        tutorial->tutorialButton()->deactivate();
}

double ScreenLayout::artScale(const LayoutPiece& piece) {
    const GlobalUtil& g = GlobalUtil::instance();
    return piece.scale == ArtScale::Background ? g.bgScaleFactor : g.scaleFactor;
}

void ScreenLayout::rasteriseAhead(std::span<const LayoutPiece> pieces) {
    std::vector<ArtAhead::Request> requests;
    // Scale and background flag are worked out just as in `place`, so that both ask for the same
    // raster.
    for (const LayoutPiece& piece : pieces)
        requests.push_back({piece.art, artScale(piece), piece.scale == ArtScale::Background});
    ArtAhead::start(requests);
}

void ScreenLayout::place(rt::Container& parent, std::span<const LayoutPiece> pieces) {
    for (const LayoutPiece& piece : pieces) {
        auto box = picture(piece.art, artScale(piece), piece.scale == ArtScale::Background);
        box->name = piece.name;
        const rt::Point p = position(piece);
        box->x = p.x;
        box->y = p.y;
        parent.addChild(box);
    }
}

}  // namespace zandrel
