#pragma once

#include <string>

#include "quorvengine/DisplayableText.hpp"
#include "runtime/art/Clip.hpp"
#include "screens/misc/Button.hpp"

namespace zandrel {

// A button drawn from a library skin with its label written on it: black on
// a white underlay when up; the colours swapped, 1.2 times larger, when down.
// The label is translated once, when the button is made.
class PopUpButton : public Button {
public:
    // `skin`: the art's name (ArtLibrary); `scale`: the rasterising scale
    // (callers pass scaleFactor).
    PopUpButton(const std::string& skin, const DisplayableText& label, double scale, Callback callback, int tag = 0);
    // The same with the art already made; labels are added to it as children
    // while the pictures are taken, and taken off again.
    PopUpButton(const rt::ClipPtr& skin, const DisplayableText& label, double scale, Callback callback, int tag = 0);

    // What the label's width was scaled by to fit 90 % of the skin (1 when it fitted).
    double labelScale() const { return _labelScale; }

    struct Pictures {
        BitmapSequenceItemPtr up, down;
        double labelScale = 1;
    };
    static Pictures render(rt::Clip& skin, const DisplayableText& label, double scale);

private:
    PopUpButton(Pictures pictures, Callback callback, int tag);

    double _labelScale = 1;
};

using PopUpButtonPtr = std::shared_ptr<PopUpButton>;

}  // namespace zandrel
