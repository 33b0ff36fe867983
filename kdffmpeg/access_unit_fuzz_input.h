// access_unit_fuzz_input.h - the splitter fuzzer's input: byte 0 picks the
// codec (bit 0: H.265, else H.264) and the size of the pieces the stream is
// fed in (the bits above, as an index into kFuzzPieceSizes, wrapping); the
// stream is the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

#include "kdffmpeg/av_handles.h"

namespace kd::kdffmpeg {

// 0 is the whole stream at once; the small sizes cut start codes anywhere.
inline constexpr size_t kFuzzPieceSizes[] = {0, 1, 2, 3, 5, 64, 1000, 4096};

struct AccessUnitFuzzInput {
  AVCodecID codec = AV_CODEC_ID_H264;
  size_t pieceBytes = 0;
  std::span<const uint8_t> stream;
};

inline AccessUnitFuzzInput ReadAccessUnitFuzzInput(std::span<const uint8_t> input) {
  AccessUnitFuzzInput read;
  if (input.empty()) return read;
  read.codec = (input[0] & 1) != 0 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
  read.pieceBytes = kFuzzPieceSizes[(input[0] >> 1) % std::size(kFuzzPieceSizes)];
  read.stream = input.subspan(1);
  return read;
}

/// The input that reads back as `stream` of `codec` in pieces of
/// kFuzzPieceSizes[`pieceChoice`] (for seeds).
inline std::vector<uint8_t> PackAccessUnitFuzzInput(AVCodecID codec, size_t pieceChoice,
                                                    std::span<const uint8_t> stream) {
  std::vector<uint8_t> input{
      static_cast<uint8_t>(pieceChoice << 1 | (codec == AV_CODEC_ID_HEVC ? 1 : 0))};
  input.insert(input.end(), stream.begin(), stream.end());
  return input;
}

}  // namespace kd::kdffmpeg
