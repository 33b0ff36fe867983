// editor.h - the focused text editor's state as the input method sees it.
//
// Positions count Unicode code points. Invariant: the snippet's text holds
// exactly |End - Start| code points.
#pragma once

#include <string>

#include "ui/event.h"
#include "ui/geom.h"

namespace kd::ui {

/// The caret in the editor's coordinates.
struct Caret {
  Point Pos;
  float Ascent = 0;
  float Descent = 0;
  friend bool operator==(const Caret&, const Caret&) = default;
};

struct EditorSelection {
  TextRange Range;
  ui::Caret Caret;
  Affine2D Transform;  // editor coordinates to window pixels
  friend bool operator==(const EditorSelection&, const EditorSelection&) = default;
};

struct EditorSnippet {
  TextRange Range;
  std::string Text;
  friend bool operator==(const EditorSnippet&, const EditorSnippet&) = default;
};

struct EditorState {
  EditorSelection Selection;
  EditorSnippet Snippet;
  friend bool operator==(const EditorState&, const EditorState&) = default;
};

}  // namespace kd::ui
