// bv_fuzz.cpp - the BV header and frame walk over any bytes, read in pieces
// of any size: every payload reaches the callback whole, or the walk fails
// with one of its texts.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "converter/bv_parse.h"
#include "converter/byte_source.h"
#include "converter/fuzz_input.h"

using namespace kd::converter;

// Traps whenever the walk breaks its promise: a header error outside the known texts, a frame
// header over the payload limit, a finished payload whose byte count differs from its header, more
// payload bytes than input bytes, or a frame rate that is not positive.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::set<std::string> kTexts = {"EOF", "unexpected EOF", "bad BV header magic",
                                               "bad BV frame magic", "BV frame too large"};
  std::span<const uint8_t> bytes(data, size);
  // The two sizes set how many bytes each read and each buffer fill lend, so headers and payloads
  // get split across refills at arbitrary points.
  const size_t readSize = takeSize(bytes, 1, 24736, 1);
  const size_t bufferSize = takeSize(bytes, 1, 8192, 1);
  MemorySource source(bytes, readSize);
  BufferedReader reader(source, bufferSize);
  kd::base::Result<BVHead> head = readBVHead(reader);
  if (!head) {
    if (!kTexts.contains(head.error().text())) __builtin_trap();
    return 0;
  }
  uint64_t count = 0, first = UINT64_MAX, last = 0, payloadBytes = 0;
  kd::base::Error walk = iterBV(reader, [&](const BVFrameHeader& frame, BVPayload& payload) {
    if (frame.payloadSize > kBVMaxPayload) __builtin_trap();
    // Audio payloads take the skip path, video payloads the chunk path, so both get exercised.
    if (frame.isAudio()) return payload.skip();
    uint64_t got = 0;
    kd::base::Error err = payload.forEachChunk([&](std::span<const uint8_t> chunk) {
      got += chunk.size();
      return kd::base::Error();
    });
    // A failed forEachChunk stopped short, so the count is compared only on success.
    if (!err && got != frame.payloadSize) __builtin_trap();
    ++count;
    first = std::min(first, frame.timestamp);
    last = std::max(last, frame.timestamp);
    payloadBytes += got;
    return err;
  });
  if (walk && !kTexts.contains(walk.text())) __builtin_trap();
  // Each payload byte is lent from the input, so the total cannot exceed the bytes left after the
  // sizes were taken.
  if (payloadBytes > bytes.size()) __builtin_trap();
  // Holds even with no video frames: count 0 leaves first at UINT64_MAX and last at 0, and
  // bvFrameRate returns the default 25.
  if (!(bvFrameRate(count, first, last) > 0)) __builtin_trap();
  return 0;
}
