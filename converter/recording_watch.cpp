// recording_watch.cpp - the recording's stamp, taken twice.
#include "converter/recording_watch.h"

namespace kd::converter {

base::Result<RecordingWatch> RecordingWatch::Start(const base::File& input) {
  base::Result<base::FileStamp> stamp = input.Stamp();
  if (!stamp) return stamp.error();
  return RecordingWatch(input.path(), *stamp);
}

base::Error RecordingWatch::check() const {
  // A recording removed meanwhile has changed as much as one rewritten.
  base::Result<base::FileStamp> now = base::StampOf(path_);
  if (!now || !(*now == stamp_)) return base::Error::Fail(std::string(kRecordingChanged));
  return {};
}

base::Error RecordingWatch::explain(base::Error err) const {
  if (!err) return err;
  if (base::Error changed = check()) return changed;
  return err;
}

}  // namespace kd::converter
