// com_ref.h - holds one COM reference and releases it.
#pragma once

#include <utility>

namespace kd::base {

/// Owns one reference of a COM object (anything with Release): move-only,
/// released once, when reset, replaced or destroyed.
template <typename T>
class ComRef {
 public:
  ComRef() = default;
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ComRef(ComRef&& other) noexcept : p_(other.Take()) {}
  ComRef& operator=(ComRef&& other) noexcept {
    if (this != &other) {
      Reset();
      p_ = other.Take();
    }
    return *this;
  }
  ~ComRef() { Reset(); }
  /// For the out-parameter of a call that hands over a new reference.
  T** Out() {
    Reset();
    return &p_;
  }
  T* operator->() const { return p_; }
  T* Get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  /// Hands the reference over to the caller.
  T* Take() { return std::exchange(p_, nullptr); }
  void Reset() {
    if (p_ != nullptr) std::exchange(p_, nullptr)->Release();
  }

 private:
  T* p_ = nullptr;
};

}  // namespace kd::base
