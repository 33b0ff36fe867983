// recording_watch.cpp - the recording's stamp, taken from the open file.
#include "converter/recording_watch.h"

namespace kd::converter {

base::Result<RecordingWatch> RecordingWatch::Start(const base::File& input) {
  base::Result<base::FileStamp> stamp = input.Stamp();
  if (!stamp) return stamp.error();
  base::StampWatch watch;
  watch.add(input.path(), *stamp);
  return RecordingWatch(std::move(watch));
}

base::Error RecordingWatch::explain(base::Error err) const {
  if (!err) return err;
  if (base::Error changed = check()) return changed;
  return err;
}

}  // namespace kd::converter
