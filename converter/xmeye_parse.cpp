// xmeye_parse.cpp - the XMeye frame parser and the frame-rate choice.
//
// Incomplete frames: a frame cut by the end of the buffer is carried whole to
// the next read. At the end of the input it is dropped and the scan resumes
// just after its start code, so frames that a damaged length seemed to cover
// are still found.
#include "converter/xmeye_parse.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "converter/byte_reader.h"
#include "converter/byte_search.h"

namespace kd::converter {

namespace {

constexpr uint8_t kStartCode[] = {0x00, 0x00, 0x01};

struct XMFrameHeader {
  uint8_t kind = 0;
  size_t size = 0;  // the header's, where the payload begins
  uint32_t time = 0;
  uint32_t payloadLength = 0;
};

size_t headerSizeOf(uint8_t kind) {
  switch (kind) {
    case kXMTimeMark:
      return kXMTimeMarkSize;
    case kXMAudio:
      return kXMAudioHeaderSize;
    case kXMVideoWithTime:
      return kXMVideoWithTimeHeaderSize;
    case kXMVideo:
      return kXMVideoHeaderSize;
    default:
      return 0;
  }
}

// The header of the frame of `kind` at the start of `frame`; nullopt while
// the bytes end inside it.
std::optional<XMFrameHeader> decodeHeader(uint8_t kind, ByteReader frame) {
  const size_t size = headerSizeOf(kind);
  const auto bytes = frame.take(size);
  if (!bytes) return std::nullopt;
  const ByteReader fields(*bytes);
  std::optional<uint32_t> time = 0;
  std::optional<uint32_t> length = 0;
  switch (kind) {
    case kXMTimeMark:
      time = fields.at(kXMTimeMarkTimeOffset).le32();
      break;
    case kXMAudio:
      length = fields.at(kXMAudioLengthOffset).le16();
      break;
    case kXMVideoWithTime:
      time = fields.at(kXMVideoWithTimeTimeOffset).le32();
      length = fields.at(kXMVideoWithTimeLengthOffset).le32();
      break;
    case kXMVideo:
      length = fields.at(kXMVideoLengthOffset).le32();
      break;
  }
  if (!time || !length) return std::nullopt;
  return XMFrameHeader{kind, size, *time, *length};
}

}  // namespace

double roundRateKey(double rate) { return std::trunc(rate * 1000 + 0.5) / 1000; }

void FrameRateVotes::add(uint64_t frames, uint64_t time) {
  Key& key = keys_[roundRateKey(static_cast<double>(frames) / static_cast<double>(time))];
  ++key.count;
  key.frames += frames;
  key.time += time;
}

void FrameRateVotes::add(double sample) { ++keys_[roundRateKey(sample)].count; }

double FrameRateVotes::winner() const {
  double best = 0;
  uint64_t bestCount = 0;
  // Ascending keys: ">=" lets the larger key win among equal counts.
  for (const auto& [key, votes] : keys_) {
    if (votes.count >= bestCount) {
      best = key;
      bestCount = votes.count;
    }
  }
  return best;
}

double FrameRateVotes::pooledRate(std::optional<Interval> last) const {
  const double center = winner();
  const double reach = std::max(1.0, center / 4);
  uint64_t frames = 0;
  uint64_t wholeTime = 0;
  for (const auto& [key, votes] : keys_) {
    if (std::abs(key - center) <= reach) {
      frames += votes.frames;
      wholeTime += votes.time;
    }
  }
  double time = static_cast<double>(wholeTime);
  if (last && last->time > 0 &&
      std::abs(static_cast<double>(last->frames) / last->time - center) <= reach) {
    frames += last->frames;
    time += last->time;
  }
  if (time <= 0) return 0;
  return roundRateKey(static_cast<double>(frames) / static_cast<double>(time));
}

std::optional<FrameRateVotes::Interval> XMFrameParser::lastInterval() const {
  if (audioBytes_ == 0 || framesSinceMark_ == 0 || markTime_ == 0) return std::nullopt;
  // The sound runs from the first written picture to the stream's end.
  const double end =
      static_cast<double>(startTime_) + static_cast<double>(audioBytes_) / kXMAudioBytesPerSecond;
  const double time = end - static_cast<double>(markTime_);
  if (time <= 0) return std::nullopt;
  return FrameRateVotes::Interval{framesSinceMark_, time};
}

double XMFrameParser::frameRate() const {
  const double winner = votes_.winner();
  if (winner <= 0) return winner;
  const double pooled = votes_.pooledRate(lastInterval());
  return pooled > 0 && std::abs(pooled - winner) > winner * 0.01 ? pooled : winner;
}

void XMFrameParser::takeSample(uint32_t time) {
  const int64_t delta = int64_t{time} - int64_t{markTime_};
  if (markTime_ != 0 && delta > 0 && framesSinceMark_ > 0) {
    votes_.add(framesSinceMark_, static_cast<uint64_t>(delta));
  }
}

void XMFrameParser::moveMark(uint32_t time) {
  markTime_ = time;
  framesSinceMark_ = 0;
}

base::Result<ScanStep> XMFrameParser::parse(std::span<const uint8_t> buffer, bool final) {
  const size_t size = buffer.size();
  size_t g = 0;
  while (g + 4 <= size) {
    const size_t i = findBytes(buffer, g, kStartCode);
    const ByteReader frame = ByteReader(buffer).at(i);
    const std::optional<uint8_t> kind = frame.at(kXMKindOffset).u8();
    if (!kind) break;
    if (headerSizeOf(*kind) == 0) {
      g = i + 1;
      continue;
    }
    const std::optional<XMFrameHeader> header = decodeHeader(*kind, frame);
    if (header && header->kind == kXMTimeMark) {
      f9Seen_ = true;
      if (started_) {
        takeSample(header->time);
        moveMark(header->time);
      }
      g = i + header->size;
      continue;
    }
    if (header && header->kind != kXMAudio && header->payloadLength > kXMMaxVideoPayload) {
      g = i + 1;
      continue;
    }
    if (header && header->kind == kXMVideoWithTime && !f9Seen_) {
      // Made even when the payload is still incomplete; parsing the same
      // frame again after the next read changes nothing.
      if (!started_) {
        moveMark(header->time);
      } else if (header->time != markTime_) {
        takeSample(header->time);
        moveMark(header->time);
      }
    }
    const std::optional<std::span<const uint8_t>> payload =
        header ? frame.at(header->size).take(header->payloadLength) : std::nullopt;
    if (!payload) {
      if (!final) return ScanStep{.resume = i, .waiting = i};
      g = i + 1;
      continue;
    }
    if (header->kind == kXMVideoWithTime) {
      if (!started_) startTime_ = header->time;
      started_ = true;
      if (markTime_ == 0) markTime_ = header->time;
    }
    if (started_) {
      const bool video = header->kind != kXMAudio;
      if (auto err = (video ? video_ : audio_)(*payload)) return err;
      if (video) {
        ++videoFrames_;
        ++framesSinceMark_;
      } else {
        ++audioFrames_;
        audioBytes_ += payload->size();
      }
    }
    g = i + header->size + header->payloadLength;
  }
  return ScanStep{.resume = final ? size : g};
}

}  // namespace kd::converter
