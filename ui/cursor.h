// cursor.h - the pointer cursor kinds that input areas ask for.
#pragma once

#include <cstdint>

namespace kd::ui {

enum class Cursor : uint8_t {
  Default = 0,
  None,
  Text,
  VerticalText,
  Pointer,
  Crosshair,
  AllScroll,
  ColResize,
  RowResize,
  Grab,
  Grabbing,
  NotAllowed,
  Wait,
  Progress,
  NorthWestResize,
  NorthEastResize,
  SouthWestResize,
  SouthEastResize,
  NorthSouthResize,
  EastWestResize,
  WestResize,
  EastResize,
  NorthResize,
  SouthResize,
  NorthEastSouthWestResize,
  NorthWestSouthEastResize,
};

}  // namespace kd::ui
