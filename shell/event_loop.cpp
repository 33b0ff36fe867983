// event_loop.cpp - deliveries, frames and wake-ups between the two threads.
#include "shell/event_loop.h"

#include <utility>

#include "shell/window.h"

namespace kd::shell {

eventLoop::eventLoop(callbacks& win, std::function<void()> wakeup)
    : win(win), wakeup(std::move(wakeup)) {}

WindowEvent eventLoop::Event() {
  for (;;) {
    // The channel is never closed, so a value always arrives.
    WindowEvent e = *events.Receive();
    if (!std::holds_alternative<flushEvent>(e)) return e;
  }
}

void eventLoop::Frame(ui::OpList& list) {
  frames.Send(&list);
  (void)frameAck.Receive();
}

bool eventLoop::Invalidate() {
  // A window thread waiting in a delivery takes the token directly; otherwise
  // one token waits in the slot with one posted wake-up, absorbing the rest.
  if (immediateInvalidates.TrySend({})) return true;
  if (invalidates.TrySend({})) wakeup();
  return false;
}

void eventLoop::Run(std::function<void()> f) {
  driverFuncs.Send(std::move(f));
  wakeup();
}

void eventLoop::FlushEvents() {
  if (delivering) return;  // an outer delivery on this stack picks the event up
  delivering = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{delivering};
  while (std::optional<WindowEvent> e = win.nextEvent()) {
    // Once the client holds the DestroyEvent it may make a new window on the
    // same Window at once, so this thread must not touch the Window again.
    // Nothing is left to deliver anyway: the destroy emptied the summary.
    bool destroyed = std::holds_alternative<DestroyEvent>(*e);
    deliverEvent(std::move(*e));
    if (destroyed) return;
  }
}

void eventLoop::Wakeup() {
  for (;;) {
    base::Channel<base::Token>::RecvCase immediate(immediateInvalidates), queued(invalidates);
    base::Channel<std::function<void()>>::RecvCase func(driverFuncs);
    switch (base::TrySelect({&immediate, &queued, &func})) {
      case 0:
      case 1:
        win.Invalidate();
        break;
      case 2:
        (*func.Take())();
        break;
      default:
        return;
    }
  }
}

void eventLoop::deliverEvent(WindowEvent e) {
  WindowEvent pending = std::move(e);
  bool frameHandOff = false;
  for (;;) {
    base::Channel<WindowEvent>::SendCase deliver(events, pending);
    base::Channel<base::Token>::RecvCase immediate(immediateInvalidates), queued(invalidates);
    base::Channel<ui::OpList*>::RecvCase frame(frames);
    base::Channel<std::function<void()>>::RecvCase func(driverFuncs);
    switch (base::Select({&deliver, &immediate, &queued, frameHandOff ? &frame : nullptr, &func})) {
      case 0:
        if (std::holds_alternative<DestroyEvent>(pending) ||
            std::holds_alternative<flushEvent>(pending)) {
          return;
        }
        if (std::holds_alternative<FrameEvent>(pending)) frameHandOff = true;
        pending = flushEvent{};
        break;
      case 1:
      case 2:
        win.Invalidate();
        break;
      case 3:
        win.ProcessFrame(**frame.Take(), &frameAck);
        frameHandOff = false;
        break;
      case 4:
        (*func.Take())();
        break;
    }
  }
}

}  // namespace kd::shell
