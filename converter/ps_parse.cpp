// ps_parse.cpp - finding audio packets and their payloads.
//
// A packet cut by the end of a read waits for the next one, carried from its
// own start code, so trimming the carry never cuts it off.
#include "converter/ps_parse.h"

#include <algorithm>

#include "converter/byte_reader.h"
#include "converter/byte_search.h"
#include "converter/g711_law.h"

namespace kd::converter {

namespace {

constexpr uint8_t kAudioStartCode[] = {0x00, 0x00, 0x01, 0xC0};

}  // namespace

size_t findAudioPacket(std::span<const uint8_t> b, size_t from) {
  return findBytes(b, from, kAudioStartCode);
}

std::optional<uint64_t> audioPacketEnd(std::span<const uint8_t> b, size_t o) {
  const std::optional<uint16_t> length = ByteReader(b).at(o + kPSAudioLengthOffset).be16();
  if (!length) return std::nullopt;
  return uint64_t{o} + kPSAudioHeaderSize + *length;
}

base::Result<ScanStep> scanAudioPackets(
    std::span<const uint8_t> b, bool final,
    const std::function<base::Error(std::span<const uint8_t>)>& sink) {
  const size_t n = b.size();
  size_t pos = 0;
  while (n - pos >= kPSAudioHeaderSize) {
    const size_t o = findAudioPacket(b, pos);
    const std::optional<uint64_t> end = audioPacketEnd(b, o);
    if (!end) break;
    if (*end > n) {
      if (!final) return ScanStep{.resume = o, .waiting = o};
      if (o + kPSAudioPayloadOffset < n) {
        if (auto err = sink(b.subspan(o + kPSAudioPayloadOffset))) return err;
      }
      return ScanStep{.resume = n};
    }
    if (o + kPSAudioPayloadOffset < *end) {
      const size_t length = static_cast<size_t>(*end) - (o + kPSAudioPayloadOffset);
      if (auto err = sink(b.subspan(o + kPSAudioPayloadOffset, length))) return err;
    }
    pos = static_cast<size_t>(*end);
  }
  return ScanStep{.resume = final ? n : pos};
}

namespace {

// Fewer bytes than a header cannot hold a packet the scan has not yet seen.
constexpr size_t kUndecidedTail = kPSAudioHeaderSize - 1;
// A packet that begins in the carry ends within this many bytes of the next
// piece: the carry is at most a whole packet, header and 65,535 bytes.
constexpr size_t kJoinBytes = kPSAudioHeaderSize + 65535 + kPSAudioHeaderSize;

// Where the bytes the next scan still needs begin, after a scan of `n` bytes.
size_t undecidedFrom(const ScanStep& step, size_t n) {
  if (step.waiting != ScanStep::kNone) return step.waiting;
  return std::max(step.resume, n > kUndecidedTail ? n - kUndecidedTail : 0);
}

}  // namespace

base::Error AudioPayloadStream::feed(std::span<const uint8_t> bytes) {
  size_t from = 0;  // where the scan of `bytes` in place begins
  if (!carry_.empty()) {
    const size_t carried = carry_.size();
    const size_t joined = std::min(bytes.size(), kJoinBytes);
    carry_.insert(carry_.end(), bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(joined));
    base::Result<ScanStep> step = scanAudioPackets(carry_, false, sink_);
    if (!step) return step.error();
    const size_t undecided = undecidedFrom(*step, carry_.size());
    if (joined == bytes.size()) {
      // The whole piece is in the carry.
      carry_.erase(carry_.begin(), carry_.begin() + static_cast<ptrdiff_t>(undecided));
      return {};
    }
    // With kJoinBytes joined, whatever began in the carry is decided.
    from = undecided - carried;
    carry_.clear();
  }
  const std::span<const uint8_t> rest = bytes.subspan(from);
  base::Result<ScanStep> step = scanAudioPackets(rest, false, sink_);
  if (!step) return step.error();
  carry_.assign(rest.begin() + static_cast<ptrdiff_t>(undecidedFrom(*step, rest.size())),
                rest.end());
  return {};
}

base::Error AudioPayloadStream::finish() {
  if (carry_.empty()) return {};
  base::Result<ScanStep> step = scanAudioPackets(carry_, true, sink_);
  carry_.clear();
  return step ? base::Error() : step.error();
}

LawJudgement judgeFirstAudioPayload(std::span<const uint8_t> b, bool last) {
  const size_t n = b.size();
  for (size_t i = 0; i + kPSAudioPayloadOffset < n;) {
    i = findAudioPacket(b, i);
    if (i + kPSAudioPayloadOffset >= n) break;
    const std::optional<uint64_t> fullEnd = audioPacketEnd(b, i);
    if (!fullEnd) break;
    const size_t end = static_cast<size_t>(std::min<uint64_t>(*fullEnd, n));
    const size_t start = std::min(i + kPSAudioPayloadOffset, end);
    if (start != end) {
      if (*fullEnd > n && !last) return {std::nullopt, ScanStep{.resume = i, .waiting = i}};
      return {decideG711(b.subspan(start, end - start)), ScanStep{.resume = n, .done = true}};
    }
    ++i;
  }
  // Nothing decided: the last bytes are looked at again with the next read.
  return {std::nullopt, ScanStep{.resume = 0}};
}

}  // namespace kd::converter
