/*
 * Builds the pop-up for one album once and refills it at each opening. The constructor lays the
 * fixed parts out around the middle of the screen; show() looks the album up by id, writes its
 * texts and song rows, and grows the whole from nothing. A click on the stage then leads to
 * close(), which shrinks the pop-up, detaches it and runs the caller's callback, while remove()
 * tears it down without running the callback. The open flag and the stage connection decide
 * between them whether a click still counts.
 */
#include "screens/production/AlbumInfoDisplay.hpp"
#include "screens/SharedText.hpp"

#include <nlohmann/json.hpp>

#include "lprintf.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/text/TextField.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/misc/Overlay.hpp"
#include "screens/misc/TextDisplay.hpp"
#include "screens/production/layers/SongsLayer.hpp"

namespace zandrel {

namespace {

using Json = nlohmann::ordered_json;

constexpr uint32_t INK = 0x2B2140;
constexpr uint32_t CAPTION_RGB = 0x9B5DE5;

// The back's scale, the text sizes, the opening and closing seconds; design
// units from the middle: the title, the captions' column (a caption every
// textStep, its value valueBelow under it) and the list, drawn smaller.
constexpr struct {
    double backScale = 1.2, titleSize = 40, textSize = 26, open = 0.4, close = 0.5;
    double titleY = -190, titleWidth = 640, textX = -185, textWidth = 300, textTop = -95, textStep = 84, valueBelow = 36;
    double listX = 175, listY = 25, listScale = 0.78;
} P;

// A missing key or a value that is no number counts as 0. The number is read as a double and its
// fraction cut off, so 1250.9 gives 1250.
int64_t wholeOf(const Json& record, const char* key) {
    const auto it = record.find(key);
    return it != record.end() && it->is_number() ? static_cast<int64_t>(it->get<double>()) : 0;
}

}  // namespace

AlbumInfoDisplay::AlbumInfoDisplay() {
    const GlobalUtil& g = GlobalUtil::instance();
    const double sf = g.scaleFactor;
    name = NAME;
    x = g.fullScreenWidth / 2.0;
    y = g.fullScreenHeight / 2.0;
    addChild(ScreenLayout::picture("MapPopUpBG", P.backScale * sf, false));

    _title = TextDisplay::getTLFTextField(P.titleSize * sf, INK);
    addChild(_title);

    // The order here must match `texts` in show(), which fills _values by index.
    const char* const captions[] = {SharedText::COST, TEXT.published, TEXT.total};
    for (int i = 0; i < 3; ++i) {
        // In design units the captions start at -95, -11 and 73; each value lies 36 - 26 / 2 = 23
        // further down, at -72, 12 and 96.
        const double top = (P.textTop + i * P.textStep) * sf;
        auto caption = std::make_shared<TextDisplay>(captions[i], P.textSize, CAPTION_RGB, sf, 0.7, false, P.textWidth);
        caption->x = P.textX * sf;
        caption->y = top;
        addChild(caption);
        auto value = TextDisplay::getTLFTextField(P.textSize * sf, INK);
        value->y = top + (P.valueBelow - P.textSize / 2) * sf;
        addChild(value);
        _values.push_back(value);
    }

    // Rendered once and used again for the rows of each show().
    _rows = BitmapSequenceConverter::artFrames("ListItemBack", sf, sf);
    _list = std::make_shared<SwapListMenu>(
        BitmapSequenceConverter::artPicture("SelectListBack", sf, sf),
        "albumInfoList", 8 * sf);
    _list->disable();
    _list->x = P.listX * sf;
    _list->y = P.listY * sf;
    _list->scaleX = _list->scaleY = P.listScale;
    addChild(_list);
}

AlbumInfoDisplay::~AlbumInfoDisplay() = default;

void AlbumInfoDisplay::show(rt::Container& parent, int albumId, std::function<void()> onClose) {
    const double sf = GlobalUtil::instance().scaleFactor;
    parent.addChild(shared_from_this());
    _closeCallback = std::move(onClose);
    _open = true;
    const Json* album = PlayerData::instance().getAlbumDataById(albumId);
    const Json none = Json::object();
    // An id without a record falls back to the empty object: the pop-up still opens, with an empty
    // title, zeros and no songs. `a` only refers to the record, so `none` has to live as long as
    // it does.
    const Json& a = album ? *album : none;

    const auto name = a.find("name");
    _title->setText(name != a.end() && name->is_string() ? name->get<std::string>() : "");
    // A long title shrinks to the pop-up's width, about its middle.
    const double wide = _title->textWidth();
    // With a scale factor of 1, a title 800 wide gets 640 / 800 = 0.8; one 500 wide keeps 1.
    const double fit = wide > P.titleWidth * sf ? P.titleWidth * sf / wide : 1;
    _title->scaleX = _title->scaleY = fit;
    _title->x = -_title->width() / 2;
    _title->y = P.titleY * sf - _title->height() / 2;

    const std::string texts[] = {"$" + std::to_string(wholeOf(a, "cost")),
                                 lprintf(TEXT.day, {{"day", std::to_string(wholeOf(a, "day"))}}),
                                 "$" + std::to_string(wholeOf(a, "sales"))};
    for (size_t i = 0; i < _values.size(); ++i) {
        _values[i]->setText(texts[i]);
        // The width changes with the text, so each value is centred on the column again at each
        // opening.
        _values[i]->x = P.textX * sf - _values[i]->width() / 2;
    }
    const auto songs = a.find("songs");
    _list->init(SongsLayer::rowsOf(songs != a.end() ? *songs : Json::array(), _rows));

    _stageClick.disconnect();
    scaleX = scaleY = 0;
    rt::Tween::to(shared_from_this(), P.open, {{rt::Prop::ScaleX, 1}, {rt::Prop::ScaleY, 1}},
                  {.ease = rt::Ease::CubicIn, .onComplete = [this] {
                       // Only now: the click that opened it must not close it.
                       _stageClick = GlobalUtil::gameStage().addEventListener(rt::EventType::Click,
                                                                              [this](rt::Event&) { close(); });
                   }});
}

void AlbumInfoDisplay::close() {
    // Clicks during the shrinking end here, so the callback cannot be run twice.
    if (!_open) return;
    _open = false;
    _stageClick.disconnect();
    Overlay::hide(this);
    rt::Tween::to(shared_from_this(), P.close, {{rt::Prop::ScaleX, 0}, {rt::Prop::ScaleY, 0}},
                  {.ease = rt::Ease::BackIn, .onComplete = [this] {
                       removeFromParent();
                       // The callback is moved out and the member emptied before the call, because
                       // the callback may open the pop-up again and set a new one, which must not
                       // be wiped afterwards.
                       auto callback = std::move(_closeCallback);
                       _closeCallback = nullptr;
                       if (callback) callback();
                   }});
}

// Drops the callback unrun, for when the owner itself goes away. The row pictures are made in the
// constructor only, so a removed pop-up is not to be shown again.
void AlbumInfoDisplay::remove() {
    _stageClick.disconnect();
    _closeCallback = nullptr;
    _open = false;
    rt::Tween::teardown(*this);
    _list->remove();
    _rows.clear();
    removeFromParent();
}

}  // namespace zandrel
