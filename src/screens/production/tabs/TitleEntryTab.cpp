#include "screens/production/tabs/TitleEntryTab.hpp"
#include "screens/SharedText.hpp"

#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "screens/production/tabs/BorderColorTab.hpp"

namespace zandrel {

namespace {

// Design units in the tab panel: the field's caption and the field under the
// heading, the size of the lines, and a grid's caption above its grid; the
// second grid ends about 9 units above the paper's bottom.
constexpr struct {
    double fieldCaption = -110, field = -70, lineSize = 19, captionGap = 20;
} PLACES;

}  // namespace

void TitleEntryTab::generateTab() {
    const double sf = GlobalUtil::instance().scaleFactor;
    addTitles(TEXT.tentry, TEXT.title, 2);
    addLine(SharedText::ENTER_TITLE, PLACES.lineSize, 0, PLACES.fieldCaption, CONTENT_WIDTH);

    auto back = BitmapSequenceConverter::artPicture(ART_FIELD, sf, sf);
    _field = std::make_shared<InputText>(back, false, MAX_CHARS, std::string(InputText::DEFAULT_RESTRICT), "default",
                                         [this](MobileInputText& field) {
                                             if (!_active || !_callback) return;
                                             _update.type = Update::TEXT_UPDATE;
                                             _update.text = field.text();
                                             _callback(static_cast<const Update*>(&_update));
                                         });
    _field->name = NAME_FIELD;
    _field->y = PLACES.field * sf;
    addChild(_field);
    _field->activate();

    // Squares of 45 units outlined 2, 10 apart, in two rows of eight: three
    // rows of seven, twice, do not fit under the field.
    const auto squares = BorderColorTab::renderSquares(45, sf, 0, 2, 0x111122);
    const double gap = PLACES.captionGap;
    const double fieldBottom = _field->getBounds(this).y / sf + _field->height() / sf;
    double top = fieldBottom + 2 * gap;
    addLine(TEXT.textcol, PLACES.lineSize, 0, top - gap, CONTENT_WIDTH);
    top = addGrid(squares, 8, 10, top, [this](int i) { report(Update::COLOR_UPDATE, i); }) + 2 * gap;
    addLine(TEXT.shadcol, PLACES.lineSize, 0, top - gap, CONTENT_WIDTH);
    addGrid(squares, 8, 10, top, [this](int i) { report(Update::SHADOW_UPDATE, i); });
}

void TitleEntryTab::report(const char* type, int index) {
    if (!_active || !_callback) return;
    _update.type = type;
    _update.index = index;
    _callback(static_cast<const Update*>(&_update));
}

void TitleEntryTab::reset() {
    if (_field) _field->setText("");
}

void TitleEntryTab::remove() {
    if (_field) _field->remove();
    _field.reset();
    AlbumTabPage::remove();
}

}  // namespace zandrel
