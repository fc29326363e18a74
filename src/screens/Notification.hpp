#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "quorvengine/DisplayableText.hpp"
#include "runtime/display/DisplayFwd.hpp"

namespace zandrel {

// The toast queue: short messages that slide in at the top right, below the
// hubs' top bar (or at a screen's place), above everything, stay 0.1 s per
// character, slide out by themselves and follow one another in order. Static
// operations only.
class Notification {
public:
    Notification() = delete;

    // Translates the text at once (a sequence's pieces joined with nothing
    // between them) and shows it, or queues it behind the toast on show.
    static void addNotification(const DisplayableText& text);
    // Tests listen to the toasts instead of showing them; null shows them again.
    using Listener = std::function<void(const DisplayableText& text)>;
    static void setListener(Listener listener) { _listener = std::move(listener); }
    // Takes the toast on show down at once and forgets its field and backing,
    // so that the next toast is made in the font of the language then
    // current and shows at once; waiting toasts follow it.
    static void remove();

    // Where a screen wants its toasts: the left edge and the top of the plate
    // in stage pixels, and its right edge (0: the right margin), clear of what
    // matters on it; none gives the top right under the hubs' top bar. A
    // plate in the screen's left half comes in from the left edge.
    struct Place {
        double left, top;
        double right = 0;
    };
    // A toast on show comes in again at the new place.
    static void setPlace(std::optional<Place> place);
    // While the hold says so (the gig, the training cutscene, the album
    // wizard; one at a time), toasts wait: the one on show goes back to the
    // head of the queue and comes again in full afterwards. An open pop-up or
    // panel on the shared dimmer always holds them.
    static void setHold(std::function<bool()> hold) { _hold = std::move(hold); }
    static bool isHeld();

    // The time a toast stays between sliding in and sliding out: 0.1 s per
    // character, counting Unicode code points (a Thai or Khmer vowel sign or
    // tone mark counts as one, like the consonant it sits on).
    static double stayMs(const std::string& text);
    static size_t characterCount(const std::string& text);

    // What tests and the gallery look at.
    static bool isProcessing() { return _processing; }
    static size_t queueLength() { return _queue.size(); }
    static const std::shared_ptr<rt::TextField>& noticeText() { return _noticeText; }
    static const std::shared_ptr<rt::Container>& noticeBack() { return _noticeBack; }

    static constexpr double SLIDE_SECONDS = 0.5;
    static constexpr double SECONDS_PER_CHARACTER = 0.1;

private:
    static void display(const std::string& text);
    static void scheduleLeaving();
    static void next();
    static void listenForLanguageChange();
    static void watch();
    static void takeDown();
    static void drawPlate(rt::Container& plate, double w, double h, double sf);

    static std::shared_ptr<rt::TextField> _noticeText;
    static std::shared_ptr<rt::Container> _noticeBack;
    static std::deque<std::string> _queue;
    static Listener _listener;
    static bool _processing;
    static std::optional<Place> _place;
    static std::function<bool()> _hold;
};

}  // namespace zandrel
