#pragma once

#include <cstdint>
#include <string>

#include "screens/IScreen.hpp"
#include "screens/ScreenRequestError.hpp"

namespace zandrel {

// What the performance screen is asked to play, and how.
struct PerformanceRequest {
    enum class Mode {
        Gig,           // isGame: at the current venue, paid for
        Network,       // isNetwork: a published song, with its server id and rating
        Practice,      // fromSelection: from the song list, back to it in venue mode or not
        MixerPreview,  // none of the flags: the song being edited, back to the mixer
    };
    Mode mode = Mode::MixerPreview;
    // The song record as written, without the mode part (franchise: tallimo,
    // name, beatList, songClass; own: name, id, length, array); the song
    // model reads it.
    ScreenData song;
    bool franchise = false;
    std::string name;
    int64_t networkId = 0;  // Network only
    double rating = 0;      // Network only
    bool isVenue = false;   // Practice only
    bool modified = false;  // MixerPreview only
};

// The mixer's data: nothing for a new song, or a song record to edit; the
// record of a practice run coming back carries `modified`.
struct MixerRequest {
    bool newSong = true;
    ScreenData song;  // the record without the mode part
    bool modified = false;
};

// The level-up cutscene's data.
struct CutsceneRequest {
    std::string sceneClass;  // the member's cutscene clip
    int level = 0;           // the new level
    std::string member;      // the member's name id
    int instrument = 0;      // the instrument type, 0 to 5
};

// The data screens hand to each other, decoded once here: a screen reads its
// request's struct and never the raw record. Each decode throws
// ScreenRequestError for data that lacks a field or holds a wrong one.
class ScreenRequests {
public:
    ScreenRequests() = delete;

    static PerformanceRequest performance(const ScreenData& data);
    static ScreenData encode(const PerformanceRequest& request);

    // Keys the mixer does not know are left in the record.
    static MixerRequest mixer(const ScreenData& data);

    static CutsceneRequest cutscene(const ScreenData& data);
    static ScreenData encode(const CutsceneRequest& request);

    // A screen whose data is one flag or nothing: the map (true plays the
    // day banner) and the song list (true is venue mode). Null is false.
    static bool flag(const ScreenData& data, const char* screen);
};

}  // namespace zandrel
