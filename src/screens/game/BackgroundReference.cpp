/*
 * Holds one table row per playing area, with its name, fame, cost, songs, pictures and the band's
 * places, and builds the stage from it. The getters and initBackground all go through currentRow,
 * which reads the shared currentArea at the moment of the call, so that value must be set first.
 * initBackground adds the back picture at once and queues one scheduler job per band member, so
 * the figures join the layer and the caller's list later. addMember then draws each figure with
 * the instrument the player has equipped, going through the picture cache.
 */
#include "screens/game/BackgroundReference.hpp"

#include <array>

#include "instruments/InstrumentReference.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/Scheduler.hpp"
#include "quorvengine/utils/converter/ArtPictureCache.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/display/Bitmap.hpp"

namespace zandrel {

namespace {

// A figure's clip and the type of instrument it plays. The position in MEMBERS is also the index
// into each area's spots, so reordering one requires reordering the other in all rows.
struct Member {
    const char* clip;
    int instrumentType;
};

// Back to front: later members are drawn in front.
constexpr std::array<Member, BackgroundReference::MEMBER_COUNT> MEMBERS = {{
    {"GameKesh", InstrumentReference::DRUMS},
    {"GameQuessa", InstrumentReference::KEYBOARD},
    {"GameOrrik", InstrumentReference::BASS_GUITAR},
    {"GameTev", InstrumentReference::ACOUSTIC_GUITAR},
    {"GameIldra", InstrumentReference::ELECTRIC_GUITAR},
    {"GameYenna", InstrumentReference::TAMBOURINE},
}};

struct Spot {
    double x;  // design units from the screen centre
    double y;
    // Multiplied by the background scale, so figures keep their proportion to the picture behind
    // them.
    double scale;
};

// A row is found by its index, which is the value of currentArea. Inserting or moving a row
// therefore changes what existing area values mean.
struct Area {
    const char* analyticsName;  // null: none
    double baseFame;
    int cost;
    std::vector<int> songs;
    const char* selectionBack;  // null: none
    // Independent of selectionBack: the last row has a selection picture but no stage, so
    // initBackground adds nothing for it.
    const char* stageBack;      // null: no stage
    std::array<Spot, BackgroundReference::MEMBER_COUNT> spots;
};

// Members' registration points are the middles of their figures. The drummer
// stands at the back above the far end of the lanes; the others stand to
// either side of the lanes, lower (nearer) towards the sides, one figure's
// width apart so that no one covers another or stands in the lanes (Orrik's
// and Yenna's figures are drawn beside their registration points, so that the
// outermost stand far enough out within these offsets).
const std::array<Area, 10>& areas() {
    // Built on the first call and kept from then on. Being local, it is also ready for code that
    // asks during static initialisation.
    static const std::array<Area, 10> table = {{
        {"diner", 0.1, 0, {-1}, "SongSelectBackDiner", "GameBackDiner",
         {{{-20, -175, 0.5}, {-168, -150, 0.5}, {-259, -100, 0.5}, {162, -155, 0.5}, {250, -110, 0.5}, {290, -60, 0.5}}}},
        {"cafe", 0.15, 100, {-2}, "SongSelectBackCafe", "GameBackCafe",
         {{{15, -178, 0.5}, {-168, -145, 0.5}, {-259, -95, 0.5}, {162, -160, 0.5}, {250, -115, 0.5}, {290, -65, 0.5}}}},
        {"bistro", 0.21, 200, {-1, -3}, "SongSelectBackBistro", "GameBackBistro",
         {{{-30, -180, 0.5}, {-168, -150, 0.5}, {-259, -100, 0.5}, {162, -165, 0.5}, {250, -115, 0.5}, {290, -55, 0.5}}}},
        {"park", 0.28, 400, {-2, -4}, "SongSelectBackPark", "GameBackPark",
         {{{-10, -165, 0.25}, {-125, -158, 0.25}, {-194, -128, 0.275}, {125, -160, 0.275}, {190, -132, 0.3},
           {229, -110, 0.3}}}},
        {"mall", 0.36, 800, {-1, -2, -5}, "SongSelectBackMall", "GameBackMall",
         {{{0, -180, 0.5}, {-168, -155, 0.5}, {-259, -105, 0.5}, {162, -160, 0.5}, {250, -110, 0.5}, {290, -60, 0.5}}}},
        {"theatre", 0.45, 1200, {-3, -4, -6}, "SongSelectBackTheatre", "GameBackTheatre",
         {{{-30, -183, 0.5}, {-168, -155, 0.5}, {-259, -100, 0.5}, {162, -165, 0.5}, {250, -120, 0.5}, {290, -65, 0.5}}}},
        {"coliseum", 0.6, 1600, {-7, -8, -9, -10}, "SongSelectBackColiseum", "GameBackColiseum",
         {{{-20, -183, 0.5}, {-168, -160, 0.5}, {-259, -110, 0.5}, {162, -170, 0.5}, {250, -120, 0.5}, {290, -70, 0.5}}}},
        {"arena", 0.8, 2000, {-1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11}, "SongSelectBackArena", "GameBackArena",
         {{{-25, -183, 0.45}, {-160, -165, 0.45}, {-248, -120, 0.45}, {155, -170, 0.45}, {238, -130, 0.45},
           {277, -85, 0.45}}}},
        {nullptr, 0, 0, {}, "NetworkBackground", "NetworkBackground",
         {{{-20, -180, 0.4}, {-152, -160, 0.4}, {-236, -115, 0.4}, {148, -165, 0.4}, {225, -125, 0.4}, {264, -80, 0.4}}}},
        {nullptr, 0, 0, {}, "SongListBackground", nullptr, {}},
    }};
    return table;
}

// Any value outside the table answers like the studio, without its song-list background.
const Area* currentRow() {
    int area = BackgroundReference::currentArea;
    // The negative test comes before the cast below, which would turn -1 into a huge index.
    if (area < 0 || area >= static_cast<int>(areas().size())) return nullptr;
    return &areas()[static_cast<size_t>(area)];
}

}  // namespace

int BackgroundReference::currentArea = BackgroundReference::DINER;

std::optional<std::string> BackgroundReference::SelectionBackClass() {
    const Area* row = currentRow();
    // Two cases give no value: an area outside the table and a row without the picture. The second
    // test is essential, because a std::string must not be built from a null pointer.
    if (!row || !row->selectionBack) return std::nullopt;
    return std::string(row->selectionBack);
}

std::optional<std::string> BackgroundReference::getAreaName() {
    const Area* row = currentRow();
    // The last two rows have no name, so they answer like an area outside the table.
    if (!row || !row->analyticsName) return std::nullopt;
    return std::string(row->analyticsName);
}

double BackgroundReference::getBaseFame() {
    const Area* row = currentRow();
    // An unknown area gives 0, the same as the last two rows, so the result alone does not tell
    // them apart.
    return row ? row->baseFame : 0;
}

int BackgroundReference::getCost() {
    const Area* row = currentRow();
    return row ? row->cost : 0;
}

std::vector<int> BackgroundReference::getTallimoSongs() {
    const Area* row = currentRow();
    // Returns a copy, so callers may sort or change the list without touching the table.
    return row ? row->songs : std::vector<int>{};
}

void BackgroundReference::initBackground(const std::shared_ptr<rt::Container>& layer,
                                         const std::shared_ptr<MemberList>& members) {
    const Area* row = currentRow();
    // Any one of these missing stops everything, the back picture included.
    if (!row || !row->stageBack || !layer || !members) return;
    // Added directly and before any job is queued, so the figures come to lie in front of it.
    addBackground(*layer, row->stageBack);
    Scheduler& scheduler = Scheduler::instance();
    for (size_t i = 0; i < MEMBERS.size(); ++i) {
        const Member member = MEMBERS[i];
        // Copied for the job: if currentArea changes before it runs, the figure still gets the
        // place of the stage it was queued for.
        const Spot spot = row->spots[i];
        // Weak, so that waiting jobs do not keep a closed stage alive.
        std::weak_ptr<rt::Container> weakLayer = layer;
        std::weak_ptr<MemberList> weakMembers = members;
        // A job for each member splits up the work of drawing clip frames. The figures overlap in
        // the order the jobs run, so they must run in the order queued to keep the back-to-front
        // order of MEMBERS.
        scheduler.addJob([weakLayer, weakMembers, member, spot] {
            auto l = weakLayer.lock();
            auto m = weakMembers.lock();
            // If the layer or the list has gone, the job ends before loading any art.
            if (!l || !m) return;
            addMember(*l, *m, member.clip, member.instrumentType, spot.x, spot.y, spot.scale);
        });
    }
}

void BackgroundReference::addBackground(rt::Container& layer, const std::string& pictureClass) {
    const GlobalUtil& g = GlobalUtil::instance();
    BitmapSequenceItemPtr item = BitmapSequenceConverter::artPicture(pictureClass, g.bgScaleFactor, g.bgScaleFactor, true);
    if (!item) return;
    auto bitmap = std::make_shared<rt::Bitmap>(item->bitmapData);
    // The picture fills the background and is not meant to receive pointer input itself.
    bitmap->pointerEnabled = false;
    // The origin is where the registration point lies inside the bitmap, and subtracting it puts
    // that point on the screen's centre. For a width of 1000 and an origin of 480, x is 20.
    bitmap->x = g.fullScreenWidth / 2.0 - item->xOrigin;
    bitmap->y = g.fullScreenHeight / 2.0 - item->yOrigin;
    layer.addChild(bitmap);
}

void BackgroundReference::addMember(rt::Container& layer, MemberList& members, const std::string& memberClip,
                                    int instrumentType, double x, double y, double scale, int framesPerSecond) {
    const GlobalUtil& g = GlobalUtil::instance();
    // Stays 0 when no data is found for the equipped instrument; the clip's instrument is then
    // left as the clip itself shows it.
    int model = 0;
    if (const InstrumentData* equipped = InstrumentReference::instance().getInstrumentDataByID(
            PlayerData::instance().getEquippedInstrument(instrumentType)))
        model = equipped->frameNumber;
    double s = g.bgScaleFactor * scale;
    // Part of the cache key, because the same clip holding another instrument gives different
    // pictures. Together with the clip and the scale it covers everything the drawing below
    // depends on; a new influence on the pictures has to enter the key too.
    const std::string variant = "member" + std::to_string(model);
    auto frames = std::make_shared<AnimatedBitmapSequence::Frames>(
        ArtPictureCache::instance().get(BitmapSequenceConverter::cacheKey(memberClip, variant, s, s, false), [&] {
            auto clip = rt::ArtLibrary::load(memberClip);
            ArtPictureCache::Pictures pictures;
            pictures.reserve(static_cast<size_t>(clip->totalFrames()));
            // Clip frames are numbered from 1, hence the inclusive end.
            for (int k = 1; k <= clip->totalFrames(); ++k) {
                clip->gotoAndStop(k);
                // Chosen again on every frame: a child drawn per frame forgets it.
                if (auto instrument = clip->namedClip("instrument"); instrument && model > 0)
                    instrument->gotoAndStop(model);
                // A frame that yields no picture is skipped, so the sequence can be shorter than
                // the clip.
                if (auto item = BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*clip, s, s))
                    pictures.push_back(std::move(item));
            }
            return pictures;
        }));
    // A figure without pictures is left out altogether. The caller's list can then be shorter than
    // MEMBERS, and its indices need not match.
    if (frames->empty()) return;
    auto member = std::make_shared<AnimatedBitmapSequence>(frames);
    // The offset grows with the background scale alone; the figure's own scale changes its size,
    // not its place. With a width of 960, an offset of -168 and a background scale of 1.25, x is
    // 480 - 210 = 270.
    member->x = g.fullScreenWidth / 2.0 + x * g.bgScaleFactor;
    member->y = g.fullScreenHeight / 2.0 + y * g.bgScaleFactor;
    member->setFramesPerSecond(framesPerSecond);
    layer.addChild(member);
    // The same object is in the layer and in the list, so the caller can control the animation
    // through the list. Taking it out of one does not take it out of the other.
    members.push_back(member);
}

}  // namespace zandrel
