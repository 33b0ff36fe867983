// system_handle.h - one open descriptor (POSIX) or HANDLE (Windows), owned.
//
// Both fit an intptr_t, and -1 is neither a descriptor nor a handle that a
// file call returns (it is INVALID_HANDLE_VALUE), so one owner serves every
// system: the open file, the entry lock and the library's positioned reads.
// WinHandle is its typed face for Windows code.
#pragma once

#include <cstdint>
#include <utility>

namespace kd::base {

class SystemHandle {
 public:
  static constexpr intptr_t kNone = -1;

  SystemHandle() = default;
  /// Takes over `handle`; kNone leaves it empty.
  explicit SystemHandle(intptr_t handle) : handle_(handle) {}
  SystemHandle(SystemHandle&& other) noexcept : handle_(other.Take()) {}
  SystemHandle& operator=(SystemHandle&& other) noexcept {
    if (this != &other) {
      Discard();
      handle_ = other.Take();
    }
    return *this;
  }
  SystemHandle(const SystemHandle&) = delete;
  SystemHandle& operator=(const SystemHandle&) = delete;
  /// Closes silently, leaving the last system error as it was: an owner
  /// going out of scope must not overwrite the code of the call before it.
  ~SystemHandle() { Discard(); }

  bool isOpen() const { return handle_ != kNone; }
  /// The descriptor or handle, still owned; kNone when empty.
  intptr_t Get() const { return handle_; }
  /// Hands the handle to the caller, who closes it; kNone when empty.
  intptr_t Take() { return std::exchange(handle_, kNone); }

  /// Closes now. True when it closed or nothing was open; on false
  /// LastSystemError() says why. Empty afterwards either way, so a second
  /// call does nothing.
  bool Close();

 private:
  void Discard();

  intptr_t handle_ = kNone;
};

}  // namespace kd::base
