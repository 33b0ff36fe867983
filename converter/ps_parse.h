// ps_parse.h - the audio packets of MPEG program streams with the "TDST"
// marker: 00 00 01 C0, a big-endian 16-bit length of what follows it, 10
// header bytes not interpreted, then G.711 payload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "converter/carry_reader.h"

namespace kd::converter {

inline constexpr size_t kPSAudioLengthOffset = 4;
inline constexpr size_t kPSAudioHeaderSize = 6;      // start code, stream id, length
inline constexpr size_t kPSAudioPayloadOffset = 16;  // and 10 bytes not interpreted
inline constexpr size_t kPSTailKeep = 65536;

/// Reads for the law's detection: the first 4 MiB at most, a failed read
/// counting as the end.
inline constexpr CarryLayout kPSDetectLayout = {.readSize = 65536,
                                                .capacity = 131072,
                                                .tailKeep = kPSTailKeep,
                                                .readLimit = 4u << 20,
                                                .readErrorEnds = true};

/// The offset of the first 00 00 01 C0 at or after `from`, or b.size().
size_t findAudioPacket(std::span<const uint8_t> b, size_t from);

/// The end of the packet at `o` (its header, 6 bytes, and its length), or
/// nullopt while its header is not all there.
std::optional<uint64_t> audioPacketEnd(std::span<const uint8_t> b, size_t o);

/// One scan of the extraction: every complete audio packet's payload to
/// `sink`; a packet cut by the end of the bytes waits, or when `final` is
/// written as far as it goes.
base::Result<ScanStep> scanAudioPackets(
    std::span<const uint8_t> b, bool final,
    const std::function<base::Error(std::span<const uint8_t>)>& sink);

/// The extraction over a stream handed over in pieces of any size: the
/// payloads one scan over the whole stream finds, in order. Each piece is
/// scanned where it lies; only what is cut by its end (a packet, or the few
/// bytes that may begin one) is copied, with just enough of the next piece
/// to finish it.
class AudioPayloadStream {
 public:
  using Sink = std::function<base::Error(std::span<const uint8_t>)>;
  explicit AudioPayloadStream(Sink sink) : sink_(std::move(sink)) {}

  /// Scans the next bytes of the stream; a sink's error ends the scan.
  base::Error feed(std::span<const uint8_t> bytes);
  /// At the stream's end: a packet cut by it is written as far as it goes.
  base::Error finish();

 private:
  Sink sink_;
  std::vector<uint8_t> carry_;  // a packet cut by the last piece, or what may begin one
};

/// One look for the first audio packet with a payload: its law when found
/// (a packet cut by the end of the bytes waits for its rest, unless `last`),
/// and what to carry otherwise.
struct LawJudgement {
  std::optional<std::string> law;
  ScanStep step;
};
LawJudgement judgeFirstAudioPayload(std::span<const uint8_t> b, bool last);

}  // namespace kd::converter
