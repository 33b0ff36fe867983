// output_target.cpp - the output path checked before anything is read.
#include "converter/output_target.h"

#include <string>

#include "base/filesystem.h"

namespace kd::converter {

base::Error checkOutputTarget(const base::FileStamp& recording, std::string_view output) {
  // An error refuses the path outright; false means there is nothing to compare, and true means an
  // existing file that must not be the recording.
  base::Result<bool> there = base::ReplaceableFileAt(output, output);
  if (!there) return there.error();
  if (!*there) return {};
  base::Result<base::FileStamp> existing = base::StampOf(output);
  if (!existing) return existing.error();
  // Comparing identity stamps rather than text also catches another spelling or a link to the
  // recording.
  if (existing->sameFile(recording)) {
    return base::Error::Fail("cannot write " + std::string(output) +
                             ": it is the recording itself");
  }
  return {};
}

}  // namespace kd::converter
