#pragma once

#include <memory>
#include <string>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/display/DisplayFwd.hpp"

namespace zandrel {

class PictureBitmap;
class TextDisplay;

// One tab of the assignment board: its difficulty as the title and the
// current assignment's text under it, over a half-transparent background.
// It takes no input.
class AssignmentTab : public rt::Container {
public:
    static constexpr double BACK_ALPHA = 0.7;
    static constexpr double MARGIN = 0.05;      // of the background's height
    static constexpr double TITLE_SIZE = 0.2;   // of the background's height
    static constexpr double BODY_SIZE = 0.23;   // of the background's height
    static constexpr double MIN_BODY_SIZE = 0.12;  // the smallest a long text is set in

    AssignmentTab(const std::string& titleId, BitmapSequenceItemPtr background);

    // The body shows the translation of a localisation id.
    void updateText(const std::string& id);
    // The body's type size as shown: its font size times any shrink.
    double bodyShownSize() const;
    // Sets the body no larger than `size`, so that the board's tabs read in one size.
    void limitBodySize(double size);
    void remove();

    const std::shared_ptr<rt::TextField>& body() const { return _body; }
    const std::shared_ptr<TextDisplay>& title() const { return _title; }
    const std::shared_ptr<PictureBitmap>& background() const { return _background; }

private:
    std::shared_ptr<PictureBitmap> _background;
    std::shared_ptr<TextDisplay> _title;
    std::shared_ptr<rt::TextField> _body;
    std::shared_ptr<rt::TextField> _shadow;
    // Sets the body's text in a font size, shrunk as a whole if still too tall.
    void setBody(const std::string& text, double size);
    double _height = 0;
    double _bodySize = 0;
    double _bodyRoom = 0;  // the height under the title
};

}  // namespace zandrel
