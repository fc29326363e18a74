#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "quorvengine/utils/SoundUtil.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/display/DisplayFwd.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/event/Connection.hpp"
#include "screens/IScreen.hpp"
#include "screens/ScreenRequests.hpp"

namespace zandrel {

class SoundData;
class TextDisplay;

// The level-up cutscene of a trained member: the member's clip played as
// vector art at 30 frames a second, the loops of the new level sounding one
// after another, the level-up texts on the clip's last frames, and a tap
// leading back to the training centre.
class MemberTrainingDisplay : public IScreen {
public:
    static constexpr const char* NAME_CLIP = "cutscene";
    static constexpr const char* NAME_MASK = "cutsceneMask";
    static constexpr const char* NAME_LEVEL_TO_BACK = "levelToBack";
    static constexpr const char* NAME_BACKDROP = "cutsceneBackdrop";
    // The training centre, dimmed, around the picture where the screen is not its shape.
    static constexpr double BACKDROP_ALPHA = 0.45;
    static constexpr int FRAME_RATE = 30;
    static constexpr rt::RenderQuality QUALITY = rt::RenderQuality::Medium;

    // The texts over the clip's last frames: name, text and size.
    struct Caption {
        const char* name;
        const char* text;
        double size;
    };
    static constexpr Caption LEVEL_TO{"levelTo", "vtStr279", 50};
    static constexpr Caption HINT{"tapHint", "vtStr499", 40};
    static constexpr Caption BANNER{"levelUpBanner", "vtStr278", 50};
    static constexpr double BANNER_TURN = -25;  // degrees: rising to the right, from the top-left corner
    static constexpr double EDGE = 20;         // the hint from the mask's right and bottom edges, the banner from its top and left

    enum class State { New, Built, Playing, Ended, Removed };

    // The loops that the cutscene cycles: the sounds of the type at the new
    // level in catalogue order, or its level-1 sounds when there are none.
    static std::vector<const SoundData*> loopsFor(int instrumentType, int level);

    MemberTrainingDisplay();
    ~MemberTrainingDisplay() override;

    // Throws ScreenRequestError for data that is not a cutscene request, and
    // rt::ArtError when the clip cannot be loaded.
    void init(std::function<void()> ready, const ScreenData& data) override;
    void show(rt::Container& parent) override;
    // The cutscene goes on in the background: the clip and the loops keep running.
    void pause() override;
    void resume() override;
    void remove() override;

    // Ends the cutscene (what a tap on the clip does); only once, and only
    // while it plays.
    void end();

    State state() const { return _state; }
    const std::shared_ptr<rt::Clip>& clip() const { return _clip; }
    const std::shared_ptr<rt::Bitmap>& mask() const { return _mask; }
    const std::shared_ptr<rt::Container>& backdrop() const { return _backdrop; }
    const std::shared_ptr<TextDisplay>& levelTo() const { return _levelTo; }
    const std::shared_ptr<TextDisplay>& hint() const { return _hint; }
    const std::shared_ptr<TextDisplay>& banner() const { return _banner; }
    const std::vector<const SoundData*>& loops() const { return _loops; }
    size_t loopIndex() const { return _loopIndex; }
    SoundUtil::Channel channel() const { return _channel; }

private:
    void onFrameEnd();
    void playLoop();
    void onLoopComplete();
    void stopLoop();

    State _state = State::New;
    CutsceneRequest _request;
    std::shared_ptr<rt::Clip> _clip;
    rt::Container* _parent = nullptr;
    std::shared_ptr<TextDisplay> _levelTo;
    std::shared_ptr<TextDisplay> _hint;
    std::shared_ptr<TextDisplay> _banner;
    std::vector<const SoundData*> _loops;
    std::shared_ptr<rt::Bitmap> _mask;
    std::shared_ptr<rt::Container> _backdrop;  // none when the screen is the picture's shape
    int _previousFrameRate = 60;
    rt::RenderQuality _previousQuality = rt::RenderQuality::Low;
    size_t _loopIndex = 0;
    SoundUtil::Channel _channel = SoundUtil::NO_CHANNEL;
    rt::Connection _tap;
};

}  // namespace zandrel
