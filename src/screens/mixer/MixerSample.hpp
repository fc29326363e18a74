#pragma once

#include <map>
#include <memory>
#include <string>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Container.hpp"

namespace rt {
class Clip;
}

namespace zandrel {

class PictureBitmap;

// One loop on the mixer's timeline (or in the player's hand): a rounded box
// as long as the loop sounds, with the instrument's icon and the loop's name.
// Its origin is its top-left corner. The picture is drawn once per sound and
// shared by every block of that sound until cleanUp.
class MixerSample : public rt::Container {
public:
    static constexpr const char* ART_ICONS = "GameInstSelect";
    static constexpr uint32_t BOX_COLOUR = 0xF7F3E9;
    static constexpr uint32_t INK_COLOUR = 0x2B2140;

    // beatWidth: pixels of 500 ms; height: the block's height in pixels.
    // Throws std::out_of_range for a sound id outside the catalogue.
    MixerSample(double beatWidth, double height, int soundID, const std::string& name);
    ~MixerSample() override;

    void remove();
    // Disposes every cached picture; the next block starts a new cache.
    static void cleanUp();
    static size_t cachedPictures() { return _imageCache.size(); }
    const BitmapSequenceItemPtr& picture() const { return _picture; }

    int sampleID = -1;  // -1 until the song holds it
    int soundID;
    int instID;

private:
    static BitmapSequenceItemPtr draw(double beatWidth, double height, int length, int instID, const std::string& name);

    static std::map<int, BitmapSequenceItemPtr> _imageCache;
    static std::shared_ptr<rt::Clip> _instList;

    BitmapSequenceItemPtr _picture;
    std::shared_ptr<PictureBitmap> _bitmap;
};

using MixerSamplePtr = std::shared_ptr<MixerSample>;

}  // namespace zandrel
