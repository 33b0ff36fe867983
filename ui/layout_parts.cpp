// layout_parts.cpp - placing a child by direction.
#include "ui/layout_parts.h"

namespace kd::ui {

ImagePoint PlaceIn(Direction d, ImagePoint size, ImagePoint area) {
  // Integer halving rounds toward zero, so an odd spare pixel goes after the child: a free width
  // of 5 puts N and Center at 2.
  const ImagePoint free = area - size;
  switch (d) {
    case Direction::NW:
      return {0, 0};
    case Direction::N:
      return {free.X / 2, 0};
    case Direction::NE:
      return {free.X, 0};
    case Direction::E:
      return {free.X, free.Y / 2};
    case Direction::SE:
      return free;
    case Direction::S:
      return {free.X / 2, free.Y};
    case Direction::SW:
      return {0, free.Y};
    case Direction::W:
      return {0, free.Y / 2};
    case Direction::Center:
      return {free.X / 2, free.Y / 2};
  }
  // Reached only for a value outside the enum; such a child goes at the origin.
  return {};
}

}  // namespace kd::ui
