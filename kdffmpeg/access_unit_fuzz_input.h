// access_unit_fuzz_input.h - the splitter fuzzer's input: byte 0 picks the
// codec (bit 0: H.265, else H.264), the size of the pieces the stream is fed
// in (bits 1-3, an index into kFuzzPieceSizes), the budget for one unit
// (bits 4-5, into kFuzzUnitBudgets) and the zeros of a run kept (bits 6-7,
// into kFuzzZeroRunsKept); the stream is the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

#include "kdffmpeg/access_unit_splitter.h"
#include "kdffmpeg/av_handles.h"

namespace kd::kdffmpeg {

// 0 is the whole stream at once; the small sizes cut start codes anywhere.
inline constexpr size_t kFuzzPieceSizes[] = {0, 1, 2, 3, 5, 64, 1000, 4096};
// The real budget first, so that 0 keeps the library's own limits; the
// others small enough for a fuzzer's inputs to go over them.
inline constexpr size_t kFuzzUnitBudgets[] = {kMaxAccessUnitBytes, 4096, 500, 40};
inline constexpr size_t kFuzzZeroRunsKept[] = {kZeroRunKeptBytes, 3, 4, 50};

struct AccessUnitFuzzInput {
  AVCodecID codec = AV_CODEC_ID_H264;
  size_t pieceBytes = 0;
  AccessUnitLimits limits;
  std::span<const uint8_t> stream;
};

inline AccessUnitFuzzInput ReadAccessUnitFuzzInput(std::span<const uint8_t> input) {
  AccessUnitFuzzInput read;
  if (input.empty()) return read;
  read.codec = (input[0] & 1) != 0 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
  read.pieceBytes = kFuzzPieceSizes[(input[0] >> 1) & 7];
  read.limits.maxUnitBytes = kFuzzUnitBudgets[(input[0] >> 4) & 3];
  read.limits.zeroRunKept = kFuzzZeroRunsKept[(input[0] >> 6) & 3];
  read.stream = input.subspan(1);
  return read;
}

/// The input that reads back as `stream` of `codec` in pieces of
/// kFuzzPieceSizes[`pieceChoice`], with the budget and kept zeros of the
/// same choices (for seeds).
inline std::vector<uint8_t> PackAccessUnitFuzzInput(AVCodecID codec, size_t pieceChoice,
                                                    std::span<const uint8_t> stream,
                                                    size_t budgetChoice = 0,
                                                    size_t zerosChoice = 0) {
  std::vector<uint8_t> input{static_cast<uint8_t>(zerosChoice << 6 | budgetChoice << 4 |
                                                  pieceChoice << 1 |
                                                  (codec == AV_CODEC_ID_HEVC ? 1 : 0))};
  input.insert(input.end(), stream.begin(), stream.end());
  return input;
}

}  // namespace kd::kdffmpeg
