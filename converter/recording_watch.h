// recording_watch.h - whether the recording stayed as it was while it was
// converted (see base::StampWatch).
#pragma once

#include "base/error.h"
#include "base/file.h"
#include "base/stamp_watch.h"

namespace kd::converter {

using base::kRecordingChanged;

class RecordingWatch {
 public:
  /// Notes the open recording's identity, size and modification time.
  static base::Result<RecordingWatch> Start(const base::File& input);

  /// Fails with kRecordingChanged unless the path still names that file,
  /// of that size, unmodified.
  base::Error check() const { return watch_.check(); }

  /// `err`, unless the recording changed meanwhile: then that change, which
  /// is what made the reading fail.
  base::Error explain(base::Error err) const;

 private:
  explicit RecordingWatch(base::StampWatch watch) : watch_(std::move(watch)) {}
  base::StampWatch watch_;
};

}  // namespace kd::converter
