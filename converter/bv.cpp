// bv.cpp - the BV demultiplexer: detect (by magic), read header, walk frames.
#include "converter/bv.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "base/file.h"
#include "converter/library.h"
#include "converter/paths.h"
#include "converter/temp_files.h"

namespace kd::converter {

namespace {

constexpr uint8_t kFlagVideo = 1;
constexpr uint8_t kFlagAudio = 2;
// The first three bytes of every frame header; the fourth is the frame type.
constexpr std::array<uint8_t, 3> kFrameMagic = {0x10, 0x11, 0x15};
constexpr double kDefaultFrameRate = 25.0;
constexpr int kDefaultSampleRate = 8000;

// Reads four bytes as a little-endian unsigned value.
uint32_t le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint64_t le64(const uint8_t* p) { return uint64_t{le32(p)} | uint64_t{le32(p + 4)} << 32; }

// Head fields such as the codecs and sample rate are signed, so a negative value stays negative
// and fails the range checks in bvConvert.
int32_t les32(const uint8_t* p) { return static_cast<int32_t>(le32(p)); }

// Fails with "EOF" when nothing was read and "unexpected EOF" when some was.
base::Error shortReadError(size_t got) {
  return base::Error::Fail(got == 0 ? "EOF" : "unexpected EOF");
}

// Count, first and last of the written video frames' timestamps: all the
// frame rate needs, so memory does not grow with the number of frames.
struct TimestampRange {
  uint64_t count = 0;
  // Starts at the maximum so the first add sets it. min and max keep the range right even when
  // timestamps arrive out of order.
  uint64_t first = std::numeric_limits<uint64_t>::max();
  uint64_t last = 0;

  void add(uint64_t t) {
    ++count;
    first = std::min(first, t);
    last = std::max(last, t);
  }
};

}  // namespace

base::Result<BVHead> decodeBVHead(std::span<const uint8_t, kBVHeadSize> bytes) {
  const uint8_t* p = bytes.data();
  // Only the magic is checked here; bvConvert decides which flags and codecs it accepts.
  if (le32(p) != kBVMagic) return base::Error::Fail("bad BV header magic");
  BVHead head;
  head.streamFlags = p[7];
  head.videoCodec = les32(p + 16);
  head.audioCodec = les32(p + 28);
  head.sampleRate = les32(p + 32);
  head.channelsFlag = les32(p + 36);
  return head;
}

base::Result<BVFrameHeader> decodeBVFrameHeader(
    std::span<const uint8_t, kBVFrameHeaderSize> bytes) {
  const uint8_t* p = bytes.data();
  if (!std::equal(kFrameMagic.begin(), kFrameMagic.end(), p)) {
    return base::Error::Fail("bad BV frame magic");
  }
  BVFrameHeader header;
  header.type = p[3];
  header.payloadSize = le32(p + 4);
  header.timestamp = le64(p + 8);
  // An oversized length is refused before any of its payload is read.
  if (header.payloadSize > kBVMaxPayload) return base::Error::Fail("BV frame too large");
  return header;
}

base::Result<BVHead> readBVHead(BufferedReader& reader) {
  std::array<uint8_t, kBVHeadSize> bytes;
  base::Result<size_t> got = reader.readFull(bytes);
  if (!got) return got.error();
  // A head cut short fails with "EOF" if the file is empty and with "unexpected EOF" otherwise.
  if (*got < bytes.size()) return shortReadError(*got);
  return decodeBVHead(bytes);
}

base::Error BVPayload::forEachChunk(
    const std::function<base::Error(std::span<const uint8_t>)>& sink) {
  while (left_ > 0) {
    base::Result<std::span<const uint8_t>> chunk = reader_.next(left_);
    if (!chunk) return chunk.error();
    // An empty chunk means the input ended inside the payload. The error is "EOF" if none of this
    // payload was read.
    if (chunk->empty()) return shortReadError(size_ - left_);
    left_ -= static_cast<uint32_t>(chunk->size());
    if (auto err = sink(*chunk)) return err;
  }
  return {};
}

base::Error BVPayload::skip() {
  // Skipping reads through the rest with a sink that does nothing, so a read error partway still
  // comes back.
  return forEachChunk([](std::span<const uint8_t>) { return base::Error(); });
}

base::Error iterBV(BufferedReader& reader, const BVFrameCallback& onFrame) {
  for (;;) {
    std::array<uint8_t, kBVFrameHeaderSize> bytes;
    base::Result<size_t> got = reader.readFull(bytes);
    if (!got) return got.error();
    // The walk ends cleanly only at a frame boundary, where no byte of a next header exists.
    if (*got == 0) return {};
    if (*got < bytes.size()) return base::Error::Fail("unexpected EOF");
    base::Result<BVFrameHeader> header = decodeBVFrameHeader(bytes);
    if (!header) return header.error();
    BVPayload payload(reader, header->payloadSize);
    if (auto err = onFrame(*header, payload)) return err;
    // Whatever the callback left unread is still part of this frame.
    if (auto err = payload.skip()) return err;
  }
}

double bvFrameRate(uint64_t count, uint64_t first, uint64_t last) {
  // A single timestamp or equal timestamps give no interval, and dividing by zero is avoided.
  // Timestamps are taken as milliseconds: 1501 frames from 0 to 60000 give 1000 * 1500 / 60000 =
  // 25.
  if (count <= 1 || last == first) return kDefaultFrameRate;
  return 1000.0 * static_cast<double>(count - 1) / static_cast<double>(last - first);
}

// Cleanup order on every way out, by declaration order: the temporary files
// are closed, then the folder is removed, then the input is closed.
base::Error bvConvert(std::string_view input, std::string_view output, std::string_view aspect,
                      bool enhance) {
  base::Result<base::File> in = base::File::Open(input);
  if (!in) return in.error();
  BufferedReader reader(*in);
  base::Result<BVHead> head = readBVHead(reader);
  if (!head) return head.error();

  // Video codec 3 is passed on as 265 and codec 0 as 264. Audio codecs 0 to 7 are passed through
  // as they are.
  const bool video =
      (head->streamFlags & kFlagVideo) != 0 && (head->videoCodec == 0 || head->videoCodec == 3);
  const bool audio =
      (head->streamFlags & kFlagAudio) != 0 && head->audioCodec >= 0 && head->audioCodec <= 7;
  if (!video && !audio) return base::Error::Fail("BV contains no supported streams");

  base::Result<TempFolder> folder = TempFolder::Create("kdconverter-bv-");
  if (!folder) return folder.error();
  std::optional<TempFile> videoFile;
  std::optional<TempFile> audioFile;
  if (video) {
    base::Result<TempFile> file = tempFile(folder->path(), "video-*");
    if (!file) return file.error();
    videoFile = std::move(*file);
  }
  if (audio) {
    base::Result<TempFile> file = tempFile(folder->path(), "audio-*");
    if (!file) return file.error();
    audioFile = std::move(*file);
  }
  // Declared after the temporary files, so on any early return the writers' threads are stopped
  // and joined before their files are closed.
  std::optional<BufferedWriter> videoOut;
  std::optional<BufferedWriter> audioOut;
  if (videoFile) videoOut.emplace(videoFile->file);
  if (audioFile) audioOut.emplace(audioFile->file);

  TimestampRange timestamps;
  uint64_t audioFrames = 0;
  base::Error walk = iterBV(reader, [&](const BVFrameHeader& frame, BVPayload& payload) {
    BufferedWriter* sink = nullptr;
    // Types 1 and 2 go to the video file and type 0 to the audio file. Any other type, or a stream
    // that is not supported, is skipped.
    if ((frame.type == 1 || frame.type == 2) && videoOut) {
      sink = &*videoOut;
      timestamps.add(frame.timestamp);
    } else if (frame.type == 0 && audioOut) {
      sink = &*audioOut;
      ++audioFrames;
    }
    if (sink == nullptr) return payload.skip();
    return payload.forEachChunk(
        [sink](std::span<const uint8_t> chunk) { return sink->write(chunk); });
  });
  // On an error the unflushed buffers are dropped by the writers' destructors.
  if (walk) return walk;
  // A file whose frames were all skipped, or that has no frames, fails here.
  if (timestamps.count == 0 && audioFrames == 0) {
    return base::Error::Fail("BV contains no frames");
  }
  if (videoFile) {
    // Flushing before Close makes sure the writer thread has finished with the file before it is
    // closed.
    if (auto err = videoOut->flush()) return err;
    if (auto err = videoFile->file.Close()) return err;
  }
  if (audioFile) {
    if (auto err = audioOut->flush()) return err;
    if (auto err = audioFile->file.Close()) return err;
  }
  const double frameRate = bvFrameRate(timestamps.count, timestamps.first, timestamps.last);
  // Audio-only input is refused only after the walk, so its frames have been read and written to
  // the temporary file.
  if (!video) {
    return base::Error::Fail("BV audio-only conversion is not supported by library backend");
  }
  // A sample rate of zero or below falls back to 8000. Any nonzero channels flag means two
  // channels, and zero means one.
  return kdConvert(videoFile->path, head->videoCodec == 3 ? 265 : 264, frameRate,
                   audio ? std::string_view(audioFile->path) : std::string_view(),
                   audio ? head->audioCodec : -1,
                   head->sampleRate > 0 ? head->sampleRate : kDefaultSampleRate,
                   head->channelsFlag != 0 ? 2 : 1, enhance, aspect, output);
}

}  // namespace kd::converter
