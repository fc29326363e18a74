/*
 * Registers listeners on the game's stage and keeps their ids so that clear can take them off
 * together. The stage is held weakly, so one that is already gone is skipped.
 */
#include "screens/misc/StageListener.hpp"

#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/app/App.hpp"
#include "runtime/display/Stage.hpp"

namespace zandrel {

rt::Stage& StageListener::stage() {
    if (rt::Stage* s = GlobalUtil::instance().stage()) return *s;
    return rt::App::current().stage();
}

void StageListener::add(rt::EventType type, std::function<void(rt::Event&)> listener) {
    rt::Stage& s = stage();
    auto shared = std::static_pointer_cast<rt::Stage>(s.shared_from_this());
    // The ids belong to one stage, so the old listeners go before another stage is recorded.
    if (_stage.lock() != shared) {
        clear();
        _stage = shared;
    }
    _ids.push_back(s.addEventListener(type, std::move(listener)));
}

void StageListener::clear() {
    if (auto s = _stage.lock())
        for (rt::ListenerId id : _ids) s->removeEventListener(id);
    _ids.clear();
}

}  // namespace zandrel
