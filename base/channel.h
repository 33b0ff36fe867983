// channel.h - bounded first-in-first-out queues between threads.
//
// A Channel<T> holds at most `capacity` values. With capacity 0 it is a
// hand-off: a send completes only when a receiver takes the value, and a
// non-blocking send succeeds only while a receiver is already waiting (in a
// blocking Receive or a Select). Closing wakes every waiter: receivers drain
// what is buffered and then get nothing, senders fail. Channels are neither
// copied nor moved; share them by reference or shared_ptr.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include "base/select.h"

namespace kd::base {

/// The payload of channels that carry only a signal.
struct Token {};

template <typename T>
class Channel {
 public:
  class SendCase;
  class RecvCase;

  explicit Channel(size_t capacity) : capacity_(capacity) {}
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  /// Blocks until the value is taken or buffered; false when the channel is
  /// closed (the value is then dropped).
  bool Send(T value) {
    SendCase c(*this, std::move(value));
    Select({&c});
    return c.Sent();
  }

  /// Sends only if that can happen without waiting.
  bool TrySend(T value) {
    SendCase c(*this, std::move(value));
    return TrySelect({&c}) == 0 && c.Sent();
  }

  /// Blocks until a value arrives; nothing once the channel is closed and empty.
  std::optional<T> Receive() {
    RecvCase c(*this);
    Select({&c});
    return c.Take();
  }

  /// Receives only if a value is there now.
  std::optional<T> TryReceive() {
    RecvCase c(*this);
    if (TrySelect({&c}) != 0) return std::nullopt;
    return c.Take();
  }

  /// Closes the channel and wakes every waiting sender and receiver. Safe twice.
  void Close() {
    std::lock_guard lock(mu_);
    closed_ = true;
    for (const RecvEntry& e : receivers_) {
      if (e.waiter->Claim(e.index)) e.waiter->Wake();
    }
    receivers_.clear();
    for (const SendEntry& e : senders_) {
      if (e.waiter->Claim(e.index)) e.waiter->Wake();
    }
    senders_.clear();
  }

  /// A send of one value, for Select. Unless it completes, the value stays in
  /// the case.
  class SendCase final : public SelectCase {
   public:
    SendCase(Channel& channel, T value) : channel_(channel), value_(std::move(value)) {}
    /// True once the value was handed over; false when it met a closed channel.
    bool Sent() const { return sent_; }

    std::mutex& ChannelMutex() override { return channel_.mu_; }
    bool TryComplete() override {
      if (channel_.closed_) return true;
      if (channel_.HandToReceiver(value_)) {
        sent_ = true;
        return true;
      }
      if (channel_.buffer_.size() < channel_.capacity_) {
        channel_.buffer_.push_back(std::move(value_));
        sent_ = true;
        return true;
      }
      return false;
    }
    void Enqueue(internal::SelectWaiter& waiter, int index) override {
      channel_.senders_.push_back({&waiter, index, this});
    }
    void Dequeue(internal::SelectWaiter& waiter) override {
      std::erase_if(channel_.senders_, [&](const SendEntry& e) { return e.waiter == &waiter; });
    }

   private:
    friend class Channel;
    Channel& channel_;
    T value_;
    bool sent_ = false;
  };

  /// A receive of one value, for Select.
  class RecvCase final : public SelectCase {
   public:
    explicit RecvCase(Channel& channel) : channel_(channel) {}
    /// The value received; nothing when the case met a closed, empty channel.
    std::optional<T> Take() { return std::move(value_); }

    std::mutex& ChannelMutex() override { return channel_.mu_; }
    bool TryComplete() override {
      if (!channel_.buffer_.empty()) {
        value_ = std::move(channel_.buffer_.front());
        channel_.buffer_.pop_front();
        // A sender waiting on a full buffer may now put its value in.
        if (auto refill = channel_.TakeFromSender()) channel_.buffer_.push_back(std::move(*refill));
        return true;
      }
      if (auto direct = channel_.TakeFromSender()) {
        value_ = std::move(direct);
        return true;
      }
      return channel_.closed_;
    }
    void Enqueue(internal::SelectWaiter& waiter, int index) override {
      channel_.receivers_.push_back({&waiter, index, this});
    }
    void Dequeue(internal::SelectWaiter& waiter) override {
      std::erase_if(channel_.receivers_, [&](const RecvEntry& e) { return e.waiter == &waiter; });
    }

   private:
    friend class Channel;
    Channel& channel_;
    std::optional<T> value_;
  };

 private:
  struct SendEntry {
    internal::SelectWaiter* waiter;
    int index;
    SendCase* sendCase;
  };
  struct RecvEntry {
    internal::SelectWaiter* waiter;
    int index;
    RecvCase* recvCase;
  };

  // Both helpers run with mu_ held. Entries whose select was completed by
  // another channel are stale: they are dropped as they come up.
  bool HandToReceiver(T& value) {
    while (!receivers_.empty()) {
      RecvEntry e = receivers_.front();
      receivers_.pop_front();
      if (e.waiter->Claim(e.index)) {
        e.recvCase->value_ = std::move(value);
        e.waiter->Wake();
        return true;
      }
    }
    return false;
  }
  std::optional<T> TakeFromSender() {
    while (!senders_.empty()) {
      SendEntry e = senders_.front();
      senders_.pop_front();
      if (e.waiter->Claim(e.index)) {
        std::optional<T> out(std::move(e.sendCase->value_));
        e.sendCase->sent_ = true;
        e.waiter->Wake();
        return out;
      }
    }
    return std::nullopt;
  }

  std::mutex mu_;
  const size_t capacity_;
  std::deque<T> buffer_;
  std::deque<SendEntry> senders_;
  std::deque<RecvEntry> receivers_;
  bool closed_ = false;
};

}  // namespace kd::base
