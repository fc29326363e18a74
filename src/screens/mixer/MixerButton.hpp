#pragma once

#include <functional>
#include <memory>
#include <string>

#include "runtime/geom/Point.hpp"
#include "screens/misc/Button.hpp"

namespace rt {
class TextField;
}

namespace zandrel {

// A loop of the mixer's tray: a tap plays the loop once; sliding the finger
// off the pressed button hands the button and the finger's stage position to
// the pick-up handler.
class MixerButton : public Button {
public:
    using SampleReturn = std::function<void(MixerButton&, rt::Point finger)>;
    static constexpr double TEXT_SIZE = 12;
    static constexpr uint32_t TEXT_COLOUR = 0x2B2140;

    MixerButton(BitmapSequenceItemPtr upState, BitmapSequenceItemPtr downState, BitmapSequenceItemPtr icon,
                double scale, int soundID, const std::string& name, SampleReturn onSampleReturn);

    // Another loop in the same slot.
    void changeContent(const std::string& name, int soundID, BitmapSequenceItemPtr icon);
    void remove() override;

    std::string label;  // the loop's name, translated

protected:
    void onMouseOut(rt::Event& e) override;

private:
    std::shared_ptr<PictureBitmap> _icon;
    std::shared_ptr<rt::TextField> _text;
    SampleReturn _onSampleReturn;
};

using MixerButtonPtr = std::shared_ptr<MixerButton>;

}  // namespace zandrel
