/*
 * Keeps one enter-frame listener on the current stage and holds that stage weakly, so stopping
 * after the stage is gone touches nothing.
 */
#include "quorvengine/utils/FrameUpdates.hpp"

#include "runtime/app/App.hpp"

namespace zandrel {

void FrameUpdates::start(std::function<void()> update) {
    // Without this, an earlier listener would keep firing with its id lost.
    stop();
    auto stage = rt::App::current().stagePtr();
    _stage = stage;
    _listener = stage->addEventListener(rt::EventType::EnterFrame, [update = std::move(update)](rt::Event&) { update(); });
}

void FrameUpdates::stop() {
    if (auto stage = _stage.lock(); stage && _listener) stage->removeEventListener(_listener);
    _listener = 0;
    _stage.reset();
}

bool FrameUpdates::running() const { return _listener != 0 && !_stage.expired(); }

}  // namespace zandrel
