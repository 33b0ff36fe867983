// cursor_windows.cpp - the toolkit's cursor kinds as system cursors.
#include "shell/window_class_windows.h"
#include "shell/window_windows.h"

namespace kd::shell {
namespace {

// Maps each kind to a predefined system cursor resource, with several kinds sharing one image; any
// kind not listed yields null, which SetCursor replaces with the class's arrow.
LPCWSTR systemCursor(ui::Cursor c) {
  using ui::Cursor;
  switch (c) {
    case Cursor::Text:
    case Cursor::VerticalText:
      return MAKEINTRESOURCEW(32513);
    case Cursor::Pointer:
      return MAKEINTRESOURCEW(32649);
    case Cursor::Crosshair:
      return MAKEINTRESOURCEW(32515);
    case Cursor::AllScroll:
    case Cursor::Grab:
    case Cursor::Grabbing:
      return MAKEINTRESOURCEW(32646);
    case Cursor::ColResize:
    case Cursor::EastWestResize:
    case Cursor::WestResize:
    case Cursor::EastResize:
      return MAKEINTRESOURCEW(32644);
    case Cursor::RowResize:
    case Cursor::NorthSouthResize:
    case Cursor::NorthResize:
    case Cursor::SouthResize:
      return MAKEINTRESOURCEW(32645);
    case Cursor::NotAllowed:
      return MAKEINTRESOURCEW(32648);
    case Cursor::Wait:
      return MAKEINTRESOURCEW(32514);
    case Cursor::Progress:
      return MAKEINTRESOURCEW(32650);
    case Cursor::NorthWestResize:
    case Cursor::SouthEastResize:
    case Cursor::NorthWestSouthEastResize:
      return MAKEINTRESOURCEW(32642);
    case Cursor::NorthEastResize:
    case Cursor::SouthWestResize:
    case Cursor::NorthEastSouthWestResize:
      return MAKEINTRESOURCEW(32643);
    default:
      return nullptr;
  }
}

}  // namespace

// Default gives the class arrow, and so does any kind whose system cursor is not listed or fails
// to load; None gives a null handle, which hides the cursor.
void window::SetCursor(ui::Cursor c) {
  HCURSOR arrow = windowClass().arrow;
  HCURSOR next = arrow;
  if (c == ui::Cursor::None) {
    next = nullptr;
  } else if (c != ui::Cursor::Default) {
    LPCWSTR id = systemCursor(c);
    HCURSOR loaded = id != nullptr ? LoadCursorW(nullptr, id) : nullptr;
    next = loaded != nullptr ? loaded : arrow;
  }
  // The choice is always stored in cursor, but it is applied at once only while cursorIn is set.
  cursor = next;
  if (cursorIn) ::SetCursor(cursor);
}

}  // namespace kd::shell
