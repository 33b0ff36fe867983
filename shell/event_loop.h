// event_loop.h - the rendezvous between the window thread and the UI thread.
//
// Every event the window thread produces is handed to the UI thread one at a
// time. While the UI thread works on an event, the window thread stays inside
// the delivery and serves, from a single select: the UI thread taking the
// pending value, invalidations (a direct hand-off while it waits here, else a
// one-slot queue plus a posted wake-up), the frame list that answers a
// FrameEvent, and functions queued by Window::Run.
//
// One delivery, as a chart:
//
//   event pending --UI takes it--> end marker pending --UI takes it--> ended
//        |  (FrameEvent: frame hand-off on)   |  (a list taken: hand-off off)
//        +-- DestroyEvent taken --> ended      +-- invalidations, functions: stay
#pragma once

#include <functional>

#include "base/channel.h"
#include "shell/events.h"

namespace kd::shell {

class callbacks;

class eventLoop {
 public:
  /// `wakeup` makes the window thread call Wakeup and then FlushEvents soon
  /// (the Win32 driver posts WM_USER). It must not block.
  eventLoop(callbacks& win, std::function<void()> wakeup);
  eventLoop(const eventLoop&) = delete;
  eventLoop& operator=(const eventLoop&) = delete;

  /// UI thread: the next event; end markers are skipped.
  WindowEvent Event();
  /// UI thread: hands the frame's list over and returns after it was consumed.
  void Frame(ui::OpList& list);
  /// Any thread, under the Window's invMu: never blocks. True when a window
  /// thread waiting in a delivery took the request directly.
  bool Invalidate();
  /// Any thread but the window thread: queues f and wakes the window thread.
  void Run(std::function<void()> f);
  /// Window thread: delivers every coalesced event, unless already doing so.
  void FlushEvents();
  /// Window thread, on the wake-up: serves what waits without blocking.
  void Wakeup();

 private:
  void deliverEvent(WindowEvent e);

  callbacks& win;
  std::function<void()> wakeup;
  base::Channel<std::function<void()>> driverFuncs{1};
  base::Channel<base::Token> invalidates{1};
  base::Channel<base::Token> immediateInvalidates{0};
  base::Channel<WindowEvent> events{0};
  base::Channel<ui::OpList*> frames{0};
  base::Channel<base::Token> frameAck{0};
  bool delivering = false;  // window thread only
};

}  // namespace kd::shell
