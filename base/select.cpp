// select.cpp - the blocking and non-blocking select.
#include "base/select.h"

namespace kd::base::internal {

namespace {
constexpr int kTimedOut = -2;
}  // namespace

int RunSelect(std::initializer_list<SelectCase*> list, Wait wait,
              std::chrono::steady_clock::time_point deadline) {
  std::vector<SelectCase*> cases;
  std::vector<int> indices;
  int index = 0;
  for (SelectCase* c : list) {
    if (c != nullptr) {
      cases.push_back(c);
      indices.push_back(index);
    }
    ++index;
  }
  if (cases.empty()) return -1;

  SelectWaiter waiter;
  {
    CaseLocks locks(cases);
    for (size_t i = 0; i < cases.size(); ++i) {
      if (cases[i]->TryComplete()) return indices[i];
    }
    if (wait == Wait::No) return -1;
    for (size_t i = 0; i < cases.size(); ++i) cases[i]->Enqueue(waiter, static_cast<int>(i));
  }
  bool timedOut = false;
  {
    std::unique_lock lock(waiter.mu);
    if (wait == Wait::Forever) {
      waiter.cv.wait(lock, [&] { return waiter.woken; });
    } else {
      timedOut = !waiter.cv.wait_until(lock, deadline, [&] { return waiter.woken; });
    }
  }
  // The peer that fired us already removed its own entry; drop the others so
  // no channel keeps a pointer to this stack frame.
  CaseLocks locks(cases);
  // On a time-out, claiming the waiter ourselves shuts out a late peer; if a
  // peer won the race, its case completed and counts.
  if (timedOut && waiter.Claim(kTimedOut)) {
    for (SelectCase* c : cases) c->Dequeue(waiter);
    return -1;
  }
  for (SelectCase* c : cases) c->Dequeue(waiter);
  return indices[waiter.fired.load(std::memory_order_acquire)];
}

}  // namespace kd::base::internal
