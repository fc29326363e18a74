#pragma once

// The display types by name only, for headers that hold pointers to them.
namespace rt {
class Bitmap;
class BitmapData;
class Clip;
class Container;
class DisplayObject;
class Shape;
class TextField;
}  // namespace rt
