#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/Container.hpp"
#include "runtime/event/Connection.hpp"
#include "screens/HubScreen.hpp"
#include "screens/SharedText.hpp"
#include "screens/TutorialPages.hpp"

namespace zandrel {

class AnimatedBitmapSequence;
class Button;
class TextDisplay;
class Tutorial;

// The training centre: the six members on a stage, each playing its
// rasterised animation with the equipped model and its level's name above
// it. A tap on a member offers the next level for cash; a paid training
// leads to the member's level-up cutscene.
class TrainingScreen : public HubScreen {
public:
    static constexpr struct {
        const char *maxlvl, *costTrainingScreen, *train;
    } TEXT{.maxlvl = "vtStr236", .costTrainingScreen = "vtStr594", .train = "vtStr137"};

    static constexpr const char* ART_BACKGROUND = "TrainingBackground";
    static constexpr const char* ART_DECOR = "TrainingMisc1";
    static constexpr const char* ART_EXIT_BACK = "HQBackButtonBack";
    static constexpr const char* ART_EXIT = "SongListExit";
    static constexpr TutorialPages TUTORIAL{"TutorialScreenTraining", "training"};
    static constexpr const char* USAGE_EVENT = "trainingScreen";

    static constexpr const char* NAME_BACKGROUND = "background";
    static constexpr const char* NAME_DECOR = "decor";
    static constexpr const char* NAME_EXIT_BACK = "exitBack";
    static constexpr const char* NAME_EXIT = "exit";
    static constexpr const char* NAME_CASH = "cash";
    static constexpr const char* NAME_CASH_PLATE = "cashPlate";

    // How the room is drawn: the members' scale and frame rate, the seconds
    // after show before they move, their level names' size, widest width,
    // gap above the member's drawing (over all its frames) and tag (padding,
    // corner, colours, opacity, the rim in the level's colour and the point
    // towards the member's head), the cash line's size, the
    // exit's and the cash line's distance from the screen's edges, and the
    // tutorial button's from the top-right corner, and the ink plate under
    // the cash line (its pad and corner), which keeps the white line legible
    // over the yellow poster behind it. Lengths in design units.
    struct Look {
        double memberScale;
        int memberFps;
        double tickDelay, levelNameSize, levelNameWidth, levelNameGap, levelNamePad, levelNameCorner;
        uint32_t levelNameInk, levelNamePaper;
        double levelNameBackAlpha, levelNameRim, levelNamePoint, cashSize, edge, cornerMargin;
        double cashPlateAlpha, cashPlatePad, cashPlateCorner;
    };
    static constexpr Look LOOK{.memberScale = 0.7, .memberFps = 30, .tickDelay = 2, .levelNameSize = 30,
                               .levelNameWidth = 124, .levelNameGap = 2, .levelNamePad = 4, .levelNameCorner = 10,
                               .levelNameInk = 0x2B2140, .levelNamePaper = 0xF7F3E9, .levelNameBackAlpha = 0.94,
                               .levelNameRim = 2.5, .levelNamePoint = 9, .cashSize = 40, .edge = 20, .cornerMargin = 5,
                               .cashPlateAlpha = 0.82, .cashPlatePad = 8, .cashPlateCorner = 20};
    // The backing of a level name in that colour: ink under a light colour,
    // paper under a dark one (the blue and the violet of the high levels).
    static uint32_t backingFor(uint32_t colour);
    // The level name of a member and its backing are found as the member's
    // name followed by these.
    static constexpr const char* NAME_LEVEL_SUFFIX = "Level";
    static constexpr const char* NAME_LEVEL_BACK_SUFFIX = "LevelBack";

    // One member of the band, in build order.
    struct Member {
        const char* name;      // the piece's name on the screen and its member animation
        const char* clip;      // the member's training clip
        int type;              // instrument type
        double x, y;           // design units from the screen centre, times bgScaleFactor
        const char* nameId;
        const char* cutscene;  // the level-up cutscene clip
    };
    static const std::array<Member, 6> MEMBERS;

    // What a tap on a member leads to.
    enum class Offer {
        HighestLevel,   // nothing to buy
        NotEnoughCash,  // the price is above the cash
        Training,       // the question is asked
    };

    static constexpr int HIGHEST_LEVEL = 10;
    // The price of training from `level` to the next.
    static int64_t price(int level) { return 200LL * level + 400LL * (level - 1); }
    // The colour of a level's name: black for a level outside 1 to 10.
    static uint32_t getColor(int level);
    // Levels outside 1 to 9 have no next level to sell (a level below 1 would
    // otherwise have a price below nothing, paying the player to train).
    static Offer offerFor(int level, int64_t cash);
    // A training paid for: the price taken and the type's level raised, in
    // one save. False, with nothing changed, when either is refused or the
    // profile cannot be written.
    static bool train(int type, int64_t price);

    TrainingScreen();
    ~TrainingScreen() override;

    void init(std::function<void()> ready, const ScreenData& data) override;
    void show(rt::Container& parent) override;
    void remove() override;

    // For inspection; empty before init and after remove.
    const std::vector<std::shared_ptr<AnimatedBitmapSequence>>& members() const { return _members; }
    const std::shared_ptr<rt::Container>& container() const { return _main; }
    bool inputEnabled() const { return _enabled; }
    const std::shared_ptr<Tutorial>& tutorial() const { return _tutorial; }

    // A tap on the member of that row of MEMBERS (what the member's listener calls).
    void onMember(size_t row);

private:
    enum Tag { EXIT = 1 };

    void addBandMember(size_t row);
    void addLevelName(const Member& m, AnimatedBitmapSequence& member);
    void addDecorAndExit();
    void showPopUp(const char* nameId, int type);
    void onGoToTraining();
    void onButton(Button& button);
    void update();
    void disableAll();
    void enableAll();

    std::shared_ptr<rt::Container> _main;
    rt::Container* _parent = nullptr;
    std::vector<std::shared_ptr<AnimatedBitmapSequence>> _members;
    std::vector<rt::Connection> _memberTaps;
    std::shared_ptr<Button> _exit;
    std::shared_ptr<Tutorial> _tutorial;
    rt::Connection _tick;
    bool _enabled = true;
    bool _leaving = false;
    // The training on offer.
    std::string _sceneClass;
    int64_t _price = 0;
    int _type = -1;
    std::string _memberName;
    int64_t _previousTick = 0;
};

}  // namespace zandrel
