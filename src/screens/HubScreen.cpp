/*
 * Stops and restarts the hub's sound without touching screen state, so init may come later.
 */
#include "screens/HubScreen.hpp"

#include "quorvengine/utils/SoundUtil.hpp"

namespace zandrel {

void HubScreen::pause() {
    SoundUtil::stopAllSFX();
    SoundUtil::stopBGM();
}

void HubScreen::resume() { SoundUtil::playBGM(BGM_HUB); }

}  // namespace zandrel
