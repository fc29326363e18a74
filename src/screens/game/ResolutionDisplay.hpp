#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/display/DisplayFwd.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/SharedText.hpp"
#include "screens/misc/Button.hpp"
#include "screens/misc/PictureBitmap.hpp"
#include "screens/misc/PopUpButton.hpp"
#include "screens/game/GigEnd.hpp"
#include "screens/game/ResultPanel.hpp"
#include "screens/misc/RankingDisplay.hpp"

namespace zandrel {

class ScoreTracker;
class TextDisplay;

// The panel that closes a run: the counts and the score counted up, the
// rank's badge and remark and, in a gig, the pay and the fame change.
// Outside gigs it pays nothing and offers Retry.
class ResolutionDisplay : public ResultPanel {
public:
    // The count rows' labels are the grades' own words, then this.
    static constexpr struct {
        const char *maxcombo, *totalscore, *youearned, *prmode;
    } TEXT{.maxcombo = "vtStr306", .totalscore = "vtStr517", .youearned = "vtStr557", .prmode = "vtStr379"};
    // The label of a count row: the five grades' words, then the longest combo.
    static const char* rowLabel(int row);

    // The panel and its pieces; places in design units from the panel's centre.
    static constexpr PanelPiece PANEL{"resolution", "ResolutionBack"};
    static constexpr PanelPiece STARS{"resolutionStars", "NetworkStar", -96, 196};
    static constexpr PanelPiece BADGE{"resolutionBadge", "ResolutionRanking", 175, -70};
    static constexpr PanelPiece EXIT_BUTTON{"resolutionExit", "MapPopUpButton", 255, 200, "vtStr180"};
    static constexpr PanelPiece RETRY_BUTTON{"resolutionRetry", "MapPopUpButton", 95, 200, "vtStr416"};
    static constexpr const char* NAME_PAY = "resolutionPay";
    static constexpr const char* NAME_FAME = "resolutionFame";

    // The pay's score term divides by 2000 - S; S above this counts as this.
    static constexpr int MAX_PAID_GOOD_NOTES = 1999;
    // A venue that costs nothing pays as if it cost this.
    static constexpr int FREE_VENUE_COST = 10;

    using RetryCallback = std::function<void()>;
    using ExitCallback = std::function<void(Button&)>;

    // --- The arithmetic of a result, in the order the game has always used ---

    // The final score raised by an equipped score item of that modifier (0: none), truncated.
    static int64_t bonusScore(int64_t finalScore, double scoreModifier);
    // A gig's pay: cost c (0 counts as FREE_VENUE_COST), final percentage p,
    // S the PERFECT, GREAT and GOOD notes together, F the final score.
    static int64_t pay(int cost, int percentage, int goodNotes, int64_t finalScore);
    // The signed fame change of a gig at a venue of base fame b, for a
    // profile at fame F0, with final percentage p.
    static double fameChange(double baseFame, double fame, int percentage);
    // The decimal text with "0" in front up to the width; never cut.
    static std::string zeroPad(int64_t value, int width);

    // --- The panel ---

    // Built hidden; the gig flag decides whether it pays or offers Retry, the
    // franchise flag whether a gig's run counts for assignments.
    ResolutionDisplay(RetryCallback retry, ExitCallback exit, bool gig, bool franchise = false);
    ~ResolutionDisplay() override;
    ResolutionDisplay(const ResolutionDisplay&) = delete;
    ResolutionDisplay& operator=(const ResolutionDisplay&) = delete;

    // Opens over `parent` for the run `tracker` holds; in a gig it settles the
    // gig's end (GigEnd). One the profile could not store is tried again at
    // Exit, which leaves only once it is stored; the player is told each time.
    void show(rt::Container& parent, const ScoreTracker& tracker) override;
    void remove() override;

    // What the last opening showed and paid, for the screen's checks and tests.
    int64_t lastPay() const { return _lastPay; }
    int64_t lastScore() const { return _lastScore; }
    int lastRank() const { return _lastRank; }
    const std::shared_ptr<rt::TextField>& payLine() const { return _payLine; }
    const PopUpButtonPtr& exitButton() const { return _exit; }
    const PopUpButtonPtr& retryButton() const { return _retry; }
    const RankingDisplayPtr& stars() const { return _stars; }
    // Whether the last gig's end is stored (always true outside a gig).
    bool settled() const { return !_gig || _outcome.stored; }

    // The displayed integers the count-up moves.
    int _perfect = 0, _great = 0, _good = 0, _bad = 0, _miss = 0, _combo = 0;
    int64_t _score = 0;

private:
    void build();
    void showCounts();
    void payAndFame();
    void onExit(Button& button);
    void tellUnsaved();
    void placePayLine();

    RetryCallback _retryCallback;
    ExitCallback _exitCallback;
    bool _gig;
    bool _franchise;
    GigEnd::Run _run;
    GigEnd::Outcome _outcome;
    double _panelWidth = 0;
    double _panelHeight = 0;
    double _payCentreX = 0;
    std::shared_ptr<rt::TextField> _payLine;
    RankingDisplayPtr _stars;
    PopUpButtonPtr _exit;
    PopUpButtonPtr _retry;
    int64_t _lastPay = 0;
    int64_t _lastScore = 0;
    int _lastRank = -1;
};

}  // namespace zandrel
