// system_handle_posix.cpp - closing a descriptor.
#include <unistd.h>

#include <cerrno>

#include "base/system_handle.h"

namespace kd::base {

// The descriptor is gone after close() even when it reports an error.
bool SystemHandle::Close() {
  const intptr_t fd = Take();
  return fd == kNone || ::close(static_cast<int>(fd)) == 0;
}

void SystemHandle::Discard() {
  if (handle_ == kNone) return;
  const int kept = errno;
  (void)Close();
  errno = kept;
}

}  // namespace kd::base
