// packet_worker.h - a producer of packets on its own thread.
//
// The conversion runs three stages at once: reading the video, encoding the
// audio, and muxing. Each producer hands its packets over in batches through
// a bounded queue; destruction stops and joins the thread, so a failed conversion
// never leaves one running.
#pragma once

#include <cstddef>
#include <functional>
#include <thread>

#include "base/error.h"
#include "kdffmpeg/packet_queue.h"

namespace kd::kdffmpeg {

class PacketWorker {
 public:
  /// Takes each packet; false once the consumer has gone.
  using Sink = std::function<bool(PacketPtr)>;
  using Producer = std::function<base::Error(const Sink&)>;

  /// Starts `produce` at once; up to `bound` may wait for the consumer.
  PacketWorker(PacketQueue::Bound bound, Producer produce)
      : queue_(bound), thread_([this, produce = std::move(produce)] {
          result_ = produce([this](PacketPtr p) { return queue_.Push(std::move(p)); });
          queue_.Close();
        }) {}
  ~PacketWorker() { static_cast<void>(Join()); }
  PacketWorker(const PacketWorker&) = delete;
  PacketWorker& operator=(const PacketWorker&) = delete;

  /// The next packet; null at the end (look at Join() for why it ended).
  PacketPtr Next() { return queue_.Pop(); }
  /// Gives back a packet from Next() once finished with, to be freed where
  /// it was made.
  void Done(PacketPtr packet) { queue_.Recycle(std::move(packet)); }

  /// Stops the producer if it still runs, waits for it, and gives its result.
  base::Error Join() {
    queue_.Close();
    if (thread_.joinable()) thread_.join();
    return result_;
  }

 private:
  PacketQueue queue_;
  base::Error result_;
  std::thread thread_;  // last: starts once the members it uses exist
};

}  // namespace kd::kdffmpeg
