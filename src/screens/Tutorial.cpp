/*
 * Drives the help panel through its states: showTutorial finds the host container, builds the
 * panel on first use and opens it; the arrows go through turn to setPage, and the close button
 * through close, whose tween end gives the tutorial button back to the host and runs the stored
 * callback. Page pictures are rendered in page order into _cache, so an index there is a page
 * number from 0. The text fields are shared by the pages: setText lays them on a clip and
 * renderPage takes them off again. After remove the state stays Removed, and opening, turning and
 * closing do nothing.
 */
#include "screens/Tutorial.hpp"

#include <stdexcept>

#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/display/BitmapData.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/text/TextField.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/misc/Overlay.hpp"
#include "screens/misc/PictureBitmap.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel {

namespace {

// The page's text fields: the large ones first, then the small one, in black.
struct Fields {
    double size, smallSize;
    // `large` is a count and `small` an index, though both are 5: fields 0 to 4 are the large ones
    // and field 5 is the small one.
    int large, small;
    uint32_t colour;
};
constexpr Fields FIELDS{.size = 23, .smallSize = 15, .large = 5, .small = 5, .colour = 0x000000};

// The page counter, white, this far above the page's bottom edge.
struct Counter {
    double size;
    uint32_t colour;
    double bottomGap;
};
constexpr Counter COUNTER{.size = 24, .colour = 0xFFFFFF, .bottomGap = 10};

// The arrows' middle, as a share of the page's height below its centre.
constexpr double ARROW_HEIGHT_SHARE = 0.45;
// A text meant to break into two lines sits this much lower when it fits on one.
constexpr double ONE_LINE_DROP = 20;

// Page numbers in the table start at 1, so 0 cannot clash with a real page.
constexpr int EVERY_PAGE = 0;

// One text laid onto a page: the translation of `first`, or of `first`, a
// blank and `second`; x is the field's left edge, y0 sets its top edge
// (y0 - 11.5), both in the page clip's units from its registration point.
struct PageText {
    const char* clip;
    int page;  // from 1, or EVERY_PAGE
    const char* first;
    const char* second;
    double x;
    double y0;
    double width;
    bool small = false;             // size 15, and y0 is its top edge itself
    bool lowerWhenOneLine = false;  // moved down when it lays out in one line
};

// Row order matters within a page: its first large row takes field 0, the next field 1, and so on.
// A page has room for five large rows and one small row; TutorialScreenSongSelectMixer uses all
// five large fields.
constexpr PageText PAGE_TEXTS[] = {
    {"TutorialScreenMap", 1, "vtStr542", nullptr, -275.55, -184.75, 572},
    {"TutorialScreenMap", 1, "vtStr262", nullptr, -142.05, 94.6, 466},
    {"TutorialScreenMap", 2, "vtStr289", nullptr, -167.1, -210.75, 274},
    {"TutorialScreenMap", 2, "vtStr244", nullptr, -325.5, 134.65, 672},
    {"TutorialScreenMap", 3, "vtStr492", nullptr, 28.4, -39.7, 308},
    {"TutorialScreenMap", 3, "vtStr498", nullptr, 28.4, 59.3, 308},
    {"TutorialScreenMap", 3, "vtStr367", nullptr, 28.4, 121.6, 308},
    {"TutorialScreenMap", 4, "vtStr511", nullptr, -349.85, -218.35, 705},
    {"TutorialScreenMap", 4, "vtStr217", nullptr, -330.85, 125.55, 668},
    {"TutorialScreenMap", 5, "vtStr507", nullptr, -328.85, -204.65, 517.85},
    {"TutorialScreenMap", 6, "vtStr053", nullptr, -312.9, 115, 473.95},
    {"TutorialScreenMap", 7, "vtStr555", nullptr, -324.75, -192.25, 503.95},
    {"TutorialScreenMap", 7, "vtStr074", nullptr, -71.25, -9.05, 356.95},
    {"TutorialScreenMap", 7, "vtStr073", nullptr, -238.75, 152.95, 405.95},
    {"TutorialScreenMap", 8, "vtStr255", nullptr, -323.5, -200.25, 572.9},
    {"TutorialScreenMap", 8, "vtStr038", nullptr, -300.2, 127.6, 609.95},
    {"TutorialScreenMap", 9, "vtStr294", nullptr, -115.5, -171.25, 485.95},
    {"TutorialScreenMap", 9, "vtStr270", nullptr, 80.5, -34.95, 150, false, true},
    {"TutorialScreenMap", 9, "vtStr277", "vtStr055", -192.8, 65.95, 500},
    {"TutorialScreenMap", 10, "vtStr032", nullptr, -313.4, -58.4, 480.9},
    {"TutorialScreenBank", 1, "vtStr133", "vtStr150", -323.6, 110, 519},
    {"TutorialScreenBank", 2, "vtStr550", nullptr, -283.6, 97.85, 404.9},
    {"TutorialScreenTraining", 1, "vtStr276", nullptr, -190.7, 118.3, 552.9},
    {"TutorialScreenTraining", 2, "vtStr046", nullptr, -179.7, 103.3, 530.85},
    {"TutorialScreenHQ", 1, "vtStr537", nullptr, -201.25, -115.75, 390.95},
    {"TutorialScreenHQ", 1, "vtStr084", nullptr, -48.5, 61.4, 432.95},
    {"TutorialScreenHQ", 2, "vtStr172", nullptr, -184.75, -184.05, 400.95},
    {"TutorialScreenHQ", 2, "vtStr446", nullptr, -184.95, 56.7, 540.95},
    {"TutorialScreenCandyStore", 1, "vtStr398", nullptr, -186.5, 140.65, 534.95},
    {"TutorialScreenCandyStore", 2, "vtStr354", nullptr, -209.95, -173.9, 445.85},
    {"TutorialScreenCandyStore", 2, "vtStr076", nullptr, -129.25, -10.7, 468.95},
    {"TutorialScreenCandyStore", 2, "vtStr205", nullptr, -302.25, 153.85, 476.95},
    {"TutorialScreenMixer", EVERY_PAGE, "vtStr142", nullptr, -65.5, -75, 256.95},
    {"TutorialScreenMixer", EVERY_PAGE, "vtStr380", nullptr, -206.35, 41.45, 232.95},
    {"TutorialScreenMixer", EVERY_PAGE, "vtStr443", nullptr, -50.35, 149, 100.95},
    {"TutorialScreenMixer", EVERY_PAGE, "vtStr180", nullptr, 80, 149, 100.95},
    {"TutorialScreenMixer", EVERY_PAGE, "vtStr467", nullptr, 125, 210.7, 200, true},
    {"TutorialScreenMusicStore", EVERY_PAGE, "vtStr397", "vtStr510", -199.7, 108.7, 528.9},
    {"TutorialScreenSongSelectMixer", EVERY_PAGE, "vtStr111", nullptr, -361.6, -66.45, 300},
    {"TutorialScreenSongSelectMixer", EVERY_PAGE, "vtStr153", nullptr, -235, 12.2, 300},
    {"TutorialScreenSongSelectMixer", EVERY_PAGE, "vtStr529", nullptr, -128, -205.6, 300},
    {"TutorialScreenSongSelectMixer", EVERY_PAGE, "vtStr126", nullptr, 121.75, -41.1, 165},
    {"TutorialScreenSongSelectMixer", EVERY_PAGE, "vtStr180", nullptr, 211.1, -142.6, 150},
};

double scale() { return GlobalUtil::instance().scaleFactor; }

BitmapSequenceItemPtr picture(const std::string& art) {
    auto clip = rt::ArtLibrary::load(art);
    return BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*clip, scale(), scale());
}

// A page that draws nothing still takes its place, as a picture without
// visible pixels, so that page indices and the cache stay in step.
BitmapSequenceItemPtr emptyPicture() {
    auto item = std::make_shared<BitmapSequenceItem>();
    item->bitmapData = std::make_shared<rt::BitmapData>(1, 1);
    return item;
}

// The tag is what onPanelButton switches on; the tutorial button itself carries 0, which is no
// value of Tag.
ClickableObjectPtr makeButton(const BitmapSequenceItemPtr& art, const char* name, ClickableObject::Callback callback,
                              int tag) {
    auto button = std::make_shared<ClickableObject>(art, std::move(callback), tag);
    button->name = name;
    return button;
}

// A null item, or one without a bitmap, counts as 0 wide, so the layout can use the result without
// a check.
double pictureWidth(const BitmapSequenceItemPtr& item) {
    return item && item->bitmapData ? item->bitmapData->width() : 0;
}

double pictureHeight(const BitmapSequenceItemPtr& item) {
    return item && item->bitmapData ? item->bitmapData->height() : 0;
}

}  // namespace

Tutorial::Tutorial(std::string pageClip, ButtonHandler onButton)
    : _clipName(std::move(pageClip)), _onButton(std::move(onButton)) {
    _button = makeButton(
        picture(BUTTON.art), BUTTON.name,
        [this](ClickableObject& button) {
            // The button has a parent at the time of a click, so the host is noted before the
            // handler runs and perhaps opens the panel.
            captureHost();
            // The handler is copied first because it may call remove, which clears _onButton while
            // the call is still running.
            if (auto handler = _onButton) handler(button);
        },
        0);
    _button->activate();
    for (int i = 0; i < static_cast<int>(_fields.size()); ++i) {
        double size = i < FIELDS.large ? FIELDS.size : FIELDS.smallSize;
        _fields[i] = TextDisplay::getTLFTextField(size, FIELDS.colour, rt::AutoSize::Left, true, 0, 0,
                                                  rt::TextAlign::Left);
    }
}

Tutorial::~Tutorial() { remove(); }

// The host is needed later because showTutorial takes the button out of its parent and close must
// put it back. A host once found is kept while it lives, and the weak pointer does not prolong its
// life. The parent must be owned by a shared_ptr for shared_from_this to work.
void Tutorial::captureHost() {
    if (!_host.expired() || _state == State::Removed) return;
    if (rt::Container* parent = _button->parent())
        _host = std::static_pointer_cast<rt::Container>(parent->shared_from_this());
}

void Tutorial::attach(rt::Container& parent, Anchor corner, double margin, const TutorialPages& pages,
                      const std::function<void()>& inputOff, CloseCallback inputOn) {
    parent.addChild(_button);
    ScreenLayout::putInCorner(*_button, corner, margin);
    // Recorded and saved at once: the pages open by themselves once a profile.
    if (!PlayerData::instance().isTutorialFirstTime(pages.key)) return;
    // Input goes off first; inputOn travels as the close callback and so runs only when the panel
    // has closed. It must not be empty, or showTutorial throws.
    inputOff();
    showTutorial(std::move(inputOn));
}

void Tutorial::showTutorial(CloseCallback closeCallback) {
    if (!closeCallback) throw std::invalid_argument("Tutorial::showTutorial needs a close callback");
    // A call ignored here neither keeps nor runs the callback it was given.
    if (_state != State::Closed) return;
    captureHost();
    auto host = _host.lock();
    if (!host) throw std::logic_error("Tutorial::showTutorial: the tutorial button was never added to a container");

    _close = std::move(closeCallback);
    if (!_panel) buildPanel();
    Overlay::show(*host, _panel);
    // The button leaves the display but keeps its x and y, from which the panel grows and to which
    // close shrinks it.
    _button->removeFromParent();
    setPage(0, true);

    _state = State::Opening;
    _panel->x = _button->x;
    _panel->y = _button->y;
    _panel->scaleX = _panel->scaleY = 0;
    host->addChild(_panel);
    const GlobalUtil& g = GlobalUtil::instance();
    // close leaves the panel at alpha 0, so a second opening has to bring it back to 1 along with
    // position and scale.
    rt::Tween::to(_panel, OPEN_SECONDS,
                  {{rt::Prop::X, g.fullScreenWidth / 2.0},
                   {rt::Prop::Y, g.fullScreenHeight / 2.0},
                   {rt::Prop::ScaleX, 1},
                   {rt::Prop::ScaleY, 1},
                   {rt::Prop::Alpha, 1}},
                  {.ease = rt::Ease::CubicInOut, .onComplete = [this] {
                       // A click on the close button during the opening has already set Closing,
                       // which must not be overwritten.
                       if (_state == State::Opening) _state = State::Open;
                   }});
}

void Tutorial::buildPanel() {
    _panel = std::make_shared<rt::Container>();
    _panel->name = NAME_PANEL;
    _picture = std::make_shared<rt::Container>();
    _picture->name = NAME_PAGE;
    _pageBitmap = std::make_shared<PictureBitmap>();
    _picture->addChild(_pageBitmap);
    _panel->addChild(_picture);

    // One frame of the clip is one page, so the frame count is the page count.
    _pageCount = rt::ArtLibrary::load(_clipName)->totalFrames();
    // Page 0 is rendered before the layout below because the buttons and the counter are placed
    // from its size.
    _cache.push_back(renderPage(0));
    _pageWidth = pictureWidth(_cache[0]);
    _pageHeight = pictureHeight(_cache[0]);

    auto handler = [this](ClickableObject& b) { onPanelButton(b); };
    BitmapSequenceItemPtr exit = picture(EXIT_BUTTON.art), left = picture(LEFT_ARROW.art), right = picture(RIGHT_ARROW.art);
    _exit = makeButton(exit, EXIT_BUTTON.name, handler, EXIT);
    _left = makeButton(left, LEFT_ARROW.name, handler, LEFT);
    _right = makeButton(right, RIGHT_ARROW.name, handler, RIGHT);
    // The close button sits over the page's top-right corner, the arrows on
    // its side edges low down; all laid out from the first page's size.
    _exit->x = _pageWidth / 2 - pictureWidth(exit) / 4;
    // With a page 600 x 400 and a close button 40 x 40, the button lands at x 300 - 10 = 290 and y
    // -200 + 10 = -190.
    _exit->y = -_pageHeight / 2 + pictureHeight(exit) / 4;
    // For a page 400 high and a left arrow 40 high this is 180 - 20 = 160 below the centre. The
    // right arrow takes the same height. Neither is added to the panel here: setPage does that,
    // depending on the page.
    double arrowY = ARROW_HEIGHT_SHARE * _pageHeight - pictureHeight(left) / 2;
    _left->x = -_pageWidth / 2;
    _left->y = arrowY;
    _right->x = _pageWidth / 2;
    _right->y = arrowY;
    _panel->addChild(_exit);
    _exit->activate();

    _counter = TextDisplay::getTLFTextField(COUNTER.size * scale(), COUNTER.colour, rt::AutoSize::Center, false, 0,
                                            0, rt::TextAlign::Center);
    _counter->name = NAME_COUNTER;
    _panel->addChild(_counter);
}

// Shows a cached page, first rendering whatever is missing up to it, and slides it in from the
// left or the right. It does not look at the state, so callers check that first.
void Tutorial::setPage(int page, bool fromLeft) {
    _page = page;
    while (static_cast<int>(_cache.size()) <= page) _cache.push_back(renderPage(static_cast<int>(_cache.size())));
    // This reference is taken after the cache has grown, since push_back may move the elements.
    const BitmapSequenceItemPtr& shown = _cache[page];
    _pageBitmap->show(shown);

    auto showArrow = [this](const ClickableObjectPtr& arrow, bool on) {
        if (on) {
            _panel->addChild(arrow);
            // turn switches both arrows off, so an arrow that is shown again has to be activated
            // again.
            arrow->activate();
        } else {
            arrow->removeFromParent();
        }
    };
    showArrow(_left, page > 0);
    // Of three pages, the first has only the right arrow, the second both and the last only the
    // left; a single page has none.
    showArrow(_right, page < _pageCount - 1);

    double half = pictureWidth(shown) / 2;
    // Only the picture's container moves, from half a page aside to 0; the arrows and the counter
    // stand still on the panel.
    _picture->x = fromLeft ? -half : half;
    rt::Tween::to(_picture, TURN_SECONDS, {{rt::Prop::X, 0}, {rt::Prop::Alpha, 1}}, {.ease = rt::Ease::CubicOut});

    _counter->setText("- " + std::to_string(page + 1) + " / " + std::to_string(_pageCount) + " -");
    // Centred after setText, because the width depends on the new text: page index 1 of 10 reads
    // "- 2 / 10 -".
    _counter->x = -_counter->width() / 2;
    _counter->y = _pageHeight / 2 - COUNTER.bottomGap * scale() - _counter->height();
    // On top of the page picture that was just shown.
    _panel->addChild(_counter);
}

std::shared_ptr<rt::Clip> Tutorial::composePage(int page) {
    auto clip = rt::ArtLibrary::load(_clipName);
    // Frames count from 1 and pages from 0, so page 0 is frame 1.
    clip->gotoAndStop(page + 1);
    setText(*clip, page + 1);
    return clip;
}

BitmapSequenceItemPtr Tutorial::renderPage(int page) {
    auto clip = composePage(page);
    auto item = BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*clip, scale(), scale());
    // The picture is finished by now, and taking the fields off frees them for the next page.
    for (const auto& field : _fields) field->removeFromParent();
    return item ? item : emptyPicture();
}

void Tutorial::setText(rt::Clip& clip, int pageNumber) {
    int large = 0;
    for (const PageText& row : PAGE_TEXTS) {
        if (_clipName != row.clip || (row.page != EVERY_PAGE && row.page != pageNumber)) continue;
        int index = row.small ? FIELDS.small : large++;
        // Without this a sixth large row would land in field 5, the small one.
        if (!row.small && index >= FIELDS.large) continue;
        const auto& field = _fields[index];
        // Laid in the language current now, whatever it was when the fields were made.
        rt::TextFormat format = field->format();
        // Only font family and language change in the copied format; size and colour stay as the
        // constructor set them.
        format.family = Localization::getFont();
        format.language = Localization::languageTag();
        field->setFormat(format);
        std::string text = Localization::getTranslation(row.first);
        if (row.second) text += " " + Localization::getTranslation(row.second);
        // The width is set before the lines are counted below, because it decides where the text
        // wraps.
        field->setFieldWidth(row.width);
        field->setText(text);
        field->x = row.x;
        // Half of size 23 is 11.5, so a large row with y0 -34.95 starts at -46.45; if it may drop
        // and fits on one line, it ends up at -26.45.
        field->y = row.small ? row.y0 : row.y0 - FIELDS.size / 2;
        if (row.lowerWhenOneLine && field->numLines() < 2) field->y += ONE_LINE_DROP;
        clip.addChild(field);
    }
}

void Tutorial::onPanelButton(ClickableObject& button) {
    switch (button.tag) {
        case EXIT:
            close();
            break;
        case LEFT:
            turn(-1);
            break;
        case RIGHT:
            turn(1);
            break;
        default:
            break;
    }
}

// Starts a page turn; _page itself changes only in setPage, after the old picture has slid out.
// Steps past the first or last page are ignored, as are turns while the panel is closing.
void Tutorial::turn(int step) {
    int next = _page + step;
    if (!isOpen() || next < 0 || next >= _pageCount) return;
    // Both arrows stay off until setPage, so a second click cannot start another turn during the
    // slide.
    _left->deactivate();
    _right->deactivate();
    // Out on the side the next page does not come from.
    double half = pictureWidth(_cache[_page]) / 2;
    rt::Tween::to(_picture, TURN_SECONDS, {{rt::Prop::X, step > 0 ? -half : half}, {rt::Prop::Alpha, 0}},
                  {.onComplete = [this, next, step] {
                       // remove has released the picture and the counter that setPage uses, hence
                       // the check. A step back brings the page in from the left.
                       if (_state != State::Removed) setPage(next, step < 0);
                   }});
}

void Tutorial::close() {
    if (_state != State::Opening && _state != State::Open) return;
    // From here isOpen is false, which stops further turns, and a second close returns early.
    _state = State::Closing;
    Overlay::hide(_panel.get());
    rt::Tween::to(_panel, OPEN_SECONDS,
                  {{rt::Prop::X, _button->x},
                   {rt::Prop::Y, _button->y},
                   {rt::Prop::ScaleX, 0},
                   {rt::Prop::ScaleY, 0},
                   {rt::Prop::Alpha, 0}},
                  {.ease = rt::Ease::CubicIn, .onComplete = [this] {
                       // remove may have run during the tween; then the button must not go back to
                       // the host.
                       if (_state != State::Closing) return;
                       _state = State::Closed;
                       _panel->removeFromParent();
                       if (auto host = _host.lock()) host->addChild(_button);
                       // The callback is moved out and _close cleared before the call, so the
                       // callback may open the panel again and store a new one. The state is
                       // already Closed by then.
                       CloseCallback callback = std::move(_close);
                       _close = nullptr;
                       if (callback) callback();
                   }});
}

// Safe to repeat, as the destructor calls it too: the second call returns at once. A close
// callback still waiting is dropped without being run.
void Tutorial::remove() {
    if (_state == State::Removed) return;
    // Read before the state is overwritten; in Closing, close has already hidden the overlay.
    bool dimmed = _state == State::Opening || _state == State::Open;
    _state = State::Removed;
    _host.reset();
    _close = nullptr;
    _onButton = nullptr;
    _button->remove();
    // A panel that was never opened was never built, so only the button had to go.
    if (!_panel) return;
    if (dimmed) Overlay::hide(_panel.get());
    for (const auto& button : {_exit, _left, _right}) button->remove();
    rt::Tween::teardown(*_panel);
    // The bitmap lets go of its picture before the cache is emptied. _panel itself stays set, so
    // panel() still returns it afterwards.
    _pageBitmap->show(nullptr);
    _cache.clear();
    _counter->removeFromParent();
    _picture.reset();
    _counter.reset();
}

}  // namespace zandrel
