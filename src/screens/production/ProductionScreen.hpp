#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "screens/HubScreen.hpp"
#include "screens/misc/Button.hpp"

namespace rt {
class Bitmap;
class Container;
}  // namespace rt

namespace zandrel {

class AlbumCreation;
class AlbumInfoDisplay;
class SwipeMenuHandler;

// The production studio: the albums pressed so far, one cover at a time in
// a carousel (a tap tells about the album), and the way into the wizard
// that presses a new one.
class ProductionScreen : public HubScreen {
public:
    // The bar's two buttons are named after their art.
    static constexpr struct {
        const char *exit, *add;
    } ART{.exit = "SongListExit", .add = "AddAlbumButton"};
    static constexpr struct {
        const char *dim, *bar;
    } NAME{.dim = "dim", .bar = "bar"};

    // The border squares: 440 design units, corners rounded with a 20 x 20 ellipse.
    static constexpr double BORDER_SIDE = 440, BORDER_CORNER = 10;
    // The ink outline of the house style around every album's border square.
    static constexpr double BORDER_OUTLINE = 4;
    static constexpr uint32_t BORDER_INK = 0x2B2140;

    ProductionScreen();
    ~ProductionScreen() override;

    void init(std::function<void()> ready, const ScreenData& data) override;
    void show(rt::Container& parent) override;
    void remove() override;

    // One border square per palette colour, at a scale.
    static std::vector<BitmapSequenceItemPtr> renderBorders(double scale);

    // For inspection; null before init and after remove (the wizard also
    // until it first opens).
    const std::shared_ptr<rt::Container>& root() const { return _main; }
    const std::shared_ptr<SwipeMenuHandler>& albums() const { return _swipe; }
    const std::shared_ptr<AlbumCreation>& albumCreation() const { return _albumCreation; }
    const std::shared_ptr<AlbumInfoDisplay>& albumInfo() const { return _infoDisplay; }
    const std::vector<BitmapSequenceItemPtr>& coverPictures() const { return _albumCoverBitSeq; }
    const std::vector<BitmapSequenceItemPtr>& borderPictures() const { return _backColorBitSeq; }
    bool inputEnabled() const { return _enabled; }

private:
    enum Tag { EXIT = 1, ADD };

    void initUI(double scale);
    void onActualStart();
    void onButton(int tag);
    void onAddAlbumClick();
    void onClickAlbum(int albumId);
    void onCloseAlbumCreation();
    void slideTo(bool inView, double seconds);
    void keepToastsClear();
    void enableAll();
    void disableAll();

    std::shared_ptr<rt::Container> _main;
    rt::Container* _parent = nullptr;
    std::shared_ptr<rt::Bitmap> _dim;
    std::vector<BitmapSequenceItemPtr> _albumCoverBitSeq;
    std::vector<BitmapSequenceItemPtr> _backColorBitSeq;
    std::shared_ptr<AlbumCreation> _albumCreation;
    std::shared_ptr<SwipeMenuHandler> _swipe;
    std::shared_ptr<AlbumInfoDisplay> _infoDisplay;
    std::shared_ptr<rt::Container> _bar;
    ButtonPtr _exit;
    ButtonPtr _add;
    // The heights the bar and the carousel rest at, and wait at out of view.
    struct {
        double barRest = 0, barOut = 0, swipeRest = 0, swipeOut = 0;
    } _slideY;
    bool _enabled = false;
};

}  // namespace zandrel
