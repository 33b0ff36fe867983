// recording_watch.h - whether the recording stayed as it was while it was
// converted: a file cut, grown, rewritten or replaced meanwhile would give
// an MP4 of parts of two recordings, or of less than the whole.
#pragma once

#include <string>

#include "base/error.h"
#include "base/file.h"

namespace kd::converter {

inline constexpr std::string_view kRecordingChanged =
    "the recording changed while it was converted";

class RecordingWatch {
 public:
  /// Notes the open recording's identity, size and modification time.
  static base::Result<RecordingWatch> Start(const base::File& input);

  /// Fails with kRecordingChanged unless the path still names that file,
  /// of that size, unmodified.
  base::Error check() const;

  /// `err`, unless the recording changed meanwhile: then that change, which
  /// is what made the reading fail.
  base::Error explain(base::Error err) const;

 private:
  RecordingWatch(std::string path, base::FileStamp stamp) : path_(std::move(path)), stamp_(stamp) {}
  std::string path_;
  base::FileStamp stamp_;
};

}  // namespace kd::converter
