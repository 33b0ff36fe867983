// bv_convert.cpp - the BV path: demultiplex into temporary streams, derive
// the frame rate, hand both to the library.
#include <algorithm>
#include <limits>
#include <optional>

#include "base/file.h"
#include "converter/buffered_writer.h"
#include "converter/bv_parse.h"
#include "converter/library_call.h"
#include "converter/open_input.h"
#include "converter/paths.h"
#include "converter/recording_watch.h"
#include "converter/temp_files.h"

namespace kd::converter {

namespace {

// Count, first and last of the written video frames' timestamps: all the
// frame rate needs, so memory does not grow with the number of frames.
struct TimestampRange {
  uint64_t count = 0;
  uint64_t first = std::numeric_limits<uint64_t>::max();
  uint64_t last = 0;

  void add(uint64_t t) {
    ++count;
    first = std::min(first, t);
    last = std::max(last, t);
  }
};

// Cleanup order on every way out, by declaration order: the temporary files
// are closed, then the folder is removed; the caller then closes the input.
base::Error convertBV(base::File& input, const RecordingWatch& watch, std::string_view output,
                      std::string_view aspect, bool enhance) {
  FileSource source(input);
  BufferedReader reader(source);
  base::Result<BVHead> head = readBVHead(reader);
  if (!head) return head.error();

  if (!head->usableVideo() && !head->usableAudio()) {
    return base::Error::Fail("BV contains no supported streams");
  }
  // The library converts nothing without video, and the header tells so
  // before a byte of the body is read.
  if (!head->usableVideo()) {
    return base::Error::Fail("BV audio-only conversion is not supported by library backend");
  }
  const bool audio = head->usableAudio();

  base::Result<TempFolder> folder = TempFolder::Create(TempFolderKind::kBv);
  if (!folder) return folder.error();
  base::Result<TempFile> videoFile = tempFile(folder->path(), "video-*");
  if (!videoFile) return videoFile.error();
  std::optional<TempFile> audioFile;
  if (audio) {
    base::Result<TempFile> file = tempFile(folder->path(), "audio-*");
    if (!file) return file.error();
    audioFile = std::move(*file);
  }
  std::optional<BufferedWriter> videoOut(std::in_place, videoFile->file);
  std::optional<BufferedWriter> audioOut;
  if (audioFile) audioOut.emplace(audioFile->file);

  TimestampRange timestamps;
  uint64_t audioFrames = 0;
  base::Error walk = iterBV(reader, [&](const BVFrameHeader& frame, BVPayload& payload) {
    BufferedWriter* sink = nullptr;
    if (frame.isVideo()) {
      sink = &*videoOut;
      timestamps.add(frame.timestamp);
    } else if (frame.isAudio() && audioOut) {
      sink = &*audioOut;
      ++audioFrames;
    }
    if (sink == nullptr) return payload.skip();
    return payload.forEachChunk(
        [sink](std::span<const uint8_t> chunk) { return sink->write(chunk); });
  });
  if (walk) return walk;
  if (timestamps.count == 0 && audioFrames == 0) {
    return base::Error::Fail("BV contains no frames");
  }
  if (auto err = videoOut->flush()) return err;
  if (auto err = videoFile->file.Close()) return err;
  if (audioFile) {
    if (auto err = audioOut->flush()) return err;
    if (auto err = audioFile->file.Close()) return err;
  }
  // Their threads and buffers are done with; the library's peak memory is
  // then the conversion's.
  videoOut.reset();
  audioOut.reset();
  const double frameRate = bvFrameRate(timestamps.count, timestamps.first, timestamps.last);
  // The streams are taken; from here on the library reads only them.
  if (auto err = watch.check()) return err;
  return callLibrary(bvLibraryCall(videoFile->path, head->videoCodec, frameRate,
                                   audio ? std::string_view(audioFile->path) : std::string_view(),
                                   head->audioCodec, head->sampleRate, head->channelsFlag,
                                   {.aspect = aspect, .enhance = enhance, .outputPath = output}));
}

}  // namespace

base::Error bvConvert(std::string_view input, std::string_view output, std::string_view aspect,
                      bool enhance) {
  return withInput(input, [&](base::File& in) { return bvConvert(in, output, aspect, enhance); });
}

base::Error bvConvert(base::File& input, std::string_view output, std::string_view aspect,
                      bool enhance) {
  base::Result<RecordingWatch> watch = RecordingWatch::Start(input);
  if (!watch) return watch.error();
  return watch->explain(convertBV(input, *watch, output, aspect, enhance));
}

}  // namespace kd::converter
