#pragma once

namespace zandrel {

enum class ReplyOutcome;

// Texts that more than one screen shows, by their localisation ids.
struct SharedText {
    static constexpr const char* MONEY = "vtStr318";
    static constexpr const char* NO_MONEY = "vtStr556";
    static constexpr const char* COST = "vtStr102";
    // A title field's caption: a title that only repeats it is no title.
    static constexpr const char* ENTER_TITLE = "vtStr169";
    static constexpr const char* FAME = "vtStr184";
    static constexpr const char* REGISTER = "vtStr409";
    static constexpr const char* ERROR_OCCURRED = "vtStr030";
    static constexpr const char* NOT_CONNECTED = "vtStr103";
    static constexpr const char* SERVER_TROUBLE = "vtStr610";

    // What the player is told of a request that brought no reply to read:
    // no answer, a server error, or an answer too large to take.
    static const char* noReply(ReplyOutcome outcome);

    // The store refused to write: nothing of the action was kept.
    static constexpr const char* UNSAVED = "vtStr600";
    // A move or sale refused because a balance would pass the most it can hold.
    static constexpr const char* PAST_CEILING = "vtStr601";
};

}  // namespace zandrel
