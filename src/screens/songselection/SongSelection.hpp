#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "quorvengine/DisplayableText.hpp"
#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/display/Event.hpp"

namespace zandrel {

class PictureBitmap;
class TextDisplay;

// One row of the song list: the title, the difficulty label and its stars.
// A click chooses it (dark title on the chosen picture) and reports its id;
// a chosen row takes no clicks until unToggle brings it back to rest.
class SongSelection : public rt::Container {
public:
    using Callback = std::function<void(int id)>;

    static constexpr double TITLE_SIZE = 20;
    static constexpr double TITLE_LEFT = 0.08;   // of the row's width, from its left end
    static constexpr double LABEL_RIGHT = 0.2;   // the label's centre, of the width from the right end
    static constexpr double STAR_GAP = 2;        // between stars, times the scale
    static constexpr double STAR_PILL_PAD = 3;   // the ink pill under the stars, beyond them, times the scale
    static constexpr uint32_t STAR_PILL_RGB = 0x2B2140;
    static constexpr double STAR_PILL_ALPHA = 0.6;

    SongSelection(BitmapSequenceItemPtr rest, BitmapSequenceItemPtr chosen, const DisplayableText& title, int id,
                  Callback select, double scale, BitmapSequenceItemPtr labelWhite, BitmapSequenceItemPtr labelBlack,
                  BitmapSequenceItemPtr star, int stars);
    ~SongSelection() override;

    void unToggle();
    void remove();

    bool isChosen() const { return _chosen; }
    int starCount() const { return static_cast<int>(_stars.size()); }
    const DisplayableText& title() const { return _title; }

    const int id;

private:
    void onClick();
    void showState();

    DisplayableText _title;
    Callback _select;
    BitmapSequenceItemPtr _restPicture, _chosenPicture, _labelWhite, _labelBlack;
    std::shared_ptr<PictureBitmap> _back, _label;
    std::shared_ptr<TextDisplay> _whiteTitle, _blackTitle;
    std::vector<std::shared_ptr<PictureBitmap>> _stars;
    rt::Connection _click;
    bool _chosen = false;
    bool _removed = false;
};

using SongSelectionPtr = std::shared_ptr<SongSelection>;

}  // namespace zandrel
