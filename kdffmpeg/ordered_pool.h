// ordered_pool.h - numbered tasks run on a few threads, their results taken
// in number order.
//
// Workers take the numbers 0, 1, 2, ... in turn, but never more than
// `ahead` past the oldest result not yet taken, so memory stays bounded
// however far the numbers go. The consumer takes each result in order and
// ends the run by dropping the pool: the stop flag then tells running tasks
// to give up, and the destructor joins every thread.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace kd::kdffmpeg {

template <typename T>
class OrderedPool {
 public:
  /// Gives the result for `number`; may end early once `stop` is set.
  using Task = std::function<T(size_t number, const std::atomic<bool>& stop)>;

  /// Starts `workers` threads (at least one) at once.
  OrderedPool(int workers, size_t ahead, Task task)
      : ahead_(std::max<size_t>(1, ahead)), task_(std::move(task)) {
    for (int i = 0; i < std::max(1, workers); ++i) threads_.emplace_back([this] { Work(); });
  }
  ~OrderedPool() {
    {
      std::lock_guard lock(mu_);
      stop_ = true;
    }
    room_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  OrderedPool(const OrderedPool&) = delete;
  OrderedPool& operator=(const OrderedPool&) = delete;

  /// The next number's result, waiting for it. The consumer's side: one
  /// thread only.
  T Next() {
    std::unique_lock lock(mu_);
    ready_.wait(lock, [this] { return results_.contains(next_); });
    auto found = results_.find(next_);
    T result = std::move(found->second);
    results_.erase(found);
    ++next_;
    lock.unlock();
    room_.notify_one();
    return result;
  }

 private:
  void Work() {
    for (;;) {
      size_t number;
      {
        std::unique_lock lock(mu_);
        room_.wait(lock, [this] { return stop_ || taken_ < next_ + ahead_; });
        if (stop_) return;
        number = taken_++;
      }
      T result = task_(number, stop_);
      std::unique_lock lock(mu_);
      const bool awaited = number == next_;
      results_.emplace(number, std::move(result));
      lock.unlock();
      if (awaited) ready_.notify_one();
    }
  }

  const size_t ahead_;
  const Task task_;
  std::mutex mu_;
  std::condition_variable ready_;  // the consumer waits here for the next result
  std::condition_variable room_;   // workers wait here for a number to take
  std::map<size_t, T> results_;    // guarded by mu_
  size_t taken_ = 0;               // numbers handed to workers, guarded by mu_
  size_t next_ = 0;                // the consumer's next number, guarded by mu_
  std::atomic<bool> stop_ = false;
  std::vector<std::thread> threads_;  // last: they start once the members they use exist
};

}  // namespace kd::kdffmpeg
