// entry_lock.cpp - the sweep, the same on every system.
#include "base/entry_lock.h"

#include "base/filesystem.h"
#include "base/path.h"

namespace kd::base {

void RemoveStaleEntries(std::string_view folder,
                        const std::function<bool(std::string_view name)>& isOurs) {
  Result<std::vector<std::string>> names = ListDirectory(folder);
  // A folder that cannot be listed is skipped without a word.
  if (!names) return;
  for (const std::string& name : *names) {
    if (!isOurs(name)) continue;
    // Only entries this sweeper manages to take are removed, and a failed removal is ignored.
    Result<std::optional<EntryLock>> lock = EntryLock::TryTake(JoinPath(folder, name));
    if (lock && *lock) (void)(*lock)->removeHeld();
  }
}

}  // namespace kd::base
