// convert.cpp - the engine's entry: detect, make the output folder, dispatch.
#include "base/file.h"
#include "base/filesystem.h"
#include "base/path.h"
#include "converter/converter.h"
#include "converter/paths.h"

namespace kd::converter {

base::Error Convert(std::string_view input, std::string_view output, Options options) {
  const std::string kind = DetectFormat(input);
  if (kind == "unknown") {
    // A file that cannot be read is reported as what it is, not as an
    // unknown format.
    base::Result<base::File> file = base::File::Open(input);
    if (!file) return file.error();
    uint8_t probe[1];
    base::Result<size_t> got = file->Read(probe);
    if (!got) return got.error();
    return base::Error::Fail("unknown input format");
  }
  if (auto err = base::CreateDirectories(base::DirName(output))) return err;
  if (kind == "bv") return bvConvert(input, output, options.Aspect, options.Enhance);
  if (kind == "tdvr") return tdvrConvert(input, output, options.Aspect, options.Enhance);
  return xmeyeConvert(input, output, options.Aspect, options.Enhance);
}

}  // namespace kd::converter
