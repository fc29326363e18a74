#include "screens/production/tabs/TitleEntryTab.hpp"

#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "screens/production/tabs/BorderColorTab.hpp"

namespace zandrel {

void TitleEntryTab::generateTab() {
    const double sf = GlobalUtil::instance().scaleFactor;
    addTitles(LOC_TENTRY, LOC_TITLE, 2, HEADING);
    addLine(LOC_ENTERHERE, LINE_SIZE, 0, FIELD_CAPTION, CONTENT_WIDTH);

    auto back = BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*rt::ArtLibrary::load(ART_FIELD), sf, sf);
    _field = std::make_shared<InputText>(back, false, MAX_CHARS, std::string(InputText::DEFAULT_RESTRICT), "default",
                                         [this](MobileInputText& field) {
                                             if (!_active || !_callback) return;
                                             _update.type = Update::TEXT_UPDATE;
                                             _update.text = field.text();
                                             _callback(static_cast<const Update*>(&_update));
                                         });
    _field->name = NAME_FIELD;
    _field->y = FIELD * sf;
    addChild(_field);
    _field->activate();

    const auto squares = BorderColorTab::renderSquares(SQUARE, sf, 0, OUTLINE, OUTLINE_RGB);
    const double fieldBottom = _field->getBounds(this).y / sf + _field->height() / sf;
    double top = fieldBottom + 2 * CAPTION_GAP;
    addLine(LOC_TEXTCOL, LINE_SIZE, 0, top - CAPTION_GAP, CONTENT_WIDTH);
    top = addGrid(squares, PER_ROW, GAP, top, [this](int i) { report(Update::COLOR_UPDATE, i); }) + 2 * CAPTION_GAP;
    addLine(LOC_SHADCOL, LINE_SIZE, 0, top - CAPTION_GAP, CONTENT_WIDTH);
    addGrid(squares, PER_ROW, GAP, top, [this](int i) { report(Update::SHADOW_UPDATE, i); });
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
