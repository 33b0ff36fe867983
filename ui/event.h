// event.h - the input events that the window shell queues to the router.
//
// Pointer positions are in window pixels. Key names are the shell's names
// ("A", "Tab", "⌦", ...). Positions in text count Unicode code points.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <variant>

#include "ui/geom.h"

namespace kd::ui {

enum class PointerKind : uint32_t {
  Cancel = 1,
  Press = 2,
  Release = 4,
  Move = 8,
  Drag = 16,   // a move while a button is held; made by the router
  Enter = 32,  // made by the router
  Leave = 64,  // made by the router
  Scroll = 128,
};

enum class PointerSource : uint8_t { Mouse = 0, Touch = 1 };

using PointerID = uint16_t;

using Buttons = uint8_t;
inline constexpr Buttons ButtonPrimary = 1;
inline constexpr Buttons ButtonSecondary = 2;
inline constexpr Buttons ButtonTertiary = 4;
inline constexpr Buttons ButtonFourth = 8;
inline constexpr Buttons ButtonFifth = 16;

using Modifiers = uint32_t;
inline constexpr Modifiers ModCtrl = 1;
inline constexpr Modifiers ModCommand = 2;
inline constexpr Modifiers ModShift = 4;
inline constexpr Modifiers ModAlt = 8;
inline constexpr Modifiers ModSuper = 16;

struct PointerEvent {
  PointerKind Kind = PointerKind::Move;
  PointerSource Source = PointerSource::Mouse;
  PointerID ID = 0;
  uint8_t Priority = 0;
  std::chrono::nanoseconds Time{0};
  ui::Buttons Buttons = 0;
  Point Position;
  Point Scroll;  // only for PointerKind::Scroll
  ui::Modifiers Modifiers = 0;
};

enum class KeyState : uint8_t { Press = 0, Release = 1 };

struct KeyEvent {
  std::string Name;
  ui::Modifiers Modifiers = 0;
  KeyState State = KeyState::Press;
};

/// A key event that the system would act on (Tab moving the focus) unless a
/// handler takes it for itself.
struct SystemEvent {
  KeyEvent Event;
};

/// The window gained or lost the keyboard focus.
struct FocusChangeEvent {
  bool Focus = false;
};

/// A range of code-point positions; Start may lie after End.
struct TextRange {
  int Start = 0;
  int End = 0;
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

/// The input method replaced Range (unordered) with Text.
struct EditEvent {
  TextRange Range;
  std::string Text;
};

/// The input method asks for the text of Range.
struct SnippetEvent {
  TextRange Range;
};

/// The input method moved the selection.
struct SelectionEvent {
  TextRange Range;
};

/// The running composition now covers Range; (-1, -1) when it ended.
struct CompositionEvent {
  TextRange Range;
};

/// The answer to a clipboard read.
struct ClipboardDataEvent {
  std::string Type;
  std::string Text;
};

/// Everything that Router::Queue accepts.
using Event = std::variant<PointerEvent, KeyEvent, SystemEvent, FocusChangeEvent, EditEvent,
                           SnippetEvent, SelectionEvent, CompositionEvent, ClipboardDataEvent>;

/// A handler gained or lost the keyboard focus.
struct FocusEvent {
  bool Focus = false;
};

/// What the router hands to one input handler.
using HandlerEvent = std::variant<PointerEvent, KeyEvent, FocusEvent, ClipboardDataEvent>;

}  // namespace kd::ui
