#pragma once

#include <memory>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Container.hpp"

namespace rt {
class TextField;
}

namespace zandrel {

// One row of a song's leaderboard: the place and player on the left, the
// score on the right. It takes no clicks.
class LeaderboardItem : public rt::Container {
public:
    static constexpr double HEIGHT = 60;        // design units between rows
    static constexpr double SCORE_RIGHT = 660;  // the score's right edge, from the row's left

    // back: the row's plate, its registration point on the row's top left; may be null.
    explicit LeaderboardItem(const BitmapSequenceItemPtr& back);
    ~LeaderboardItem() override;

    // The score's text is set by the caller; this keeps its right edge in place.
    void setContent(const std::string& place, const std::string& score);

    std::shared_ptr<rt::TextField> username;
    std::shared_ptr<rt::TextField> score;
};

using LeaderboardItemPtr = std::shared_ptr<LeaderboardItem>;

}  // namespace zandrel
