#pragma once

#include <array>
#include <memory>
#include <vector>

#include "quorvengine/utils/DisplayPool.hpp"
#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Container.hpp"
#include "score/ScoreDisplay.hpp"
#include "score/ScoreReference.hpp"

namespace zandrel {

// The grade words of a gig: five pictures made once, and a pool of pop-ups.
class ScoreDisplayHandler {
public:
    static constexpr int POOL_SIZE = 20;
    static constexpr double FONT_SIZE = 40;  // design units

    explicit ScoreDisplayHandler(std::shared_ptr<rt::Container> layer);
    ~ScoreDisplayHandler();
    ScoreDisplayHandler(const ScoreDisplayHandler&) = delete;
    ScoreDisplayHandler& operator=(const ScoreDisplayHandler&) = delete;

    // The grade's word centred at (x, y) on the layer, on top of everything there.
    void showScore(int grade, int x, int y);
    // One frame of every live pop-up.
    void update();
    void remove();

    const BitmapSequenceItemPtr& picture(int grade) const;
    int liveCount() const { return static_cast<int>(_live.size()); }
    int idleCount() const { return _pool.idleCount(); }
    int popUpsMade() const { return _made; }

private:
    using PopUpPtr = std::shared_ptr<ScoreDisplay>;

    PopUpPtr makePopUp();
    void scoreCallback(ScoreDisplay& popUp);

    std::shared_ptr<rt::Container> _layer;
    std::array<BitmapSequenceItemPtr, ScoreReference::GRADE_COUNT> _pictures;
    DisplayPool<ScoreDisplay> _pool;
    std::vector<PopUpPtr> _live;
    int _made = 0;
};

}  // namespace zandrel
