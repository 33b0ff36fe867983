// editor_state.h - the input method's mirror of the focused text editor.
//
// Every position counts Unicode code points of the editor's text, never bytes
// or UTF-16 units; the input method speaks UTF-16, so UTF16Index and
// RunesIndex translate through the snippet, the one stretch of text known here.
// Invariant: the snippet's text holds exactly `end - start` code points.
#pragma once

#include <string>

#include "ui/editor.h"

namespace kd::shell {

using ui::TextRange;

/// The focused editor's state as the router has it, plus the running
/// composition.
struct editorState {
  ui::EditorState EditorState;
  TextRange compose{-1, -1};  // (-1, -1) while no composition runs

  /// Replaces the range r (either order) with text, moving the selection,
  /// the composition and the snippet with it.
  void Replace(TextRange r, const std::string& text);
  /// The UTF-16 index of code-point index n; -1 stays -1.
  int UTF16Index(int n) const;
  /// The code-point index of UTF-16 index u; -1 stays -1.
  int RunesIndex(int u) const;

  friend bool operator==(const editorState&, const editorState&) = default;
};

/// The number of code points in a UTF-8 text.
int CountRunes(const std::string& text);

}  // namespace kd::shell
