// file.cpp - the parts of File that are the same on every system.
#include "base/file.h"

#include "base/os_error.h"

namespace kd::base {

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

Error File::Close() {
  if (!handle_.Close()) return PathError("close", path_, LastSystemError());
  return {};
}

}  // namespace kd::base
