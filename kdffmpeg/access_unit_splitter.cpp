// access_unit_splitter.cpp - FFmpeg's parser, driven as libavformat drives it.
#include "kdffmpeg/access_unit_splitter.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace kd::kdffmpeg {
namespace {

std::string SizeText(size_t bytes) {
  constexpr size_t kMiB = size_t{1} << 20;
  if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

size_t LeadingZeros(std::span<const uint8_t> bytes) {
  size_t at = 0;
  // A zero tail runs to hundreds of MiB: eight bytes at a time.
  while (at + sizeof(uint64_t) <= bytes.size()) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + at, sizeof word);
    if (word != 0) break;
    at += sizeof word;
  }
  while (at < bytes.size() && bytes[at] == 0) ++at;
  return at;
}

}  // namespace

base::Result<AccessUnitSplitter> AccessUnitSplitter::Create(AVCodecID codec, const Limits& limits) {
  ParserPtr parser(av_parser_init(codec));
  CodecContextPtr context(avcodec_alloc_context3(nullptr));
  if (!parser || !context) return base::Error::Fail("out of memory");
  context->codec_type = AVMEDIA_TYPE_VIDEO;
  context->codec_id = codec;
  // As for a raw stream in libavformat: whole stream parsing, the codec's
  // own times.
  parser->flags |= PARSER_FLAG_USE_CODEC_TS;
  Limits checked = limits;
  // Fewer than three zeros could be a start code's own.
  checked.zeroRunKept = std::max<size_t>(3, limits.zeroRunKept);
  return AccessUnitSplitter(std::move(parser), std::move(context), checked);
}

base::Error AccessUnitSplitter::TooLarge(size_t maxUnitBytes) {
  return base::Error::Fail("the video stream holds a picture larger than " +
                           SizeText(maxUnitBytes));
}

base::Result<bool> AccessUnitSplitter::Feed(std::span<const uint8_t> bytes, int64_t offset,
                                            const Sink& sink) {
  while (!bytes.empty()) {
    if (skippingZeros_) {
      const size_t zeros = LeadingZeros(bytes);
      bytes = bytes.subspan(zeros);
      offset += static_cast<int64_t>(zeros);
      if (bytes.empty()) return true;
      skippingZeros_ = false;
      zeroRun_ = 0;
    }
    bool reached = false;
    const size_t take = UntilLongZeroRun(bytes, reached);
    const std::span<const uint8_t> taken = bytes.first(take);
    auto goOn = ParseAll(taken, offset, sink);
    if (!goOn || !*goOn) return goOn;
    size_t trailing = 0;
    while (trailing < take && trailing < limits_.zeroRunKept && taken[take - 1 - trailing] == 0) {
      ++trailing;
    }
    zeroRun_ = trailing == take ? std::min(limits_.zeroRunKept, zeroRun_ + take) : trailing;
    skippingZeros_ = reached;
    bytes = bytes.subspan(take);
    offset += static_cast<int64_t>(take);
  }
  return true;
}

size_t AccessUnitSplitter::UntilLongZeroRun(std::span<const uint8_t> bytes, bool& reached) const {
  const size_t kept = limits_.zeroRunKept;
  // The run the bytes before ended in, going on.
  const size_t wanted = kept - zeroRun_;
  size_t lead = 0;
  while (lead < bytes.size() && lead < wanted && bytes[lead] == 0) ++lead;
  if (lead == wanted) {
    reached = true;
    return lead;
  }
  // Any run of `kept` zeros holds one of these probes, so ordinary data
  // costs a look at one byte in `step`.
  const size_t step = std::max<size_t>(1, kept / 2);
  for (size_t probe = lead; probe < bytes.size(); probe += step) {
    if (bytes[probe] != 0) continue;
    size_t first = probe;
    while (first > lead && bytes[first - 1] == 0) --first;
    size_t end = probe;
    while (end < bytes.size() && bytes[end] == 0 && end - first < kept) ++end;
    if (end - first >= kept) {
      reached = true;
      return first + kept;
    }
    probe = end;
  }
  return bytes.size();
}

base::Result<bool> AccessUnitSplitter::ParseAll(std::span<const uint8_t> bytes, int64_t offset,
                                                const Sink& sink) {
  // The parser takes an int's worth at a time.
  while (!bytes.empty()) {
    const size_t count = std::min<size_t>(bytes.size(), INT_MAX / 2);
    auto goOn = Parse(bytes.data(), static_cast<int>(count), offset, sink);
    if (!goOn || !*goOn) return goOn;
    bytes = bytes.subspan(count);
    offset += static_cast<int64_t>(count);
  }
  return true;
}

base::Result<bool> AccessUnitSplitter::Finish(const Sink& sink) {
  return Parse(nullptr, 0, -1, sink);
}

base::Result<bool> AccessUnitSplitter::Parse(const uint8_t* data, int size, int64_t offset,
                                             const Sink& sink) {
  const bool flush = size == 0;
  bool gotOutput = flush;
  while (size > 0 || (flush && gotOutput)) {
    uint8_t* unit = nullptr;
    int unitSize = 0;
    const int used = av_parser_parse2(parser_.get(), context_.get(), &unit, &unitSize, data, size,
                                      AV_NOPTS_VALUE, AV_NOPTS_VALUE, offset);
    offset = -1;
    if (used > 0) {
      data += used;
      size -= used;
      held_ += static_cast<size_t>(used);
    }
    gotOutput = unitSize > 0;
    if (gotOutput) held_ -= std::min(held_, static_cast<size_t>(unitSize));
    // What the parser gathers for one unit is checked as it grows, long
    // before a unit of any size is whole; it may hold the first few bytes
    // of the next unit beside it, where it found the unit's end.
    if (held_ > limits_.maxUnitBytes + AV_INPUT_BUFFER_PADDING_SIZE ||
        static_cast<size_t>(unitSize) > limits_.maxUnitBytes) {
      return TooLarge(limits_.maxUnitBytes);
    }
    if (!gotOutput) {
      // A parser that neither takes bytes nor gives a unit will not later.
      if (used <= 0) break;
      continue;
    }
    PacketPtr packet = NewPacket();
    if (!packet || av_new_packet(packet.get(), unitSize) < 0) {
      return base::Error::Fail("out of memory");
    }
    std::memcpy(packet->data, unit, static_cast<size_t>(unitSize));
    packet->pts = parser_->output_picture_number;
    packet->dts = AV_NOPTS_VALUE;
    packet->pos = parser_->frame_offset;
    const bool key = parser_->key_frame == 1 ||
                     (parser_->key_frame == -1 && parser_->pict_type == AV_PICTURE_TYPE_I);
    if (key) packet->flags |= AV_PKT_FLAG_KEY;
    if (!sink(std::move(packet))) return false;
  }
  return true;
}

}  // namespace kd::kdffmpeg
