// stamp_watch.cpp - each file's stamp, taken again at the end.
#include "base/stamp_watch.h"

#include "base/file.h"

namespace kd::base {

void StampWatch::add(std::string path, const FileStamp& stamp) {
  files_.push_back({std::move(path), stamp});
}

Error StampWatch::check() const {
  for (const Watched& file : files_) {
    Result<FileStamp> now = StampOf(file.path);
    if (!now || !(*now == file.stamp)) return Error::Fail(std::string(kRecordingChanged));
  }
  return {};
}

}  // namespace kd::base
