#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Container.hpp"
#include "screens/game/ResultPanel.hpp"
#include "screens/misc/PictureBitmap.hpp"
#include "screens/misc/TextButton.hpp"
#include "screens/network/Leaderboards.hpp"
#include "screens/network/RatingDisplay.hpp"

namespace rt {
class TextField;
}

namespace zandrel {

class ScoreTracker;

// The panel that closes a run of a published song: the counts and the score
// counted up, the rank, the star row with which the player rates the song,
// and Submit, Leaderboard, Retry and Exit. It pays nothing and uses no item.
class NetworkResolution : public ResultPanel {
public:
    static constexpr struct {
        const char *rate, *submit, *leaderboard, *submitting, *subsuccess, *subfailure;
    } TEXT{.rate = "vtStr404", .submit = "vtStr483", .leaderboard = "vtStr536", .submitting = "vtStr484",
           .subsuccess = "vtStr571", .subfailure = "vtStr508"};
    static constexpr struct {
        const char *back, *button, *submit, *ranking;
    } ART{.back = "NetworkResolveBack", .button = "ResolutionButton", .submit = "SumbitScoreButton",
          .ranking = "ResolutionRanking"};
    static constexpr const char* NAME_PANEL = "networkResolution";

    enum Tag { EXIT = 1, RETRY, SUBMIT, LEADERBOARD };

    // Built hidden, the star row showing `rating`.
    NetworkResolution(std::function<void()> restart, std::function<void()> exit, int songId, int rating);
    ~NetworkResolution() override;
    NetworkResolution(const NetworkResolution&) = delete;
    NetworkResolution& operator=(const NetworkResolution&) = delete;

    void show(rt::Container& parent, const ScoreTracker& tracker) override;
    void remove() override;

    // For inspection.
    std::shared_ptr<TextButton> button(Tag tag) const;
    const RatingDisplayPtr& stars() const { return _stars; }
    Leaderboards& leaderboards() { return *_leaderboards; }
    int currentRating() const { return _currentRating; }
    int targetRating() const { return _targetRating; }
    int64_t finalScore() const { return _finalScore; }
    int lastRank() const { return _rank; }

private:
    void build();
    void buildButtons(double panelWidth, double panelHeight);
    void onButton(int tag);
    void applyRating();
    void submit();
    void showValues(double progress);
    void setInput(bool on);

    std::function<void()> _restart, _exit;
    int _songId;
    int _currentRating;
    int _targetRating;
    int64_t _finalScore = 0;
    std::array<int64_t, 7> _targets{};  // five grades, combo, score
    int _rank = -1;
    rt::Container* _parent = nullptr;
    RatingDisplayPtr _stars;
    std::vector<std::pair<Tag, std::shared_ptr<TextButton>>> _buttons;
    std::unique_ptr<Leaderboards> _leaderboards;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace zandrel
