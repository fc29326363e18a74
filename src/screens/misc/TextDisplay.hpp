#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "quorvengine/DisplayableText.hpp"
#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/text/TextField.hpp"

namespace zandrel {

// A label that does not change while shown: the text and its drop shadow laid
// out once and rasterised together into one bitmap, centred on the display's
// origin. Takes no pointer input. Also the factory of the live text fields
// that every changing text of the game uses.
class TextDisplay : public rt::Container {
public:
    // text: ids are translated, literal pieces kept; size: the font size in
    // the text's own units; colour: 0xRRGGBB; scale: what the laid-out text is
    // rasterised at; the fifth argument has no effect; shadow: the shadow is
    // the colour's complement, else black; maxWidth (own units, 0 = none): a
    // wider text is shrunk to exactly that width.
    TextDisplay(const DisplayableText& text, double size, uint32_t colour, double scale, double unused = 0.7,
                bool shadow = true, double maxWidth = 0);

    // The rasterised shadowed text alone; its origin is the text's centre.
    // Never null: an empty text gives a picture without visible pixels.
    static BitmapSequenceItemPtr generateBitmapSequenceItem(const DisplayableText& text, double size, uint32_t colour,
                                                            double scale, double unused = 0.7, bool shadow = true,
                                                            double maxWidth = 0);

    // An empty live field in the current language's font: size in pixels,
    // not reacting to the pointer until its owner allows it; multiline also
    // turns word wrap on.
    static std::shared_ptr<rt::TextField> getTLFTextField(double size, uint32_t colour,
                                                          rt::AutoSize autoSize = rt::AutoSize::Center,
                                                          bool multiline = false, double width = 0, double height = 0,
                                                          rt::TextAlign align = rt::TextAlign::Center);

    // The laid-out text and shadow before rasterising, in the text's own
    // units, the text's centre on the origin. Children: the transparent
    // margins, then the shadow field, then the text field (on top).
    static std::shared_ptr<rt::Container> layOut(const DisplayableText& text, double size, uint32_t colour,
                                                 bool shadow = true, double maxWidth = 0);

    // 0xFFFFFF minus the colour with the flag, black without it.
    static uint32_t shadowColour(uint32_t colour, bool shadow);
    // How far the shadow lies below the text: 0.067 of the size, within 1 and 4;
    // it lies half a unit less far to the right.
    static double shadowOffset(double size);

    const BitmapSequenceItemPtr& item() const { return _item; }
    // The text shown, translated.
    const std::string& text() const { return _text; }

    // Puts a rounded plate behind the text, which moves, turns and fades with
    // it: `pad` beyond the text on every side and `corner` its radius, both
    // in pixels; returns the plate.
    std::shared_ptr<rt::Shape> addPlate(const char* name, uint32_t rgb, double alpha, double pad, double corner);

private:
    BitmapSequenceItemPtr _item;
    std::string _text;
};

}  // namespace zandrel
