// access_unit_fuzz.cpp - the access-unit splitter against libavformat's raw
// demuxer under libFuzzer.
//
// On any bytes, cut into pieces of any size, the splitter must give the
// units and key flags that libavformat gives for the same bytes as a file.
// A difference is printed, then trapped on.
#include <cstdio>
#include <string>

#include "kdffmpeg/access_unit_fuzz_input.h"
#include "kdffmpeg/access_unit_reference.h"
#include "kdffmpeg/fuzz_scratch.h"

namespace {

[[noreturn]] void Finding(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Hostile streams make FFmpeg complain on every input.
  av_log_set_level(AV_LOG_QUIET);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kd::kdffmpeg;
  static const FuzzScratch scratch("kdffmpeg-access-unit-fuzz");
  const AccessUnitFuzzInput input = ReadAccessUnitFuzzInput({data, size});
  auto expected = testing::DemuxAccessUnits(scratch.Write("stream", input.stream), input.codec);
  if (!expected) Finding("libavformat failed: " + expected.error().text());
  auto got = testing::SplitterAccessUnits(input.stream, input.codec, input.pieceBytes);
  if (!got) Finding("the splitter failed: " + got.error().text());
  const std::string difference = testing::FirstDifference(*expected, *got);
  if (!difference.empty()) {
    Finding("pieces of " + std::to_string(input.pieceBytes) + ": " + difference);
  }
  return 0;
}
