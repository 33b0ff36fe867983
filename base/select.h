// select.h - waiting on several channel operations at once.
//
// A select offers a list of send and receive cases, each on its own channel,
// and completes exactly one of them. When several are ready at once the first
// ready one in the list is taken. A blocking select sleeps on a condition
// variable until a peer completes one of its cases; it never spins.
//
// The waiter protocol: a blocked select enqueues one waiter on each of its
// channels. Whoever completes a case first claims the waiter by an atomic
// compare-and-swap of `fired`; the other channels then see the claim and drop
// their stale entry. Channel locks are taken in address order, and the
// waiter's own mutex is a leaf lock, so no two selects can deadlock.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <vector>

namespace kd::base {

namespace internal {

/// One blocked select (or blocking send or receive).
struct SelectWaiter {
  std::atomic<int> fired{-1};  // index of the completed case; -1 while none
  std::mutex mu;               // guards woken
  std::condition_variable cv;  // signalled once, when a case completes
  bool woken = false;          // set by the peer that completed a case

  /// Claims this waiter for case `index`; false when another case won.
  bool Claim(int index) {
    int expected = -1;
    return fired.compare_exchange_strong(expected, index, std::memory_order_acq_rel);
  }

  /// Wakes the select after a successful Claim.
  void Wake() {
    std::lock_guard lock(mu);
    woken = true;
    cv.notify_one();
  }
};

}  // namespace internal

/// One operation a select may complete; made by Channel::SendCase/RecvCase.
class SelectCase {
 public:
  virtual ~SelectCase() = default;

  /// The lock of the channel the case works on.
  virtual std::mutex& ChannelMutex() = 0;
  /// With the channel locked: completes the case if it can go on now.
  virtual bool TryComplete() = 0;
  /// With the channel locked: waits on the channel for a peer.
  virtual void Enqueue(internal::SelectWaiter& waiter, int index) = 0;
  /// With the channel locked: drops the wait entry, if still there.
  virtual void Dequeue(internal::SelectWaiter& waiter) = 0;
};

namespace internal {

/// Locks the distinct channel mutexes of the cases in address order.
class CaseLocks {
 public:
  explicit CaseLocks(const std::vector<SelectCase*>& cases) {
    for (SelectCase* c : cases) mutexes_.push_back(&c->ChannelMutex());
    std::sort(mutexes_.begin(), mutexes_.end());
    mutexes_.erase(std::unique(mutexes_.begin(), mutexes_.end()), mutexes_.end());
    for (std::mutex* m : mutexes_) m->lock();
  }
  ~CaseLocks() {
    for (auto it = mutexes_.rbegin(); it != mutexes_.rend(); ++it) (*it)->unlock();
  }
  CaseLocks(const CaseLocks&) = delete;
  CaseLocks& operator=(const CaseLocks&) = delete;

 private:
  std::vector<std::mutex*> mutexes_;
};

enum class Wait { No, Forever, Until };

/// Shared body of the selects; waits as `wait` says, until `deadline` for Until.
int RunSelect(std::initializer_list<SelectCase*> list, Wait wait,
              std::chrono::steady_clock::time_point deadline = {});

}  // namespace internal

/// Completes one of the cases, waiting as long as it takes, and returns its
/// index in the list. Null entries are disabled cases and never complete.
/// With no enabled case at all it returns -1 instead of blocking forever.
inline int Select(std::initializer_list<SelectCase*> cases) {
  return internal::RunSelect(cases, internal::Wait::Forever);
}

/// Completes a case that can go on at once and returns its index, or -1 when
/// none can.
inline int TrySelect(std::initializer_list<SelectCase*> cases) {
  return internal::RunSelect(cases, internal::Wait::No);
}

/// Like Select, but gives up at `deadline` and then returns -1.
inline int SelectUntil(std::chrono::steady_clock::time_point deadline,
                       std::initializer_list<SelectCase*> cases) {
  return internal::RunSelect(cases, internal::Wait::Until, deadline);
}

}  // namespace kd::base
