/*
 * Brings the game up on a stage, follows the application between background and foreground, and
 * takes everything down again. start() puts the object on the stage and runs startUp(), which
 * connects the process-wide singletons, begins a session and hands the title screen to the
 * switcher. From then on the two life-cycle handlers alternate, each registering the listener for
 * the opposite event. shutDown() undoes the links to the stage and must run while the stage still
 * exists.
 */
#include "Main.hpp"

#include "GameSettings.hpp"
#include "achievements/AchievementReference.hpp"
#include "assignments/AssignmentManager.hpp"
#include "items/ItemHandler.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/Scheduler.hpp"
#include "quorvengine/utils/converter/ArtAhead.hpp"
#include "quorvengine/utils/SoundUtil.hpp"
#include "runtime/app/Analytics.hpp"
#include "runtime/display/Stage.hpp"
#include "screens/Notification.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/game/GameScreenLinks.hpp"
#include "screens/map/MapScreen.hpp"
#include "screens/mixer/MixerScreen.hpp"
#include "screens/network/NetworkResolution.hpp"
#include "screens/network/NetworkSelectionScreen.hpp"
#include "screens/songselection/SongSelectionScreen.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "server/ServerInterface.hpp"
#include "sounds/SoundReference.hpp"
#include "screens/start/StartScreen.hpp"

namespace zandrel {

std::shared_ptr<Main> Main::start(rt::Stage& stage) {
    // A shared pointer has to own the object before startUp() runs, because startUp() calls
    // shared_from_this().
    auto main = std::make_shared<Main>(Enforcer{});
    stage.addChild(main);
    try {
        main->startUp(stage);
    } catch (...) {
        // A start that fails halfway, for example on settings that cannot be loaded, is taken down
        // before the exception goes on to the caller.
        main->shutDown();
        throw;
    }
    return main;
}

// Destruction runs none of the steps of shutDown(), which has to be called beforehand.
Main::~Main() = default;

void Main::wireHooks() {
    ToastHook toast = [](const DisplayableText& text) { Notification::addNotification(text); };
    PlayerData& profile = PlayerData::instance();
    profile.setToastHook(toast);
    profile.setAssignmentReport([](int id, double amount) { AssignmentManager::instance().processAssignment(id, amount); });
    AchievementReference::instance().setToastHook(toast);
    AssignmentManager::instance().setToastHook(toast);
    ItemHandler::instance().setToastHook(toast);
    TransitionScreen::instance().setSwitchDoneHook([] {
        // The name is empty while no profile is loaded, and then there is nothing to check.
        if (PlayerData::instance().name()) AchievementReference::instance().checkAchievements();
    });
}

void Main::shutDown() {
    // _stage doubles as the mark of a running game, so a second call does nothing.
    if (!_stage) return;
    // Goes first, so that no activation or deactivation can resume or pause the switcher while it
    // is being reset.
    _lifeCycleListener.disconnect();
    TransitionScreen::instance().reset();
    Scheduler::instance().reset();
    PopUpHandler::removeIfBuilt();
    ArtAhead::drop();
    Notification::remove();
    SoundUtil::stopAllSFX(false);
    SoundUtil::stopBGM();
    SoundUtil::cleanUp();
    // The profile may go before the server interface at exit.
    ServerInterface::instance().setProfile(nullptr);
    GlobalUtil::instance().setStage(nullptr);
    removeFromParent();
    _stage = nullptr;
}

void Main::linkScreens() {
    // The gig's ways back to the screens it came from.
    GameScreenLinks& links = GameScreenLinks::instance();
    // Only factories are stored here; each call builds a new screen.
    links.map = [] { return std::make_shared<MapScreen>(); };
    links.songList = [] { return std::make_shared<SongSelectionScreen>(); };
    links.mixer = [] { return std::make_shared<MixerScreen>(); };
    links.networkSelection = [] { return std::make_shared<NetworkSelectionScreen>(); };
    links.networkResolution = [](std::function<void()> retry, std::function<void()> exit, int64_t songId, int rating) {
        return std::make_unique<NetworkResolution>(std::move(retry), std::move(exit), static_cast<int>(songId), rating);
    };
}

void Main::startUp(rt::Stage& stage) {
    wireHooks();
    linkScreens();
    // Set before the steps that shutDown() has to undo, since without it shutDown() returns at
    // once.
    _stage = &stage;
    GlobalUtil& g = GlobalUtil::instance();
    g.setStage(&stage);
    g.setScaleFactor();
    // The title's art is rasterised on worker threads while the texts and sounds load.
    ScreenLayout::rasteriseAhead(StartScreen::LAYOUT);
    // Pictures are rasterised beforehand at their best; the stage itself draws plainly.
    stage.quality = rt::RenderQuality::Low;
    stage.inputMode = rt::InputMode::Gesture;
    ServerInterface::instance().setProfile(&PlayerData::instance().serverProfile());
    // Called directly because no Activate event has been listened for yet. It starts the first
    // analytics session and registers the first Deactivate listener.
    onForeground();  // also resumes the switcher, which has no screen yet
    Localization::loadLocalizations();
    // Every sound file and chart is read now, so that a missing one stops the start with its name.
    SoundReference::instance();
    TransitionScreen::instance().init(std::static_pointer_cast<rt::Container>(shared_from_this()));
    TransitionScreen::instance().loadNextScreen(std::make_shared<StartScreen>());
}

void Main::watchForBackground() {
    // The member holds the connection for the one event expected next. The handler captures a
    // plain this, so shutDown() disconnects it before the object can go.
    _lifeCycleListener = _stage->addEventListener(rt::EventType::Deactivate, [this](rt::Event&) { onBackground(); });
}

void Main::watchForForeground() {
    _lifeCycleListener = _stage->addEventListener(rt::EventType::Activate, [this](rt::Event&) { onForeground(); });
}

void Main::onBackground() {
    rt::Analytics::endSession();
    ServerInterface& server = ServerInterface::instance();
    // Progress is sent on the way out only for a logged-in player.
    if (server.loggedIn()) server.submitProfileInfo();
    TransitionScreen::instance().pause();
    watchForForeground();
}

void Main::onForeground() {
    // Takes the identifier from the settings in force, which loads them if nothing has done so yet
    // and throws if that fails.
    rt::Analytics::startSession(GameSettings::current().analyticsId);
    TransitionScreen::instance().resume();
    watchForBackground();
}

}  // namespace zandrel
