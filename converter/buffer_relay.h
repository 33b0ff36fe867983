// buffer_relay.h - a thread that takes buffers from the caller, works on each
// (a read into it, a write out of it) and hands it back, in order, so the
// caller's work and the system's copying overlap.
//
// The caller owns every buffer that is not with the relay, and makes no more
// of them than `capacity`, so handing one over never waits. Destruction stops
// the thread: a buffer being worked on is finished, those still waiting are
// dropped, and the thread is joined.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

#include "base/channel.h"

namespace kd::converter {

template <typename Buffer>
class BufferRelay {
 public:
  /// `work` runs on the thread, once per buffer; it returns false for the
  /// last buffer the thread should take.
  BufferRelay(size_t capacity, std::function<bool(Buffer&)> work)
      : toThread_(capacity), fromThread_(capacity), work_(std::move(work)) {
    thread_ = std::thread([this] { run(); });
  }
  BufferRelay(const BufferRelay&) = delete;
  BufferRelay& operator=(const BufferRelay&) = delete;
  ~BufferRelay() {
    stop_ = true;
    // Closed channels fail the thread's next send; a receive on them still
    // drains what is buffered, hence the flag.
    toThread_.Close();
    fromThread_.Close();
    thread_.join();
  }

  void give(Buffer buffer) { (void)toThread_.Send(std::move(buffer)); }
  /// The oldest buffer worked on; waits for it.
  std::optional<Buffer> take() { return fromThread_.Receive(); }
  /// The oldest buffer worked on, if it is done already.
  std::optional<Buffer> tryTake() { return fromThread_.TryReceive(); }

 private:
  void run() {
    for (;;) {
      std::optional<Buffer> buffer = toThread_.Receive();
      if (!buffer || stop_) return;
      const bool more = work_(*buffer);
      if (!fromThread_.Send(std::move(*buffer)) || !more) return;
    }
  }

  base::Channel<Buffer> toThread_;
  base::Channel<Buffer> fromThread_;
  std::atomic<bool> stop_{false};
  std::function<bool(Buffer&)> work_;
  std::thread thread_;
};

}  // namespace kd::converter
