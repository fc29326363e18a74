#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "quorvengine/utils/PressTravel.hpp"
#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/event/Connection.hpp"
#include "screens/mixer/MixerButton.hpp"

namespace zandrel {

class ScrollingUtil;

// The tray at the mixer's right edge: the owned loops of one instrument type
// as buttons in a column that scrolls vertically. It slides in when shown and
// out when hidden; a loop picked up from it goes to the pick-up handler.
class MixerSampleTab {
public:
    static constexpr const char* NAME = "sampleTab";

    explicit MixerSampleTab(MixerButton::SampleReturn onGetSample);
    ~MixerSampleTab();
    MixerSampleTab(const MixerSampleTab&) = delete;
    MixerSampleTab& operator=(const MixerSampleTab&) = delete;

    // The owned loops of the type, the arrow at rowY (screen pixels); the
    // first call adds the tab to the parent.
    void show(rt::Container& parent, int type, double rowY);
    void hide();
    void remove();

    const std::shared_ptr<rt::Container>& root() const { return _main; }
    const std::vector<MixerButtonPtr>& buttons() const { return _buttonList; }
    // The buttons in view, in slot order.
    int shownCount() const { return _shown; }
    int type() const { return _type; }
    double columnY() const;
    double backgroundTop() const { return _bgTop; }
    double lastPosition() const { return _lasPos; }
    double shownX() const;

private:
    void actualShow(int type, double rowY);
    void slideTo(double x, double seconds, std::function<void()> then = nullptr);
    double hiddenX() const;
    void onScroll(double delta);
    void listenForPress();

    std::shared_ptr<rt::Container> _main;
    std::shared_ptr<rt::Container> _bgHolder;
    std::shared_ptr<PictureBitmap> _bg;
    std::shared_ptr<PictureBitmap> _arrow;
    std::shared_ptr<rt::Container> _buttonHolder;
    std::vector<MixerButtonPtr> _buttonList;
    std::vector<BitmapSequenceItemPtr> _holders, _arrows;
    BitmapSequenceItemPtr _up, _down;
    std::vector<BitmapSequenceItemPtr> _gameInst;
    std::unique_ptr<ScrollingUtil> _scrollUtil;
    PressTravel _travel;
    MixerButton::SampleReturn _onGetSample;
    rt::Connection _press, _move, _release, _out;
    double _scale = 1;
    double _bgTop = 0, _bgLeft = 0, _width = 0;
    double _lasPos = 0;
    int _shown = 0;
    int _type = -1;
};

}  // namespace zandrel
