// h264_sample_layout.cpp - the muxer's start-code split, done ahead of it.
#include "kdffmpeg/h264_sample_layout.h"

#include <cstring>

extern "C" {
#include <libavutil/intreadwrite.h>
#include <libavutil/mem.h>
}

namespace kd::kdffmpeg {
namespace {

constexpr size_t kLengthBytes = 4;

// The bytes an in-memory AVIOContext gathered; freed with it.
class MemoryOutput {
 public:
  MemoryOutput() {
    if (avio_open_dyn_buf(&context_) < 0) context_ = nullptr;
  }
  ~MemoryOutput() {
    if (context_ == nullptr) return;
    uint8_t* bytes = nullptr;
    avio_close_dyn_buf(context_, &bytes);
    av_free(bytes);
  }
  MemoryOutput(const MemoryOutput&) = delete;
  MemoryOutput& operator=(const MemoryOutput&) = delete;

  AVIOContext* Context() const { return context_; }
  std::span<const uint8_t> Bytes() {
    avio_flush(context_);
    uint8_t* bytes = nullptr;
    const int size = avio_get_dyn_buf(context_, &bytes);
    return {bytes, static_cast<size_t>(size > 0 ? size : 0)};
  }

 private:
  AVIOContext* context_ = nullptr;
};

// The payload of the first avcC box in `file`, if whole.
std::optional<std::vector<uint8_t>> AvcCPayload(std::span<const uint8_t> file) {
  static constexpr uint8_t kType[] = {'a', 'v', 'c', 'C'};
  for (size_t at = kLengthBytes; at + sizeof kType <= file.size(); ++at) {
    if (std::memcmp(file.data() + at, kType, sizeof kType) != 0) continue;
    const size_t boxSize = AV_RB32(file.data() + at - kLengthBytes);
    const size_t header = kLengthBytes + sizeof kType;
    if (boxSize <= header || at - kLengthBytes + boxSize > file.size()) return std::nullopt;
    const uint8_t* payload = file.data() + at + sizeof kType;
    return std::vector<uint8_t>(payload, payload + (boxSize - header));
  }
  return std::nullopt;
}

// The record exactly as the muxer writes it: a fragmented MP4 puts the
// sample entry in its header, so writing that header alone shows it.
std::optional<std::vector<uint8_t>> MuxerRecord(const AVCodecParameters* params) {
  MemoryOutput output;  // outlives the muxer, which writes into it
  if (output.Context() == nullptr) return std::nullopt;
  AVFormatContext* raw = nullptr;
  if (avformat_alloc_output_context2(&raw, nullptr, "mp4", nullptr) < 0) return std::nullopt;
  OutputFormatPtr format(raw);
  format->pb = output.Context();
  format->flags |= AVFMT_FLAG_CUSTOM_IO;
  AVStream* st = avformat_new_stream(format.get(), nullptr);
  if (st == nullptr || avcodec_parameters_copy(st->codecpar, params) < 0) return std::nullopt;
  st->codecpar->codec_tag = 0;
  st->time_base = {1, 90000};
  Dictionary options;
  options.Set("movflags", "empty_moov");
  if (avformat_write_header(format.get(), options.Slot()) < 0) return std::nullopt;
  return AvcCPayload(output.Bytes());
}

// The first 00 00 01 at or after `p`, with a zero before it taken as the
// first byte of a 4-byte code; `end` if none. Like the muxer's own scan, it
// does not look for one that begins in the last three bytes.
const uint8_t* FindStartCode(const uint8_t* p, const uint8_t* end) {
  const uint8_t* found = end;
  if (end - p > 3) {
    // The code's 01 lies in [p + 2, end - 1).
    const uint8_t* one = p + 2;
    const uint8_t* const stop = end - 1;
    while (one < stop) {
      one = static_cast<const uint8_t*>(std::memchr(one, 1, static_cast<size_t>(stop - one)));
      if (one == nullptr) break;
      if (one[-1] == 0 && one[-2] == 0) {
        found = one - 2;
        break;
      }
      ++one;
    }
  }
  if (p < found && found < end && found[-1] == 0) --found;
  return found;
}

}  // namespace

std::optional<H264SampleLayout> H264SampleLayout::For(const AVCodecParameters* params) {
  // The muxer converts H.264 samples whenever the parameter sets do not
  // already form a record (which begins with its version, 1).
  if (params->codec_id != AV_CODEC_ID_H264 || params->extradata_size <= 0 ||
      params->extradata[0] == 1) {
    return std::nullopt;
  }
  auto record = MuxerRecord(params);
  // Anything but a proper record would make the muxer convert once more.
  if (!record || record->empty() || (*record)[0] != 1) return std::nullopt;
  return H264SampleLayout(std::move(*record));
}

base::Error H264SampleLayout::Rewrite(AVPacket* packet) {
  // The muxer's split, step for step: each unit runs from past a code's
  // zeros and 01 to the next code; leading bytes before any code go.
  units_.clear();
  const uint8_t* const begin = packet->data;
  const uint8_t* const end = begin + packet->size;
  size_t outSize = 0;
  // Four-byte codes before every unit, and nothing else: the lengths can
  // take the codes' places.
  bool inPlace = true;
  const uint8_t* start = FindStartCode(begin, end);
  for (;;) {
    const uint8_t* code = start;
    while (start < end && *start++ == 0) {
    }
    if (start == end) break;
    const uint8_t* next = FindStartCode(start, end);
    inPlace = inPlace && static_cast<size_t>(start - code) == kLengthBytes;
    units_.push_back({static_cast<uint32_t>(start - begin), static_cast<uint32_t>(next - start)});
    outSize += kLengthBytes + static_cast<size_t>(next - start);
    start = next;
  }
  inPlace = inPlace && outSize == static_cast<size_t>(packet->size);
  if (inPlace) {
    if (av_packet_make_writable(packet) < 0) return base::Error::Fail("out of memory");
    for (const Unit& unit : units_) AV_WB32(packet->data + unit.start - kLengthBytes, unit.size);
    return {};
  }

  AVBufferRef* buffer = av_buffer_alloc(outSize + AV_INPUT_BUFFER_PADDING_SIZE);
  if (buffer == nullptr) return base::Error::Fail("out of memory");
  uint8_t* out = buffer->data;
  for (const Unit& unit : units_) {
    AV_WB32(out, unit.size);
    std::memcpy(out + kLengthBytes, begin + unit.start, unit.size);
    out += kLengthBytes + unit.size;
  }
  std::memset(out, 0, AV_INPUT_BUFFER_PADDING_SIZE);
  av_buffer_unref(&packet->buf);
  packet->buf = buffer;
  packet->data = buffer->data;
  packet->size = static_cast<int>(outSize);
  return {};
}

}  // namespace kd::kdffmpeg
