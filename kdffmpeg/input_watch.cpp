// input_watch.cpp - each input's stamp, taken at the start and at the end.
#include "kdffmpeg/input_watch.h"

namespace kd::kdffmpeg {

InputWatch InputWatch::Start(const std::vector<std::string>& hostPaths) {
  InputWatch watch;
  for (const std::string& path : hostPaths) {
    if (auto stamp = StampOf(path)) watch.files_.push_back({path, *stamp});
  }
  return watch;
}

base::Error InputWatch::Check() const {
  for (const Watched& file : files_) {
    auto now = StampOf(file.path);
    if (!now || !(*now == file.stamp)) {
      return base::Error::Fail("the recording changed while it was converted");
    }
  }
  return {};
}

}  // namespace kd::kdffmpeg
