// list.h - a scrolling list of elements over a kept scroll state.
//
// Only the elements in view are laid out. The position is kept between
// frames as the first visible element and the pixels scrolled past its top;
// wheel and drag scrolls over the list move it.
#pragma once

#include <functional>

#include "ui/layout.h"

namespace kd::ui {

using ListElement = std::function<Dimensions(LayoutContext, int index)>;

struct ListPosition {
  int First = 0;    // first element in view
  int Offset = 0;   // pixels of it scrolled out at the start
  int Count = 0;    // elements laid out in the last frame
  int Length = 0;   // estimated length of all elements, pixels
  int Visible = 0;  // length of the view, pixels
  /// The estimated distance from the list's start to the view's start.
  int Start() const { return startBefore + Offset; }

 private:
  friend class List;
  int startBefore = 0;  // estimated length of the elements before First
};

class List {
 public:
  ui::Axis Axis = Axis::Vertical;
  ListPosition Position;

  List() = default;
  List(List&&) = default;
  List& operator=(List&&) = default;

  Dimensions Layout(LayoutContext ctx, int count, const ListElement& element);
  /// Moves the view by `distance` pixels; clamped at the next layout.
  void ScrollBy(int distance);
  /// Moves the view so that its start is at `start` pixels of the list.
  void ScrollTo(int start);
  /// The handler tag of the list's scroll area.
  Tag ScrollTag() const { return tags_.get(); }
  /// The handler tag of the scroll bar's indicator.
  Tag IndicatorTag() const { return tags_.get() + 1; }

 private:
  friend struct ListStyle;
  void Update(LayoutContext& ctx);

  // Two bytes whose addresses serve as tags, moving with the list.
  std::unique_ptr<char[]> tags_ = std::make_unique<char[]>(2);
  int pendingScroll_ = 0;
  float dragStart_ = 0;
  float dragLast_ = 0;
  bool dragging_ = false;
  bool dragMoved_ = false;
  // The indicator's drag.
  bool indicatorDragging_ = false;
  float indicatorLast_ = 0;
};

}  // namespace kd::ui
