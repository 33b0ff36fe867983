// ps_fuzz.cpp - the program-stream audio scans over any bytes. Fed in pieces
// of any size, the extraction must copy exactly what one scan over the whole
// stream copies, and the law must come out as one
// look at the whole first 4 MiB judges it, both held in buffers of their
// exact size.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "converter/byte_source.h"
#include "converter/fuzz_input.h"
#include "converter/ps_law.h"
#include "converter/ps_parse.h"

namespace {

using namespace kd::converter;
using Bytes = std::vector<uint8_t>;

auto appendTo(Bytes& out) {
  return [&out](std::span<const uint8_t> b) {
    out.insert(out.end(), b.begin(), b.end());
    return kd::base::Error();
  };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  const size_t readSize = takeSize(bytes, 256, 65791, 1 << 20);
  const Bytes exact(bytes.begin(), bytes.end());

  Bytes whole;
  if (!scanAudioPackets(exact, true, appendTo(whole)).ok()) __builtin_trap();
  Bytes pieces;
  AudioPayloadStream stream(appendTo(pieces));
  for (size_t at = 0; at < exact.size(); at += readSize) {
    // Each piece in a buffer of its exact size, so a read past it is caught.
    const Bytes piece(
        exact.begin() + static_cast<ptrdiff_t>(at),
        exact.begin() + static_cast<ptrdiff_t>(std::min(exact.size(), at + readSize)));
    if (stream.feed(piece)) __builtin_trap();
  }
  if (stream.finish()) __builtin_trap();
  if (pieces != whole) __builtin_trap();

  const Bytes head(exact.begin(), exact.begin() + static_cast<ptrdiff_t>(std::min<size_t>(
                                                      exact.size(), kPSDetectLayout.readLimit)));
  const std::string wholeLaw = judgeFirstAudioPayload(head, true).law.value_or("pcm_alaw");
  MemorySource detectSource(bytes, readSize);
  if (detectG711(detectSource) != wholeLaw) __builtin_trap();
  return 0;
}
