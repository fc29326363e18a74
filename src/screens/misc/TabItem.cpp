/*
 * Holds the base behaviour of a page: init fills it, enableAll and disableAll switch its activity
 * and pointer input together, and remove cuts its callback.
 */
#include "screens/misc/TabItem.hpp"

#include "screens/misc/PictureBitmap.hpp"
#include "runtime/tween/Tween.hpp"

namespace zandrel {

TabItem::TabItem() = default;

TabItem::~TabItem() = default;

void TabItem::init(BitmapSequenceItemPtr picture, Callback callback) {
    if (picture) addChild(std::make_shared<PictureBitmap>(picture));
    _callback = std::move(callback);
    _active = false;
    // Called last, so an override finds the picture already beneath it and _callback set.
    generateTab();
}

void TabItem::generateTab() {}

void TabItem::reset() {}

void TabItem::enableAll() {
    _active = true;
    pointerEnabled = true;
    pointerChildren = true;
}

void TabItem::disableAll() {
    _active = false;
    pointerEnabled = false;
    pointerChildren = false;
}

void TabItem::remove() {
    rt::Tween::teardown(*this);
    _callback = nullptr;
}

}  // namespace zandrel
