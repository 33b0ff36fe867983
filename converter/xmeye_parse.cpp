// xmeye_parse.cpp - parseXM and its frame parser.
//
// Incomplete frames: a frame cut by the end of the buffer is carried whole to
// the next read. At the end of the input it is dropped and the scan resumes
// just after its start code, so frames that a damaged length seemed to cover
// are still found.
#include "converter/xmeye_parse.h"

#include <cmath>
#include <cstring>

#include "base/file.h"
#include "converter/stream_io.h"
#include "converter/temp_files.h"

namespace kd::converter {

namespace {

constexpr size_t kReadSize = 1 << 20;
constexpr size_t kCarryCapacity = kReadSize + kXMTailKeep;
constexpr uint8_t kTimeMark = 0xF9;
constexpr uint8_t kAudio = 0xFA;
constexpr uint8_t kVideoWithTime = 0xFC;
constexpr uint8_t kVideo = 0xFD;

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The offset of the first 00 00 01 at or after `from`, or `size` if none.
size_t findStartCode(const uint8_t* b, size_t from, size_t size) {
  size_t p = from + 2;
  while (p < size) {
    const void* one = std::memchr(b + p, 0x01, size - p);
    if (one == nullptr) return size;
    p = static_cast<size_t>(static_cast<const uint8_t*>(one) - b);
    if (b[p - 1] == 0 && b[p - 2] == 0) return p - 2;
    ++p;
  }
  return size;
}

}  // namespace

void FrameRateVotes::add(double sample) {
  const double key = std::trunc(sample * 1000 + 0.5) / 1000;
  ++counts_[key];
}

double FrameRateVotes::winner() const {
  double best = 0;
  uint64_t bestCount = 0;
  // Ascending keys: ">=" lets the larger key win among equal counts.
  for (const auto& [key, count] : counts_) {
    if (count >= bestCount) {
      best = key;
      bestCount = count;
    }
  }
  return best;
}

void XMFrameParser::takeSample(uint32_t time) {
  const int64_t delta = int64_t{time} - int64_t{markTime_};
  if (markTime_ != 0 && delta > 0 && framesSinceMark_ > 0) {
    votes_.add(static_cast<double>(framesSinceMark_) / static_cast<double>(delta));
  }
}

base::Result<size_t> XMFrameParser::parse(std::span<const uint8_t> buffer, bool final) {
  const uint8_t* b = buffer.data();
  const uint64_t size = buffer.size();
  uint64_t g = 0;
  while (g + 4 <= size) {
    const uint64_t i = findStartCode(b, g, size);
    if (i + 4 > size) break;
    const uint8_t kind = b[i + 3];
    uint64_t headerEnd = 0;
    uint64_t payloadEnd = 0;
    switch (kind) {
      case kTimeMark: {
        if (i + 24 > size) break;
        f9Seen_ = true;
        if (started_) {
          const uint32_t t = le32(b + i + 8);
          takeSample(t);
          markTime_ = t;
          framesSinceMark_ = 0;
        }
        g = i + 24;
        continue;
      }
      case kAudio:
        if (i + 8 > size) break;
        headerEnd = i + 8;
        payloadEnd = headerEnd + le16(b + i + 6);
        if (payloadEnd > size) break;
        if (started_) {
          if (auto err = audio_(buffer.subspan(headerEnd, payloadEnd - headerEnd))) return err;
          ++audioFrames_;
        }
        g = payloadEnd;
        continue;
      case kVideoWithTime: {
        if (i + 16 > size) break;
        const uint32_t length = le32(b + i + 12);
        if (length > kXMMaxVideoPayload) {
          g = i + 1;
          continue;
        }
        const uint32_t t = le32(b + i + 8);
        if (!f9Seen_) {
          if (!started_) {
            markTime_ = t;
            framesSinceMark_ = 0;
          } else if (t != markTime_) {
            takeSample(t);
            markTime_ = t;
            framesSinceMark_ = 0;
          }
        }
        headerEnd = i + 16;
        payloadEnd = headerEnd + length;
        if (payloadEnd > size) break;
        started_ = true;
        if (markTime_ == 0) markTime_ = t;
        if (auto err = video_(buffer.subspan(headerEnd, payloadEnd - headerEnd))) return err;
        ++videoFrames_;
        ++framesSinceMark_;
        g = payloadEnd;
        continue;
      }
      case kVideo: {
        if (i + 8 > size) break;
        const uint32_t length = le32(b + i + 4);
        if (length > kXMMaxVideoPayload) {
          g = i + 1;
          continue;
        }
        headerEnd = i + 8;
        payloadEnd = headerEnd + length;
        if (payloadEnd > size) break;
        if (started_) {
          if (auto err = video_(buffer.subspan(headerEnd, payloadEnd - headerEnd))) return err;
          ++videoFrames_;
          ++framesSinceMark_;
        }
        g = payloadEnd;
        continue;
      }
      default:
        g = i + 1;
        continue;
    }
    // Only incomplete frames get here.
    if (!final) return static_cast<size_t>(i);
    g = i + 1;
  }
  if (final || g >= size) return buffer.size();
  return static_cast<size_t>(std::max<uint64_t>(g, size > kXMTailKeep ? size - kXMTailKeep : 0));
}

base::Result<XMParseResult> parseXM(std::string_view input) {
  base::Result<base::File> in = base::File::Open(input);
  if (!in) return in.error();
  base::Result<TempFolder> folder = TempFolder::Create("kdconverter-xm-");
  if (!folder) return folder.error();
  base::Result<TempFile> videoFile = tempFile(folder->path(), "video-*.h264");
  if (!videoFile) return videoFile.error();
  base::Result<TempFile> audioFile = tempFile(folder->path(), "audio-*.alaw");
  if (!audioFile) return audioFile.error();
  BufferedWriter videoOut(videoFile->file);
  BufferedWriter audioOut(audioFile->file);
  XMFrameParser parser([&](std::span<const uint8_t> b) { return videoOut.write(b); },
                       [&](std::span<const uint8_t> b) { return audioOut.write(b); });

  // Reads land at the end of the carry buffer, which starts with what the
  // last parse left over.
  CarryBuffer carry(kCarryCapacity);
  for (;;) {
    base::Result<size_t> got = in->Read(carry.prepare(kReadSize));
    if (!got) return got.error();
    if (*got == 0) break;
    carry.commit(*got);
    base::Result<size_t> from = parser.parse(carry.bytes(), false);
    if (!from) return from.error();
    carry.dropFront(*from);
  }
  if (!carry.empty()) {
    base::Result<size_t> from = parser.parse(carry.bytes(), true);
    if (!from) return from.error();
  }

  if (parser.videoFrames() == 0 && parser.audioFrames() == 0) {
    return base::Error::Fail("XMeye frames not found");
  }
  if (parser.votes().empty()) return base::Error::Fail("XMeye timestamps not found");
  const double frameRate = parser.votes().winner();
  if (frameRate <= 0) return base::Error::Fail("XMeye FPS calculation error");
  if (auto err = videoOut.flush()) return err;
  if (auto err = videoFile->file.Close()) return err;
  if (auto err = audioOut.flush()) return err;
  if (auto err = audioFile->file.Close()) return err;
  return XMParseResult{folder->release(), videoFile->path, audioFile->path, frameRate};
}

}  // namespace kd::converter
