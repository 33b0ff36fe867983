// g711_detect.cpp - detectG711: find the first audio payload, judge its law.
//
// A packet cut by the end of the bytes read so far is judged on the part
// that is there only when nothing more will come (the input ended or 4 MiB
// are read); otherwise it waits for its rest.
#include <optional>

#include "base/file.h"
#include "converter/g711_law.h"
#include "converter/ps_audio.h"
#include "converter/ps_packets.h"
#include "converter/stream_io.h"

namespace kd::converter {

namespace {

constexpr size_t kReadSize = 65536;
constexpr size_t kReadLimit = 4u << 20;  // 4 MiB
constexpr size_t kCarryCapacity = 131072;
constexpr size_t kTailKeep = 65536;

struct Judgement {
  std::optional<std::string> law;
  size_t waitingFrom = SIZE_MAX;  // a cut packet that waits for more bytes
};

Judgement judge(std::span<const uint8_t> b, bool last) {
  const size_t n = b.size();
  for (size_t i = 0; i + kPSAudioPayloadOffset < n;) {
    i = findAudioPacket(b, i);
    if (i + kPSAudioPayloadOffset >= n) break;
    const uint64_t fullEnd = audioPacketEnd(b, i);
    const size_t end = static_cast<size_t>(std::min<uint64_t>(fullEnd, n));
    const size_t start = std::min(i + kPSAudioPayloadOffset, end);
    if (start != end) {
      if (fullEnd > n && !last) return {std::nullopt, i};
      return {decideG711(b.subspan(start, end - start)), SIZE_MAX};
    }
    ++i;
  }
  return {};
}

}  // namespace

std::string detectG711(std::string_view input) {
  base::Result<base::File> in = base::File::Open(input);
  if (!in) return "pcm_alaw";
  CarryBuffer carry(kCarryCapacity);
  size_t totalRead = 0;
  for (;;) {
    const size_t want = std::min(kReadSize, kReadLimit - totalRead);
    base::Result<size_t> got = in->Read(carry.prepare(want));
    const size_t n = got ? *got : 0;
    carry.commit(n);
    totalRead += n;
    const bool last = n == 0 || totalRead >= kReadLimit;
    Judgement judgement = judge(carry.bytes(), last);
    if (judgement.law) return *judgement.law;
    if (last) return "pcm_alaw";
    size_t from = carry.size() > kTailKeep ? carry.size() - kTailKeep : 0;
    from = std::min(from, judgement.waitingFrom);
    carry.dropFront(from);
  }
}

}  // namespace kd::converter
