// window_callbacks.cpp - the driver's way back into its Window.
#include "shell/window.h"

#include <algorithm>

#include "shell/fatal.h"

namespace kd::shell {

void callbacks::SetDriver(driver* d) {
  // A null driver is fatal.
  if (d == nullptr) fatal("nil driver");
  // The driver is stored under invMu, the same lock under which nextEvent reads it to set
  // mayInvalidate, so both see one consistent driver.
  std::lock_guard lock(w.invMu);
  w.driver_.store(d, std::memory_order_release);
}

void callbacks::Invalidate() {
  // A default time point is earlier than any pending one, so it replaces it and the next frame is
  // due at once; updateAnimation then finds it already past and animates.
  w.setNextFrame({});
  w.updateAnimation();
  // Even a window that does not animate hands the client a wake-up.
  w.processEvent(wakeupEvent{});
}

void callbacks::ProcessEvent(const Event& event) { w.processEvent(event); }

std::optional<WindowEvent> callbacks::nextEvent() { return w.nextEvent(); }

void callbacks::ProcessFrame(ui::OpList& list, base::Channel<base::Token>* ack) {
  w.processFrame(list, ack);
}

std::optional<WindowAction> callbacks::ActionAt(ui::Point p) { return w.queue.ActionAt(p); }

editorState callbacks::EditorState() { return w.imeState; }

void callbacks::SetComposingRegion(TextRange r) {
  w.imeState.compose = r;
  w.processEvent(ui::Event{ui::CompositionEvent{r}});
}

void callbacks::SetEditorSelection(TextRange r) {
  w.imeState.EditorState.Selection.Range = r;
  w.processEvent(ui::Event{ui::SelectionEvent{r}});
}

void callbacks::EditorReplace(TextRange r, const std::string& text) {
  w.imeState.Replace(r, text);
  w.processEvent(ui::Event{ui::EditEvent{r, text}});
  // A replacement can move the snippet, so the client also receives the snippet's new range.
  w.processEvent(ui::Event{ui::SnippetEvent{w.imeState.EditorState.Snippet.Range}});
}

void callbacks::EditorInsert(const std::string& text) {
  TextRange sel = w.imeState.EditorState.Selection.Range;
  EditorReplace(sel, text);
  // The caret goes after the inserted text, counted in runes from the lower end of the selection:
  // with selection {5, 2}, inserting "ab" puts it at 4.
  int caret = std::min(sel.Start, sel.End) + CountRunes(text);
  SetEditorSelection({caret, caret});
}

}  // namespace kd::shell
