#pragma once

#include "quorvengine/DisplayableText.hpp"
#include "screens/misc/Button.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel {

// A two-picture button with a shadowed label over it: white while up, black
// while pressed, 0.45 of the button's height and at most 0.9 of its width.
class TextButton : public Button {
public:
    TextButton(BitmapSequenceItemPtr upState, BitmapSequenceItemPtr downState, const DisplayableText& label,
               Callback callback, int tag = 0);

    void remove() override;

    // The label on show (the up label at rest).
    const std::shared_ptr<TextDisplay>& shownLabel() const { return _shownLabel; }
    const std::shared_ptr<TextDisplay>& upText() const { return _upText; }
    const std::shared_ptr<TextDisplay>& downText() const { return _downText; }

protected:
    void onMouseDown(rt::Event& e) override;
    void onMouseOut(rt::Event& e) override;
    void onMouseUp(rt::Event& e) override;

private:
    void showLabel(const std::shared_ptr<TextDisplay>& label);

    std::shared_ptr<TextDisplay> _upText;
    std::shared_ptr<TextDisplay> _downText;
    std::shared_ptr<TextDisplay> _shownLabel;
};

}  // namespace zandrel
