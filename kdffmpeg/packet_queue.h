// packet_queue.h - a bounded queue of packets from one producer thread to
// one consumer thread.
//
// The bound, in packets and in bytes, keeps memory flat when the producer
// runs ahead. Packets change hands in batches, so that a long conversion
// wakes each thread a few hundred times rather than once per packet: a
// consumer that finds the queue empty sleeps until half the bound is queued,
// then takes everything queued at once; a producer that finds it full sleeps
// until the consumer has taken its batch. Each side waits on its own
// condition, so a wake-up reaches only the one thread waiting for it.
// Packets the consumer is done with go back by Recycle() and are freed on
// the producer's thread, the one that allocated them, so that the allocator
// never waits for a lock the other thread holds. With the batch the consumer
// holds and the packets on their way back, at most three times the bound is
// in memory.
// Close() wakes both: the producer's Push then fails, the consumer drains
// what is queued and then gets a null packet.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

#include "kdffmpeg/av_handles.h"

namespace kd::kdffmpeg {

class PacketQueue {
 public:
  struct Bound {
    size_t packets = 1;
    size_t bytes = 0;  ///< 0: no bound on the bytes
  };

  explicit PacketQueue(Bound bound) : bound_(bound) {}

  /// Blocks while the queue is full; false (and the packet dropped) once
  /// closed. The producer's side: one thread only.
  bool Push(PacketPtr packet) {
    std::deque<PacketPtr> done;  // freed on return, after the lock
    std::unique_lock lock(mu_);
    done.swap(recycled_);
    while (!closed_ && Full()) {
      producerWaiting_ = true;
      taken_.wait(lock);
      producerWaiting_ = false;
    }
    if (closed_) return false;
    bytes_ += static_cast<size_t>(packet->size);
    queued_.push_back(std::move(packet));
    const bool wake = consumerWaiting_ && HalfFull();
    // Woken after the unlock, the consumer need not wait for the lock too.
    lock.unlock();
    if (wake) ready_.notify_one();
    return true;
  }

  /// Blocks while the queue is empty and open; null once closed and drained.
  /// The consumer's side: one thread only.
  PacketPtr Pop() {
    if (batch_.empty()) TakeBatch();
    if (batch_.empty()) return nullptr;
    PacketPtr packet = std::move(batch_.front());
    batch_.pop_front();
    return packet;
  }

  /// Gives back a packet popped and finished with. The consumer's side.
  void Recycle(PacketPtr packet) { done_.push_back(std::move(packet)); }

  /// Safe twice, and from either side.
  void Close() {
    std::lock_guard lock(mu_);
    closed_ = true;
    ready_.notify_one();
    taken_.notify_one();
  }

 private:
  bool Full() const {
    return queued_.size() >= bound_.packets || (bound_.bytes > 0 && bytes_ >= bound_.bytes);
  }
  bool HalfFull() const {
    return queued_.size() >= (bound_.packets + 1) / 2 ||
           (bound_.bytes > 0 && bytes_ >= (bound_.bytes + 1) / 2);
  }

  void TakeBatch() {
    std::unique_lock lock(mu_);
    while (!closed_ && queued_.empty()) {
      consumerWaiting_ = true;
      ready_.wait(lock);
      consumerWaiting_ = false;
    }
    batch_.swap(queued_);
    bytes_ = 0;
    for (PacketPtr& packet : done_) recycled_.push_back(std::move(packet));
    done_.clear();
    const bool wake = producerWaiting_;
    lock.unlock();
    if (wake) taken_.notify_one();
  }

  const Bound bound_;
  std::mutex mu_;
  std::condition_variable ready_;   // the consumer waits here for a batch
  std::condition_variable taken_;   // the producer waits here for room
  std::deque<PacketPtr> queued_;    // guarded by mu_
  size_t bytes_ = 0;                // of queued_, guarded by mu_
  bool producerWaiting_ = false;    // guarded by mu_
  bool consumerWaiting_ = false;    // guarded by mu_
  bool closed_ = false;             // guarded by mu_
  std::deque<PacketPtr> recycled_;  // for the producer to free, guarded by mu_
  std::deque<PacketPtr> batch_;     // the consumer's own: taken, not yet popped
  std::deque<PacketPtr> done_;      // the consumer's own: to hand back with the next batch
};

}  // namespace kd::kdffmpeg
