/*
 * Builds and runs the room where band members are trained for cash. init queues the building as
 * scheduler jobs, show attaches the root and starts the frame tick after a delay, and remove
 * undoes both. A tap goes from onMember to showPopUp, which leaves the chosen training in
 * _sceneClass, _price, _type and _memberName; onGoToTraining reads them after a Yes, pays through
 * train and loads the cutscene. Two flags steer input: _enabled is off while a pop-up or the
 * tutorial is open, and _leaving, once set, keeps enableAll from switching input on again.
 */
#include "screens/training/TrainingScreen.hpp"

#include <cmath>

#include "instruments/InstrumentReference.hpp"
#include "lprintf.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/Scheduler.hpp"
#include "quorvengine/utils/SoundUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/app/Analytics.hpp"
#include "runtime/app/App.hpp"
#include "runtime/art/ArtError.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/ScreenRequests.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/Tutorial.hpp"
#include "screens/game/BackgroundReference.hpp"
#include "screens/map/MapScreen.hpp"
#include "screens/misc/AnimatedBitmapSequence.hpp"
#include "screens/misc/Button.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/misc/RimmedPlate.hpp"
#include "screens/misc/TextDisplay.hpp"
#include "screens/training/MemberTrainingDisplay.hpp"

namespace zandrel {

// Row order is also stacking order, since each member is added to the root in turn. The row number
// is what a tap hands to onMember, so it indexes this table; it need not match an index in
// _members, which skips a member that yielded no animation.
const std::array<TrainingScreen::Member, 6> TrainingScreen::MEMBERS = {{
    {"orrik", "TrainingBassGuitar", InstrumentReference::BASS_GUITAR, -80.8, 42.15, "vtStr267", "TrainingOrrikCutscene"},
    {"kesh", "TrainingDrums", InstrumentReference::DRUMS, 138.45, 48.2, "vtStr060", "TrainingKeshCutscene"},
    {"yenna", "TrainingTambourine", InstrumentReference::TAMBOURINE, -278.1, 112.05, "vtStr587",
     "TrainingYennaCutscene"},
    {"quessa", "TrainingKeyboard", InstrumentReference::KEYBOARD, 265.05, 108.65, "vtStr357",
     "TrainingQuessaCutscene"},
    {"ildra", "TrainingElectricGuitar", InstrumentReference::ELECTRIC_GUITAR, 32.95, 143, "vtStr389",
     "TrainingIldraCutscene"},
    {"tev", "TrainingAcousticGuitar", InstrumentReference::ACOUSTIC_GUITAR, -163.35, 164.4, "vtStr576",
     "TrainingTevCutscene"},
}};

namespace {

// Entry level - 1 belongs to a level. Raising HIGHEST_LEVEL without adding entries still compiles
// and fills the rest with 0, which is black.
constexpr uint32_t LEVEL_COLOURS[TrainingScreen::HIGHEST_LEVEL] = {
    0xFFFFFF, 0xFF9900, 0x00FF99, 0x9900FF, 0xFF00FF, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF,
};

std::string money(int64_t amount) { return Localization::numberFormat(static_cast<double>(amount)); }

}  // namespace

uint32_t TrainingScreen::getColor(int level) {
    return level >= 1 && level <= HIGHEST_LEVEL ? LEVEL_COLOURS[level - 1] : 0x000000;
}

// Pure blue gives 0.0722 and the violet 0x9900FF about 0.14, both under 0.18, so they get paper.
// Pure red gives 0.2126 and gets ink.
uint32_t TrainingScreen::backingFor(uint32_t colour) {
    // Relative luminance; below this the colour reads better on paper than on ink.
    constexpr double DARK = 0.18;
    // The shift picks the channel (16 red, 8 green, 0 blue); the power 2.2 approximates the sRGB
    // curve, because the luminance weights apply to linear light.
    auto linear = [colour](int shift) { return std::pow(((colour >> shift) & 0xFF) / 255.0, 2.2); };
    const double luminance = 0.2126 * linear(16) + 0.7152 * linear(8) + 0.0722 * linear(0);
    return luminance < DARK ? LOOK.levelNamePaper : LOOK.levelNameInk;
}

// The range test comes first, so that price is not consulted for a level without a next one:
// price(0) would be -400. Cash equal to the price is enough: level 3 costs 600 + 800 = 1400, and
// 1400 in cash gives Training.
TrainingScreen::Offer TrainingScreen::offerFor(int level, int64_t cash) {
    if (level >= HIGHEST_LEVEL || level < 1) return Offer::HighestLevel;
    return price(level) > cash ? Offer::NotEnoughCash : Offer::Training;
}

TrainingScreen::TrainingScreen() = default;
TrainingScreen::~TrainingScreen() = default;

void TrainingScreen::init(std::function<void()> ready, const ScreenData&) {
    const GlobalUtil& g = GlobalUtil::instance();
    _main = std::make_shared<rt::Container>();
    auto background = ScreenLayout::picture(ART_BACKGROUND, g.bgScaleFactor, true);
    background->name = NAME_BACKGROUND;
    background->x = g.fullScreenWidth / 2.0;
    background->y = g.fullScreenHeight / 2.0;
    _main->addChild(background);

    // One member a frame, so that the switcher's circle stays smooth. The jobs
    // hold the root weakly: a screen removed while building ignores them.
    std::weak_ptr<rt::Container> root = _main;
    // The jobs capture a bare this and touch it only after the lock succeeds; that works because
    // remove drops _main. The decor job is queued after the members so that it is stacked above
    // them.
    Scheduler& jobs = Scheduler::instance();
    for (size_t row = 0; row < MEMBERS.size(); ++row)
        jobs.addJob([this, root, row] {
            if (root.lock()) addBandMember(row);
        });
    jobs.addJob([this, root] {
        if (root.lock()) addDecorAndExit();
    });

    // Input goes off before the pages open and comes back through the callback given to
    // showTutorial.
    _tutorial = std::make_shared<Tutorial>(TUTORIAL.clip, [this](ClickableObject&) {
        disableAll();
        _tutorial->showTutorial([this] { enableAll(); });
    });
    jobs.startProcess(std::move(ready));
}

void TrainingScreen::addBandMember(size_t row) {
    const Member& m = MEMBERS[row];
    BackgroundReference::MemberList added;
    BackgroundReference::addMember(*_main, added, m.clip, m.type, m.x, m.y, LOOK.memberScale, LOOK.memberFps);
    // With no animation there is nothing to tap or to measure, so the row gets neither a listener
    // nor a level name.
    if (added.empty()) return;
    const auto& member = added.front();
    member->name = m.name;
    _memberTaps.push_back(member->addEventListener(rt::EventType::Click, [this, row](rt::Event&) { onMember(row); }));
    _members.push_back(member);

    addLevelName(m, *member);
}

namespace {

// Everything the member draws over all its frames: its level name must
// clear the highest of them, not just the first.
rt::Rect drawnBounds(AnimatedBitmapSequence& member, const rt::DisplayObject& space) {
    rt::Rect all;
    // The bounds are taken in the coordinates of space, so the caller can place things there
    // directly. This moves the member's playhead, hence the rewind to frame 0 and the play call
    // afterwards.
    for (int k = 0; k < member.totalFrames(); ++k) {
        member.gotoAndStop(k);
        all = all.united(member.getBounds(&space));
    }
    member.gotoAndStop(0);
    member.play();
    return all;
}

}  // namespace

// The level name sits on a backing just above the member's head, so that it
// reads on the light window and belongs plainly to that member.
void TrainingScreen::addLevelName(const Member& m, AnimatedBitmapSequence& member) {
    const GlobalUtil& g = GlobalUtil::instance();
    const double s = g.bgScaleFactor;
    // The level is read once, while building. A successful training leaves this screen, so the
    // label is not refreshed here.
    const int level = PlayerData::instance().getInstrumentLevel(m.type);
    auto label = std::make_shared<TextDisplay>(PlayerData::getLevelName(level), LOOK.levelNameSize, getColor(level), s,
                                               0.7, false, LOOK.levelNameWidth);
    label->name = std::string(m.name) + NAME_LEVEL_SUFFIX;
    // Measured in the label's own coordinates. The backing is drawn around the same origin, so
    // giving both objects one position keeps them aligned.
    const rt::Rect text = label->getBounds(label.get());
    const double pad = LOOK.levelNamePad * s, rim = LOOK.levelNameRim * s, point = LOOK.levelNamePoint * s;
    const double corner = LOOK.levelNameCorner * s;
    const rt::Rect plate{text.x - pad, text.y - pad, text.width + 2 * pad, text.height + 2 * pad};
    const double middle = text.x + text.width / 2, bottom = plate.y + plate.height;
    auto back = std::make_shared<rt::Shape>();
    back->name = std::string(m.name) + NAME_LEVEL_BACK_SUFFIX;
    back->pointerEnabled = false;
    // A tag rimmed in the level's colour, pointing down at its member.
    back->beginFill(getColor(level), LOOK.levelNameBackAlpha);
    back->drawPolygon({{middle - point, bottom}, {middle + point, bottom}, {middle, bottom + point + rim}});
    RimmedPlate::draw(*back, plate,
                      {.corner = corner, .rim = rim, .rimRgb = getColor(level), .faceRgb = backingFor(getColor(level)),
                       .alpha = LOOK.levelNameBackAlpha});

    const rt::Rect body = drawnBounds(member, *_main);
    label->x = back->x = member.x;
    // Solves for the label position that puts the tip of the point levelNameGap above the highest
    // drawn frame. At s = 1 the text's bottom edge ends 2 + 9 + 2.5 + 4 = 17.5 above the member's
    // drawing: gap, point, rim and pad.
    label->y = back->y = body.y - LOOK.levelNameGap * s - point - rim - pad - (text.y + text.height);
    // The backing goes in first, so that the text lies over it.
    _main->addChild(back);
    _main->addChild(label);
}

void TrainingScreen::addDecorAndExit() {
    const GlobalUtil& g = GlobalUtil::instance();
    const double sf = g.scaleFactor, w = g.fullScreenWidth, h = g.fullScreenHeight;
    auto decor = ScreenLayout::picture(ART_DECOR, g.bgScaleFactor, false);
    decor->name = NAME_DECOR;
    decor->x = w / 2 + 368.6 * g.bgScaleFactor;
    decor->y = h / 2 + 174.6 * g.bgScaleFactor;
    _main->addChild(decor);

    auto back = ScreenLayout::picture(ART_EXIT_BACK, sf, false);
    back->name = NAME_EXIT_BACK;
    back->x = w;
    back->y = h;
    _main->addChild(back);

    auto frames = BitmapSequenceConverter::artFrames(ART_EXIT, sf, sf);
    // Both frames are indexed just below, so a shorter sequence has to stop here.
    if (frames.size() < 2) throw rt::ArtError(std::string(ART_EXIT) + ": the exit button needs two frames");
    _exit = std::make_shared<Button>(frames[0], frames[1], [this](Button& b) { onButton(b); }, EXIT);
    _exit->name = NAME_EXIT;
    _main->addChild(_exit);
    // The button is added first and then shifted by its measured bounds, so its art may have any
    // origin. With w = 1000, sf = 1 and a right edge at 150, x grows by 1000 - 20 - 150 = 830 and
    // the edge lands at 980.
    const rt::Rect eb = _exit->getBounds(_main.get());
    _exit->x += w - LOOK.edge * sf - (eb.x + eb.width);
    _exit->y += h - LOOK.edge * sf - (eb.y + eb.height);
    _exit->activate();

    auto cash = std::make_shared<TextDisplay>(
        DisplayableText({SharedText::MONEY, " $ ", money(PlayerData::instance().cash())}), LOOK.cashSize, 0xFFFFFF, sf, 0.7, false);
    cash->name = NAME_CASH;
    _main->addChild(cash);
    // Placed by its text; the plate reaches past that corner by its pad.
    const rt::Rect cb = cash->getBounds(_main.get());
    cash->x += LOOK.edge * sf - cb.x;
    cash->y += LOOK.edge * sf - cb.y;
    // Added after the text was measured and moved, so the pad does not shift the text. At sf = 1
    // the text starts at 20 and the plate at 12.
    cash->addPlate(NAME_CASH_PLATE, LOOK.levelNameInk, LOOK.cashPlateAlpha, LOOK.cashPlatePad * sf,
                   LOOK.cashPlateCorner * sf);
}

void TrainingScreen::show(rt::Container& parent) {
    _parent = &parent;
    parent.addChild(_main);
    // Gives the first update a real time to subtract; otherwise its difference would be taken from
    // 0.
    _previousTick = rt::App::current().clock().nowMs();
    // Owned by the root, so that remove cancels a start still pending.
    rt::Tween::delayedCall(_main.get(), LOOK.tickDelay, [this] { _tick = GlobalUtil::everyFrame([this] { update(); }); });

    // The tutorial attaches to the parent and not to the root, which is why disableAll and
    // enableAll pass it alongside _main.
    _tutorial->attach(parent, Anchor::TopRight, LOOK.cornerMargin, TUTORIAL, [this] { disableAll(); },
                      [this] { enableAll(); });
    SoundUtil::playBGM(BGM_HUB);
    rt::Analytics::event(USAGE_EVENT);
}

void TrainingScreen::update() {
    const int64_t now = rt::App::current().clock().nowMs();
    // Members advance by elapsed milliseconds, so their speed follows the clock and not the
    // screen's frame rate.
    const int elapsed = static_cast<int>(now - _previousTick);
    for (const auto& member : _members) member->update(elapsed);
    _previousTick = now;
}

void TrainingScreen::onMember(size_t row) {
    // The method is public, so it checks the row and the input flag itself.
    if (row >= MEMBERS.size() || !_enabled) return;
    _sceneClass = MEMBERS[row].cutscene;
    showPopUp(MEMBERS[row].nameId, MEMBERS[row].type);
}

void TrainingScreen::showPopUp(const char* nameId, int type) {
    // Input goes off before any pop-up opens. Each closing callback turns it on again except Yes,
    // which leaves that to onGoToTraining.
    disableAll();
    const int level = PlayerData::instance().getInstrumentLevel(type);
    const int64_t cost = price(level);
    PopUpHandler& popUp = PopUpHandler::instance();
    switch (offerFor(level, PlayerData::instance().cash())) {
        case Offer::HighestLevel:
            popUp.showNotification(*_parent, DisplayableText({nameId, " ", TEXT.maxlvl}), [this] { enableAll(); });
            return;
        case Offer::NotEnoughCash:
            popUp.showNotification(*_parent,
                                   DisplayableText({SharedText::NO_MONEY, "\n", TEXT.costTrainingScreen, " $ ", money(cost)}),
                                   [this] { enableAll(); });
            return;
        case Offer::Training:
            break;
    }
    // The quoted price is kept, so that a Yes charges the amount named in the question.
    _price = cost;
    _type = type;
    _memberName = nameId;
    const std::string question =
        lprintf(TEXT.train, {{"cost", "$" + money(cost)}, {"member", Localization::getTranslation(nameId)}});
    popUp.showConfirmation(*_parent, question, [this] { onGoToTraining(); }, [this] { enableAll(); });
}

bool TrainingScreen::train(int type, int64_t price) {
    PlayerData& p = PlayerData::instance();
    // The && chain stops at the first refusal: a negative or unaffordable price never reaches
    // setCash. The cash is already lowered when levelUpInstrument runs, so a refusal there relies
    // on commit to restore it. With 1500 in cash and a price of 1400, 100 remains.
    return p.commit([&] { return price >= 0 && price <= p.cash() && p.setCash(p.cash() - price) && p.levelUpInstrument(type); });
}

void TrainingScreen::onGoToTraining() {
    // A second Yes after a successful one would otherwise pay again.
    if (_leaving) return;
    PlayerData& p = PlayerData::instance();
    if (!train(_type, _price)) {
        // Nothing was paid or learnt: the player stays here and is told why.
        PopUpHandler::instance().showNotification(*_parent, p.saveFailed() ? SharedText::UNSAVED : SharedText::NO_MONEY,
                                                  [this] { enableAll(); });
        return;
    }
    // Set only after the payment succeeded: on failure enableAll must still be able to restore
    // input.
    _leaving = true;
    // Read after train, so the usage event and the cutscene both get the new level.
    const int level = p.getInstrumentLevel(_type);
    rt::Analytics::event(USAGE_EVENT, InstrumentReference::getString(_type), std::to_string(level));
    CutsceneRequest request{_sceneClass, level, _memberName, _type};
    TransitionScreen::instance().loadNextScreen(std::make_shared<MemberTrainingDisplay>(),
                                                ScreenRequests::encode(request));
}

void TrainingScreen::onButton(Button& button) {
    if (button.tag != EXIT || !_enabled || _leaving) return;
    // Set before the next screen loads, so a further tap or a late enableAll has no effect.
    _leaving = true;
    disableAll();
    TransitionScreen::instance().loadNextScreen(std::make_shared<MapScreen>());
}

void TrainingScreen::disableAll() {
    // The flag backs up the display-level switch, since onMember and onButton test it themselves.
    _enabled = false;
    ScreenLayout::setInput(_main.get(), _tutorial.get(), false);
}

void TrainingScreen::enableAll() {
    if (_leaving) return;  // after Yes or the exit the screen stays off until it is removed
    _enabled = true;
    ScreenLayout::setInput(_main.get(), _tutorial.get(), true);
}

void TrainingScreen::remove() {
    // The tick goes first, so that update no longer runs over members about to be released.
    // Tearing down the root cancels a delayed start, and resetting _main makes build jobs still
    // queued do nothing. The null test allows a call before init or a repeated one.
    _tick = {};
    _memberTaps.clear();
    ScreenLayout::release(_members, _exit, _tutorial);
    if (_main) rt::Tween::teardown(*_main);
    _main.reset();
    _parent = nullptr;
}

}  // namespace zandrel
