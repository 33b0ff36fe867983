// input_watch.cpp - each input's stamp, taken at the start.
#include "kdffmpeg/input_watch.h"

#include "base/file.h"

namespace kd::kdffmpeg {

InputWatch InputWatch::Start(const std::vector<std::string>& hostPaths) {
  InputWatch watch;
  for (const std::string& path : hostPaths) {
    if (auto stamp = base::StampOf(path)) watch.stamps_.add(path, *stamp);
  }
  return watch;
}

}  // namespace kd::kdffmpeg
