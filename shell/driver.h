// driver.h - the platform window behind a Window.
//
// The Window reaches its native window only through `driver`, and the driver
// reaches the Window only through its `callbacks`. Each operation says which
// thread may call it; that is part of the contract.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "shell/editor_state.h"
#include "shell/events.h"
#include "shell/gpu_context.h"
#include "shell/window_options.h"
#include "ui/cursor.h"
#include "ui/ops.h"

namespace kd::shell {

class callbacks;

class driver {
 public:
  virtual ~driver() = default;
  /// Window thread: applies the options; the result comes back as a ConfigEvent.
  virtual void Configure(std::vector<Option> options) = 0;
  /// Window thread, after a frame: the focused editor changed.
  virtual void EditorStateChanged(const editorState& old, const editorState& now) = 0;
  /// Client thread: blocks until the window thread hands an event over.
  virtual WindowEvent Event() = 0;
  /// Client thread: hands the frame's list over; returns after its
  /// acknowledgement, also when drawing failed.
  virtual void Frame(ui::OpList& list) = 0;
  /// Any thread, under the Window's invMu: never blocks, never calls back.
  virtual void Invalidate() = 0;
  /// Window thread: makes the GPU context for the window.
  virtual base::Result<std::unique_ptr<context>> NewContext() = 0;
  /// Window thread: acts on the bits it knows and ignores the others.
  virtual void Perform(WindowAction actions) = 0;
  /// Window thread: the Window records the event, then what is due is delivered.
  virtual void ProcessEvent(const kd::shell::Event& event) = 0;
  /// Window thread: answered by exactly one clipboard data event.
  virtual void ReadClipboard() = 0;
  /// Any thread but the window thread: runs f on the window thread.
  virtual void Run(std::function<void()> f) = 0;
  /// Window thread: while set, the window draws frame after frame.
  virtual void SetAnimating(bool animating) = 0;
  /// Window thread.
  virtual void SetCursor(ui::Cursor cursor) = 0;
  /// Window thread; may do nothing.
  virtual void SetInputHint(uint8_t hint) = 0;
  /// Window thread; may do nothing.
  virtual void ShowTextInput(bool show) = 0;
  /// Window thread: puts the text on the system clipboard.
  virtual void WriteClipboard(std::string mime, std::string text) = 0;
};

/// Makes a native window for the callbacks' Window: starts its window thread
/// and returns once the window exists or its creation failed. Before it
/// returns, the window thread has called callbacks.SetDriver. A failure
/// reaches the Window as a DestroyEvent carrying the creation error: the
/// window thread records it with callbacks.ProcessEvent before it releases
/// the caller and does not deliver it through its event loop, so the client
/// takes it from the Window, exactly once.
using NewWindowFunc = std::function<void(callbacks& cb, std::vector<Option> options)>;

/// The platform's factory.
void newWindow(callbacks& cb, std::vector<Option> options);

}  // namespace kd::shell
