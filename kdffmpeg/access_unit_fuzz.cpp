// access_unit_fuzz.cpp - the access-unit splitter against libavformat's raw
// demuxer under libFuzzer.
//
// On any bytes, cut into pieces of any size, the splitter must give the
// units and key flags that libavformat gives for the same bytes as a file,
// with long zero runs cut to their kept length; a unit over the budget must
// end the cut with its text, after the units before it.
// A difference is printed, then trapped on.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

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
  const size_t budget = input.limits.maxUnitBytes;
  // The parser never sees the zeros of a run past the kept length.
  const std::vector<uint8_t> parsed =
      testing::SqueezeZeroRuns(input.stream, input.limits.zeroRunKept);
  auto expected = testing::DemuxAccessUnits(scratch.Write("stream", parsed), input.codec);
  if (!expected) Finding("libavformat failed: " + expected.error().text());
  size_t largest = 0;
  for (const testing::AccessUnit& unit : *expected) largest = std::max(largest, unit.bytes.size());
  testing::AccessUnits got;
  const kd::base::Error failed =
      testing::SplitInto(input.stream, input.codec, input.pieceBytes, input.limits, got);
  const std::string pieces =
      "pieces of " + std::to_string(input.pieceBytes) + ", budget " + std::to_string(budget) + ": ";
  if (failed) {
    if (failed.text() != AccessUnitSplitter::TooLarge(budget).text()) {
      Finding(pieces + "the splitter failed: " + failed.text());
    }
    // Only a unit over the budget ends the cut, after the units before it.
    if (largest <= budget) Finding(pieces + "no unit is over the budget");
    if (got.size() > expected->size()) Finding(pieces + "more units than libavformat's");
    expected->resize(got.size());
  } else if (largest > budget) {
    Finding(pieces + "a unit over the budget went through");
  }
  const std::string difference = testing::FirstDifference(*expected, got);
  if (!difference.empty()) Finding(pieces + difference);
  return 0;
}
