/*
 * Builds catalogue records, taking a sound's length from its file or from the caller. The first
 * constructor measures and hands over to the second, so either length goes through roundLength
 * before it is stored.
 */
#include "sounds/SoundData.hpp"

#include <cmath>

#include "runtime/app/Assets.hpp"
#include "runtime/audio/AudioClip.hpp"
#include "sounds/SoundCatalogueError.hpp"

namespace zandrel {

namespace {

double measuredLength(const std::string& soundClass) {
    std::string relative = "music/" + soundClass + ".ogg";
    std::string path = rt::Assets::path(relative);
    // Without a resolved path the relative one is tried; a negative length marks a failed read.
    auto length = rt::oggPlayingLength(path.empty() ? relative : path);
    if (length.ms < 0) throw SoundCatalogueError("sound " + soundClass + ": " + length.error);
    return length.ms;
}

}  // namespace

// soundClass_ is copied here, not moved, because measuredLength reads it in the same argument
// list, whose evaluation order is not fixed.
SoundData::SoundData(std::string soundClass_, int id_, int instrumentID_, int cost_, int levelRequired_,
                     std::vector<NoteChartEntry> beatList_, std::string name_, std::string description_)
    : SoundData(soundClass_, id_, instrumentID_, cost_, levelRequired_, std::move(beatList_), std::move(name_),
                std::move(description_), measuredLength(soundClass_)) {}

SoundData::SoundData(std::string soundClass_, int id_, int instrumentID_, int cost_, int levelRequired_,
                     std::vector<NoteChartEntry> beatList_, std::string name_, std::string description_,
                     double lengthMs)
    : soundClass(std::move(soundClass_)),
      id(id_),
      instrumentID(instrumentID_),
      name(std::move(name_)),
      description(std::move(description_)),
      length(roundLength(lengthMs)),
      cost(cost_),
      levelRequired(levelRequired_),
      beatList(std::move(beatList_)) {}

int SoundData::roundLength(double ms) {
    int length = static_cast<int>(std::trunc(ms));
    // 2000.9 has been cut to 2000 and stays; 2001 leaves a remainder of 1 and becomes 2001 - 1 +
    // 125 = 2125.
    if (length % 125 != 0) length = length - length % 125 + 125;
    return length;
}

}  // namespace zandrel
