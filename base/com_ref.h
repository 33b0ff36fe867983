// com_ref.h - holds one COM reference and releases it.
#pragma once

namespace kd::base {

template <typename T>
class ComRef {
 public:
  ComRef() = default;
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ~ComRef() { Reset(); }
  /// For the out-parameter of a call that hands over a new reference.
  T** Out() {
    Reset();
    return &p_;
  }
  T* operator->() const { return p_; }
  T* Get() const { return p_; }
  /// Hands the reference over to the caller.
  T* Take() {
    T* t = p_;
    p_ = nullptr;
    return t;
  }
  void Reset() {
    if (p_ != nullptr) p_->Release();
    p_ = nullptr;
  }

 private:
  T* p_ = nullptr;
};

}  // namespace kd::base
