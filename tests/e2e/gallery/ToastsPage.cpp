// Toasts at the top right: one resting, leaving, then the next from the queue.
#include <memory>
#include <vector>

#include "GalleryKit.hpp"
#include "GalleryPages.hpp"
#include "Harness.hpp"
#include "lprintf.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/Notification.hpp"

namespace zandrel::e2e {

namespace {

class ToastsPage : public GalleryPage {
public:
    void build(rt::Container& root, const GalleryLayout& layout) override {
        // The queue outlives a game run; an earlier run of this process may have left a toast on its way.
        Notification::remove();
        GalleryKit::caption(root, layout, "Notification: a toast, then the next from the queue", 480, 320);
    }

    std::vector<GalleryShot> shots() override {
        return {
            {"toast", [](Harness& h) {
                 Notification::addNotification(lprintf("vtStr559", {{"interest", 25}}));
                 Notification::addNotification({"vtStr021", "\n", "vtStr570"});
                 h.frames(40);
             }},
            {"sliding-out", [](Harness& h) {
                 double rest = GlobalUtil::instance().fullScreenWidth / 2.0;
                 for (int i = 0; i < 600 && Notification::noticeBack()->x <= rest; ++i) h.step();
                 h.frames(12);
             }},
            {"next-toast", [](Harness& h) { h.frames(60); }},
        };
    }

    void remove() override { Notification::remove(); }
};

GalleryPages::Registrar registrar("toasts", [] { return std::make_unique<ToastsPage>(); });

}  // namespace

}  // namespace zandrel::e2e
