#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <memory>

#include "runtime/display/DisplayFwd.hpp"

namespace zandrel {

class BitmapSequenceItem;
class PictureBitmap;
class ScoreTracker;
class TextDisplay;

// What the performance screen asks of the panel that closes a run: opened
// at each song end over the screen's parent, removed with the screen. The
// panels share how they come and go, the count and score texts, and the
// rank's badge and remark.
class ResultPanel {
public:
    static constexpr double GROW_SECONDS = 0.7;
    static constexpr double BADGE_DELAY = 1.5;
    static constexpr double BADGE_SECONDS = 0.5;
    // The rank's remark, the best rank's first.
    static constexpr const char* REMARKS[] = {"vtStr338", "vtStr179", "vtStr502", "vtStr252", "vtStr564"};
    static constexpr int RANK_COUNT = static_cast<int>(std::size(REMARKS));

    // Picture index 0 to 4 of the rank of a final percentage (0 is the best).
    static int rankOf(int percentage);
    // The remark's localisation id of a rank.
    static const char* remarkOf(int rank);

    virtual ~ResultPanel() = default;
    virtual void show(rt::Container& parent, const ScoreTracker& tracker) = 0;
    virtual void remove() = 0;
    // Shrinks the open panel away; a closed one stays as it is.
    void hide();

    bool isOpen() const { return _open; }
    const std::shared_ptr<rt::Container>& main() const { return _main; }
    // The count texts (five grades, combo) and the score's text as shown.
    const std::array<std::shared_ptr<rt::TextField>, 6>& countFields() const { return _countFields; }
    const std::shared_ptr<rt::TextField>& scoreField() const { return _scoreField; }
    const std::shared_ptr<rt::TextField>& remark() const { return _remark; }
    const std::shared_ptr<rt::Container>& badge() const { return _badgeHolder; }

protected:
    // How the remark is set, in design units from the panel's centre: at
    // `size`, or smaller in steps of 2 down to `minSize` until it takes at
    // most `lines` lines; centred on (x, y) and kept between `top` and `bottom`.
    struct RemarkFit {
        double size, minSize;
        int lines;
        double x, y, top, bottom;
    };

    // Dims the parent, puts the panel on top and grows it from nothing (back easing).
    static void growOver(rt::Container& parent, const std::shared_ptr<rt::Container>& panel);
    // Takes the dimming away and shrinks the panel to nothing, then detaches it.
    static void shrinkAway(const std::shared_ptr<rt::Container>& panel);
    // The rank's badge grows in and its remark fades in once the count-up has run a while.
    static void revealRank(const std::shared_ptr<rt::Container>& badge, const std::shared_ptr<rt::TextField>& remark);

    // The badge's holder on the panel, empty, its pictures cut from `art` at `scale`.
    rt::Container& addBadge(const char* art, double scale);
    // The rank's picture in the badge and its remark in the remark's text,
    // set as `_remarkFit` says; one still taller than the room is shrunk whole.
    void setRank(int rank);
    // A label on the panel centred between x `left` and `right` (design
    // units), shrunk to their distance so it keeps clear of what stands beyond.
    TextDisplay& addLabelBetween(const char* id, double size, uint32_t colour, bool shadow, double left, double right,
                                 double y);
    // Closes the panel's level of the dimmer if it is open, lets go of the
    // pieces held here and stops the tweens of everything on the panel.
    void releasePanel();

    bool _open = false;
    std::shared_ptr<rt::Container> _main;
    std::array<std::shared_ptr<rt::TextField>, 6> _countFields;
    std::shared_ptr<rt::TextField> _scoreField;
    std::shared_ptr<rt::TextField> _remark;
    RemarkFit _remarkFit{};
    std::shared_ptr<rt::Container> _badgeHolder;
    std::shared_ptr<PictureBitmap> _badge;
    std::array<std::shared_ptr<BitmapSequenceItem>, RANK_COUNT> _badges;

private:
    void fitRemark();
};

}  // namespace zandrel
