// write_recordings.cpp - writes the recordings that the program converts in
// the end-to-end test, and prints one line per file for the MP4 checks:
// "<input name> <codec> <sample entry> <frames> <audio tracks>".
//
//   write_recordings <folder> <long recordings> <repeats>
//
// Besides every recording kind it writes "broken.avi", which no engine
// recognises, and long BV recordings ("long-N.rkd", the source's pictures
// `repeats` times over) that take a while to convert.
#include <windows.h>
// After windows.h.
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/utf.h"

#include "tests/e2e/recording_cases.h"
#include "tests/fixtures/recordings.h"

namespace kd::e2e {
namespace {

base::Result<fixtures::Bytes> longRecording(int repeats) {
  base::Result<fixtures::Bytes> video = fixtures::LoadSource(fixtures::Source::H264);
  if (!video) return video.error();
  fixtures::BVHeaderFields fields;
  fields.streamFlags = 1;  // video only
  fixtures::Bytes out = fixtures::BVHeader(fields);
  const std::vector<fixtures::Bytes> units =
      fixtures::SplitAccessUnits(*video, fixtures::Source::H264);
  uint64_t t = 1000;
  for (int r = 0; r < repeats; ++r) {
    for (const fixtures::Bytes& unit : units) {
      const uint8_t type = fixtures::IsKeyFrame(unit, fixtures::Source::H264) ? 1 : 2;
      const fixtures::Bytes frame = fixtures::BVFrame(type, t, unit);
      out.insert(out.end(), frame.begin(), frame.end());
      t += 40;
    }
  }
  return out;
}

int write(const std::string& folder, int longCount, int repeats) {
  auto put = [&](const std::string& name, const base::Result<fixtures::Bytes>& bytes) {
    if (!bytes || fixtures::WriteBytes(folder + "\\" + name, *bytes)) {
      std::fprintf(stderr, "cannot write %s\n", name.c_str());
      return false;
    }
    return true;
  };
  for (const RecordingCase& c : RecordingCases()) {
    if (!c.options.Aspect.empty() || c.options.Enhance) continue;  // one set of options per run
    if (!put(c.inputName, c.build())) return 1;
    std::printf("%s %s %s 50 %d\n", c.inputName.c_str(), CodecName(c.video), SampleEntry(c.video),
                c.hasAudio ? 1 : 0);
  }
  const std::string junk = "not a recording of any kind";
  if (!put("broken.avi", fixtures::Bytes(junk.begin(), junk.end()))) return 1;
  for (int i = 1; i <= longCount; ++i) {
    const std::string name = "long-" + std::to_string(i) + ".rkd";
    if (!put(name, longRecording(repeats))) return 1;
    std::printf("%s h264 avc1 %d 0\n", name.c_str(), 50 * repeats);
  }
  return 0;
}

}  // namespace
}  // namespace kd::e2e

int main() {
  // The folder may have any name: the arguments as the system gives them.
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc != 4) {
    std::fprintf(stderr, "usage: write_recordings <folder> <long recordings> <repeats>\n");
    return 2;
  }
  const std::string folder = kd::base::WideToUtf8(argv[1]);
  const int count = _wtoi(argv[2]), repeats = _wtoi(argv[3]);
  LocalFree(argv);
  return kd::e2e::write(folder, count, repeats);
}
