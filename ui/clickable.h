// clickable.h - the state of one clickable area.
//
// A Clickable records the presses, hover and keyboard focus of the area it
// lays out, and hands out each completed click once. It is move-only; its
// identity as an input handler moves with it.
#pragma once

#include <chrono>
#include <deque>
#include <memory>

#include "ui/layout.h"

namespace kd::ui {

/// One press of a clickable, for visual feedback.
struct Press {
  Point Position;                               // where it started, in the area
  std::chrono::steady_clock::time_point Start;  // when it started
  std::chrono::steady_clock::time_point End;    // when it ended; zero while held
  bool Cancelled = false;
};

class Clickable {
 public:
  Clickable();
  ~Clickable();
  Clickable(Clickable&&) noexcept;
  Clickable& operator=(Clickable&&) noexcept;

  /// Takes one click that arrived since the last call, if any.
  bool Clicked(LayoutContext& ctx);
  /// Takes the pending events without taking a click.
  void Update(LayoutContext& ctx);

  bool Hovered() const;
  bool Pressed() const;
  bool Focused() const;
  /// Recent presses, oldest first.
  const std::deque<Press>& History() const;

  /// Lays `w` out and makes its size the click area; the area is recorded
  /// before the content, so clickables inside it lie above it.
  Dimensions Layout(LayoutContext ctx, const Widget& w);

  ui::Tag Tag() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kd::ui
