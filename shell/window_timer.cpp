// window_timer.cpp - the delayed-redraw task: one timer on a thread of its own.
//
// The task shares only its two hand-offs with the window thread and reaches
// the Window only through Invalidate, which never blocks, so the window
// thread can always wait for it.
#include "shell/window.h"

#include <optional>

namespace kd::shell {

void Window::scheduleInvalidate(std::chrono::steady_clock::time_point t) {
  if (!timer.quit) {
    timer.quit = std::make_shared<base::Channel<base::Token>>(0);
    timer.update = std::make_shared<base::Channel<std::chrono::steady_clock::time_point>>(0);
    timer.thread = std::thread([this, quit = timer.quit, update = timer.update] {
      std::optional<std::chrono::steady_clock::time_point> deadline;
      for (;;) {
        base::Channel<base::Token>::RecvCase stop(*quit);
        base::Channel<std::chrono::steady_clock::time_point>::RecvCase next(*update);
        int i =
            deadline ? base::SelectUntil(*deadline, {&stop, &next}) : base::Select({&stop, &next});
        if (i == -1) {  // the timer fired
          deadline.reset();
          Invalidate();
        } else if (i == 1) {
          deadline = *next.Take();  // replaces the running timer; a past time fires at once
        } else {
          quit->Send({});
          return;
        }
      }
    });
  }
  timer.update->Send(t);
}

void Window::stopTimer() {
  if (!timer.quit) return;
  timer.quit->Send({});
  (void)timer.quit->Receive();
  timer.thread.join();
  timer = timerTask{};
}

}  // namespace kd::shell
