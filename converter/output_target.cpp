// output_target.cpp - the output path checked before anything is read.
#include "converter/output_target.h"

#include <string>

#include "base/filesystem.h"

namespace kd::converter {

base::Error checkOutputTarget(const base::FileStamp& recording, std::string_view output) {
  base::Result<base::PathKind> kind = base::PathKindOf(output);
  if (!kind) return kind.error();
  if (*kind == base::PathKind::kMissing) return {};
  if (*kind == base::PathKind::kOther) {
    return base::Error::Fail("cannot write " + std::string(output) + ": not a regular file");
  }
  base::Result<base::FileStamp> existing = base::StampOf(output);
  if (!existing) return existing.error();
  if (existing->sameFile(recording)) {
    return base::Error::Fail("cannot write " + std::string(output) +
                             ": it is the recording itself");
  }
  return {};
}

}  // namespace kd::converter
