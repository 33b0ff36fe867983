// select.cpp - the blocking and non-blocking select.
#include "base/select.h"

namespace kd::base::internal {

int RunSelect(std::initializer_list<SelectCase*> list, bool block) {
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
    if (!block) return -1;
    for (size_t i = 0; i < cases.size(); ++i) cases[i]->Enqueue(waiter, static_cast<int>(i));
  }
  {
    std::unique_lock lock(waiter.mu);
    waiter.cv.wait(lock, [&] { return waiter.woken; });
  }
  // The peer that fired us already removed its own entry; drop the others so
  // no channel keeps a pointer to this stack frame.
  CaseLocks locks(cases);
  for (SelectCase* c : cases) c->Dequeue(waiter);
  return indices[waiter.fired.load(std::memory_order_acquire)];
}

}  // namespace kd::base::internal
