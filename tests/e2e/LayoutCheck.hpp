#pragma once

#include <string>
#include <vector>

#include "runtime/display/Stage.hpp"
#include "runtime/geom/Rect.hpp"

namespace zandrel {
class TextDisplay;
}

namespace zandrel::e2e {

// A fault of a screen's finish, found on the display tree.
struct LayoutFault {
    enum class Kind {
        OffScreen,     // a text runs past the screen's edge
        OutsidePiece,  // a text runs past the piece it is drawn on (its button, plate or field)
        Overlap,       // two texts overlap
        Covers,        // a toast or banner lies over a button that takes taps
    };
    Kind kind;
    // Where the text (or toast, banner) is: the names of it and its ancestors,
    // from the stage down, with its text.
    std::string what;
    // The piece, the other text or the button concerned; empty for OffScreen.
    std::string other;
    rt::Rect whatBounds, otherBounds;  // on the stage

    static const char* kindName(Kind kind);
    std::string describe() const;
};

// Looks at what the stage shows now: every visible text (live fields and
// rasterised labels) must lie inside the screen and inside the piece it is
// drawn on, no two texts may overlap, and no toast or banner may lie over a
// button that takes taps. Texts are judged by their ink. A text or button
// counts as visible when it and its ancestors are shown, not all but
// transparent, not clipped away, and no piece drawn later covers it whole (a
// pop-up's panel and dimmer hide the screen beneath).
class LayoutCheck {
public:
    explicit LayoutCheck(const rt::Stage& stage);

    const std::vector<LayoutFault>& faults() const { return faults_; }
    // How many visible texts were looked at.
    int textsChecked() const { return textsChecked_; }

    // Where a rasterised label's ink is, on the stage.
    static rt::Rect inkOf(const TextDisplay& label);

    // What counts as touching: overlaps and overhangs smaller than this (pixels) pass.
    static constexpr double TOLERANCE = 1.5;

private:
    std::vector<LayoutFault> faults_;
    int textsChecked_ = 0;
};

}  // namespace zandrel::e2e
