// bv_parse.cpp - BV headers and the frame walk.
#include "converter/bv_parse.h"

#include <algorithm>

#include "converter/byte_reader.h"

namespace kd::converter {

namespace {

// Used when timestamps give no interval: fewer than two video frames, or all frames at one
// timestamp.
constexpr double kDefaultFrameRate = 25.0;

// Fails with "EOF" when nothing was read and "unexpected EOF" when some was.
base::Error shortReadError(size_t got) {
  return base::Error::Fail(got == 0 ? "EOF" : "unexpected EOF");
}

}  // namespace

// ByteReader::at yields an empty reader past the end, so every field read is optional; with the
// span fixed at 64 bytes, each read succeeds.
base::Result<BVHead> decodeBVHead(std::span<const uint8_t, kBVHeadSize> bytes) {
  const ByteReader head(bytes);
  // The magic is read little-endian, so its stored bytes run from the low byte upward.
  if (head.at(kBVHeadMagicOffset).le32() != kBVMagic) {
    return base::Error::Fail("bad BV header magic");
  }
  const auto flags = head.at(kBVHeadStreamFlagsOffset).u8();
  const auto videoCodec = head.at(kBVHeadVideoCodecOffset).les32();
  const auto audioCodec = head.at(kBVHeadAudioCodecOffset).les32();
  const auto sampleRate = head.at(kBVHeadSampleRateOffset).les32();
  const auto channels = head.at(kBVHeadChannelsOffset).les32();
  // The span's fixed size holds every field; the check keeps it so.
  if (!flags || !videoCodec || !audioCodec || !sampleRate || !channels) {
    return shortReadError(bytes.size());
  }
  return BVHead{*flags, *videoCodec, *audioCodec, *sampleRate, *channels};
}

// The frame magic is compared byte by byte, not as a number, and the payload size is checked
// before any payload byte is read.
base::Result<BVFrameHeader> decodeBVFrameHeader(
    std::span<const uint8_t, kBVFrameHeaderSize> bytes) {
  ByteReader header(bytes);
  const auto magic = header.take(kBVFrameMagic.size());
  if (!magic || !std::equal(kBVFrameMagic.begin(), kBVFrameMagic.end(), magic->begin())) {
    return base::Error::Fail("bad BV frame magic");
  }
  const auto type = header.at(kBVFrameTypeOffset).u8();
  const auto payloadSize = header.at(kBVFramePayloadSizeOffset).le32();
  const auto timestamp = header.at(kBVFrameTimestampOffset).le64();
  if (!type || !payloadSize || !timestamp) return shortReadError(bytes.size());
  // Exactly kBVMaxPayload is still accepted; one byte more fails.
  if (*payloadSize > kBVMaxPayload) return base::Error::Fail("BV frame too large");
  return BVFrameHeader{*type, *payloadSize, *timestamp};
}

base::Result<BVHead> readBVHead(LendingSource& reader) {
  std::array<uint8_t, kBVHeadSize> bytes;
  base::Result<size_t> got = readFull(reader, bytes);
  if (!got) return got.error();
  // A header cut short fails before its magic is checked: "EOF" for an empty file, "unexpected
  // EOF" for 1 to 63 bytes.
  if (*got < bytes.size()) return shortReadError(*got);
  return decodeBVHead(bytes);
}

base::Error BVPayload::forEachChunk(
    const std::function<base::Error(std::span<const uint8_t>)>& sink) {
  // Each chunk is asked for at most left_ bytes and stays valid only until the next next() call,
  // so sink must finish with it before returning. An empty chunk means the source ended: for a
  // 10-byte payload with none present the error is "EOF", with 3 present it is "unexpected EOF".
  while (left_ > 0) {
    base::Result<std::span<const uint8_t>> chunk = reader_.next(left_);
    if (!chunk) return chunk.error();
    if (chunk->empty()) return shortReadError(size_ - left_);
    // The cast cannot truncate, since next() lent no more than left_.
    left_ -= static_cast<uint32_t>(chunk->size());
    if (auto err = sink(*chunk)) return err;
  }
  return {};
}

base::Error BVPayload::skip() {
  return forEachChunk([](std::span<const uint8_t>) { return base::Error(); });
}

base::Error iterBV(LendingSource& reader, const BVFrameCallback& onFrame) {
  for (;;) {
    std::array<uint8_t, kBVFrameHeaderSize> bytes;
    base::Result<size_t> got = readFull(reader, bytes);
    if (!got) return got.error();
    // Zero bytes at a frame boundary is a clean end; a partial header is damage.
    if (*got == 0) return {};
    if (*got < bytes.size()) return base::Error::Fail("unexpected EOF");
    base::Result<BVFrameHeader> header = decodeBVFrameHeader(bytes);
    if (!header) return header.error();
    // The payload reads from the same reader as the headers, so its bytes must be consumed before
    // the next header is read.
    BVPayload payload(reader, header->payloadSize);
    if (auto err = onFrame(*header, payload)) return err;
    // Whatever the callback left unread is still part of this frame.
    if (auto err = payload.skip()) return err;
  }
}

double bvFrameRate(uint64_t count, uint64_t first, uint64_t last) {
  // Timestamps are milliseconds: count - 1 intervals over last - first ms. For example, 26 frames
  // from 0 to 1000 ms give 25 * 1000 / 1000 = 25.
  if (count <= 1 || last == first) return kDefaultFrameRate;
  return 1000.0 * static_cast<double>(count - 1) / static_cast<double>(last - first);
}

}  // namespace kd::converter
