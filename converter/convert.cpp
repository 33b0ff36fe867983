// convert.cpp - the engine's entry: open, detect, make the output folder,
// dispatch.
#include <array>

#include "base/file.h"
#include "base/filesystem.h"
#include "base/path.h"
#include "converter/converter.h"
#include "converter/detect.h"
#include "converter/output_target.h"
#include "converter/paths.h"
#include "converter/temp_files.h"

namespace kd::converter {

base::Error Convert(std::string_view input, std::string_view output, Options options) {
  // Opened once for the whole conversion. Anything but a regular file is
  // refused here: a named pipe would hang the read or lose what it held.
  base::Result<base::File> in = base::File::OpenRegular(input);
  // A file that cannot be read is reported as what it is, not as an unknown
  // format.
  if (!in) return in.error();
  base::Result<base::FileStamp> stamp = in->Stamp();
  if (!stamp) return stamp.error();
  if (auto err = checkOutputTarget(*stamp, output)) return err;
  std::array<uint8_t, kDetectBytes> head;
  base::Result<size_t> got = in->Read(head);
  const std::string kind = detectKind(std::span(head).first(got ? *got : 0), input);
  if (kind == "unknown") {
    if (!got) return got.error();
    return base::Error::Fail("unknown input format");
  }
  if (auto err = base::CreateDirectories(base::DirName(output))) return err;
  // What killed conversions left behind goes before this one adds its own.
  removeStaleTempFolders();
  if (auto err = in->Rewind()) return err;
  if (kind == "bv") return bvConvert(*in, output, options.Aspect, options.Enhance);
  if (kind == "tdvr") return tdvrConvert(*in, output, options.Aspect, options.Enhance);
  return xmeyeConvert(*in, output, options.Aspect, options.Enhance);
}

}  // namespace kd::converter
