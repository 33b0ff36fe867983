// file.cpp - the parts of File that need no system call of their own.
#include "base/file.h"

#include <utility>

namespace kd::base {

File::File(File&& other) noexcept
    : handle_(std::exchange(other.handle_, kInvalid)), path_(std::move(other.path_)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    (void)Close();
    handle_ = std::exchange(other.handle_, kInvalid);
    path_ = std::move(other.path_);
  }
  return *this;
}

File::~File() { (void)Close(); }

Result<size_t> File::ReadFull(std::span<uint8_t> buffer) {
  size_t total = 0;
  while (total < buffer.size()) {
    Result<size_t> got = Read(buffer.subspan(total));
    if (!got) return got.error();
    if (*got == 0) break;
    total += *got;
  }
  return total;
}

}  // namespace kd::base
