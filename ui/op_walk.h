// op_walk.h - plays an OpList for its readers (the rasteriser, the router).
//
// The walk resolves transforms and macro calls and hands each drawing or
// input operation to a visitor with the transform in force. A macro call
// keeps the caller's state: transform, colour and clip depth are restored
// after it, and clips it left pushed are popped. Pops without a matching
// push are ignored.
#pragma once

#include "ui/ops.h"

namespace kd::ui {

class OpVisitor {
 public:
  virtual ~OpVisitor() = default;
  virtual void PushClip(const ops::ClipShape& shape, const Affine2D& t) = 0;
  virtual void PopClip() = 0;
  virtual void Paint(Color) {}
  virtual void Text(const GlyphRun&, const Affine2D&, Color) {}
  virtual void Input(const ops::Input&) {}
  virtual void Action(WindowAction) {}
  virtual void Cursor(ui::Cursor) {}
  virtual void Invalidate(std::chrono::steady_clock::time_point) {}
  virtual void ClipboardWrite(const ops::ClipboardWrite&) {}
  virtual void ClipboardRead(Tag) {}
  virtual void TextInput(ops::TextInputState) {}
  virtual void InputHint(const ops::InputHint&) {}
};

/// Plays `list` into `visitor`, starting with the identity transform.
void WalkOps(const OpList& list, OpVisitor& visitor);

}  // namespace kd::ui
