// packet_queue.h - a bounded queue of packets between the audio encoder's
// thread and the muxing thread.
//
// The bound keeps memory flat when the encoder runs ahead of the video.
// Close() wakes both sides: the producer's Push then fails, the consumer
// drains what is queued and then gets a null packet.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

#include "kdffmpeg/av_handles.h"

namespace kd::kdffmpeg {

class PacketQueue {
 public:
  explicit PacketQueue(size_t capacity) : capacity_(capacity) {}

  /// Blocks while the queue is full; false (and the packet dropped) once closed.
  bool Push(PacketPtr packet) {
    std::unique_lock lock(mu_);
    changed_.wait(lock, [&] { return closed_ || packets_.size() < capacity_; });
    if (closed_) return false;
    packets_.push_back(std::move(packet));
    changed_.notify_all();
    return true;
  }

  /// Blocks while the queue is empty and open; null once closed and drained.
  PacketPtr Pop() {
    std::unique_lock lock(mu_);
    changed_.wait(lock, [&] { return closed_ || !packets_.empty(); });
    if (packets_.empty()) return nullptr;
    PacketPtr packet = std::move(packets_.front());
    packets_.pop_front();
    changed_.notify_all();
    return packet;
  }

  /// Safe twice.
  void Close() {
    std::lock_guard lock(mu_);
    closed_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable changed_;
  std::deque<PacketPtr> packets_;
  size_t capacity_;
  bool closed_ = false;
};

}  // namespace kd::kdffmpeg
