// stamp_watch.h - whether the files a conversion reads stayed as they were
// until its end: a recording cut, grown, rewritten or replaced while it is
// read would give an MP4 of parts of two recordings, or of less than the
// whole. The engine watches the recording, the library the streams it reads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/file_stamp.h"

namespace kd::base {

inline constexpr std::string_view kRecordingChanged =
    "the recording changed while it was converted";

class StampWatch {
 public:
  /// Watches the file at `path` as `stamp` found it.
  void add(std::string path, const FileStamp& stamp);

  /// Fails with kRecordingChanged unless each path still names the same
  /// file, of the same size, unmodified. One removed meanwhile has changed
  /// as much as one rewritten.
  Error check() const;

 private:
  struct Watched {
    std::string path;
    FileStamp stamp;
  };
  std::vector<Watched> files_;
};

}  // namespace kd::base
