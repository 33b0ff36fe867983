// access_unit_fuzz_seeds.cpp - seeds for the splitter's fuzzer: the test
// media, whole and in small pieces.
//
// Usage: kdffmpeg_access_unit_fuzz_seeds <seed folder>
#include <cstdio>
#include <string>

#include "base/filesystem.h"
#include "base/path.h"
#include "kdffmpeg/access_unit_fuzz_input.h"
#include "tests/fixtures/recordings.h"

namespace {

using namespace kd;

// Creates the folder, then writes each seed in turn under its own name as one control byte
// followed by the fixture's bytes. It stops at the first load or write that fails and returns that
// error.
base::Error WriteAll(const std::string& folder) {
  struct Seed {
    const char* name;
    fixtures::Source source;
    AVCodecID codec;
    size_t pieceChoice;   // into kFuzzPieceSizes
    size_t budgetChoice;  // into kFuzzUnitBudgets
    size_t zerosChoice;   // into kFuzzZeroRunsKept
  };
  // Each choice is an index into its table. For example, "h264-budget-500-pieces-of-64" picks
  // piece 5 (64 bytes), budget 2 (500) and zeros 1 (3 kept), so its control byte is 1<<6 | 2<<4 |
  // 5<<1 | 0 = 106. A choice of 0 everywhere keeps the library's own limits.
  constexpr Seed kSeeds[] = {
      {"h264-whole", fixtures::Source::H264, AV_CODEC_ID_H264, 0, 0, 0},
      {"h264-pieces-of-5", fixtures::Source::H264, AV_CODEC_ID_H264, 4, 0, 0},
      {"h265-whole", fixtures::Source::H265, AV_CODEC_ID_HEVC, 0, 0, 0},
      {"h265-pieces-of-1000", fixtures::Source::H265, AV_CODEC_ID_HEVC, 6, 0, 0},
      // Units over a small budget; few zeros kept.
      {"h264-budget-500-pieces-of-64", fixtures::Source::H264, AV_CODEC_ID_H264, 5, 2, 1},
      {"h265-budget-4096-whole", fixtures::Source::H265, AV_CODEC_ID_HEVC, 0, 1, 3},
  };
  if (auto err = base::CreateDirectories(folder)) return err;
  for (const Seed& seed : kSeeds) {
    auto stream = fixtures::LoadSource(seed.source);
    if (!stream) return stream.error();
    const auto input = kdffmpeg::PackAccessUnitFuzzInput(seed.codec, seed.pieceChoice, *stream,
                                                         seed.budgetChoice, seed.zerosChoice);
    if (auto err = fixtures::WriteBytes(base::JoinPath(folder, seed.name), input)) return err;
  }
  return {};
}

}  // namespace

// Exits with 2 on wrong usage, 1 after printing the error of a failed write, and 0 once every seed
// is written.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
    return 2;
  }
  if (base::Error err = WriteAll(argv[1])) {
    std::fprintf(stderr, "%s\n", err.text().c_str());
    return 1;
  }
  return 0;
}
