// chunked_audio_encoding_test.cpp - audio encoded in chunks on several
// threads against the same audio encoded in one pass, judged by ffprobe and
// ffmpeg; stops and read failures part-way through.
#include "kdffmpeg/chunked_audio_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "kdffmpeg/audio_chunk_encoder.h"
#include "kdffmpeg/conversion.h"
#include "kdffmpeg/host_files.h"
#include "kdffmpeg/media_check.h"

namespace kd::kdffmpeg {
namespace {

namespace fs = std::filesystem;

std::string Media(const std::string& name) { return std::string(KD_TEST_MEDIA_DIR) + "/" + name; }

// Raw A-law recordings long enough for several chunks, their bursts of
// sound making the encoder switch windows.
struct Recording {
  const char* file;
  int rate;
  int channels;
};
constexpr Recording kRecordings[] = {{"bursts-mono.alaw", 8000, 1},
                                     {"bursts-stereo.alaw", 16000, 2}};

class ChunkedAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("kdffmpeg-chunks-" + std::to_string(std::random_device()()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Out(const std::string& name) const { return (dir_ / name).string(); }

  /// The test video with `recording` into `outputPath`, the audio encoded
  /// as `chunking` says.
  static base::Error Convert(const Recording& recording, const AudioChunking& chunking,
                             const std::string& outputPath) {
    ConversionRequest request;
    request.videoPath = Media("video.h264");
    request.audioPath = Media(recording.file);
    request.audioCodec = kAudioALaw;
    request.sampleRate = recording.rate;
    request.channels = recording.channels;
    request.outputPath = outputPath;
    request.audioChunking = chunking;
    return RawToMp4(request);
  }

  fs::path dir_;
};

// The error of each block of `frameSize` samples against the source.
std::vector<double> BlockErrors(const std::vector<int16_t>& decoded,
                                const std::vector<int16_t>& source, size_t frameSize) {
  std::vector<double> errors;
  for (size_t start = 0; start + frameSize <= std::min(decoded.size(), source.size());
       start += frameSize) {
    double sum = 0;
    for (size_t i = start; i < start + frameSize; ++i) {
      const double d = static_cast<double>(decoded[i]) - source[i];
      sum += d * d;
    }
    errors.push_back(std::sqrt(sum / static_cast<double>(frameSize)));
  }
  return errors;
}

TEST_F(ChunkedAudioTest, SplicedStreamMatchesOnePass) {
  constexpr int64_t kChunkFrames = 23;
  for (const Recording& c : kRecordings) {
    SCOPED_TRACE(c.file);
    const std::string outputs[2] = {Out("0.mp4"), Out("1.mp4")};
    // One chunk as long as the file is one pass.
    const AudioChunking chunkings[] = {{1, int64_t{1} << 40}, {3, kChunkFrames}};
    for (int i : {0, 1}) {
      const base::Error err = Convert(c, chunkings[i], outputs[i]);
      ASSERT_FALSE(err) << i << ": " << err.text();
    }
    // The same packets at the same times, to the last one's duration.
    auto oneTimes = testing::PacketTimes(outputs[0], "a:0");
    auto chunkedTimes = testing::PacketTimes(outputs[1], "a:0");
    ASSERT_TRUE(oneTimes.ok() && chunkedTimes.ok());
    EXPECT_GT(oneTimes->size(), 4 * kChunkFrames);
    EXPECT_EQ(*chunkedTimes, *oneTimes);
    auto one = testing::ProbeStream(outputs[0], "a:0");
    auto chunked = testing::ProbeStream(outputs[1], "a:0");
    ASSERT_TRUE(one.ok() && chunked.ok());
    EXPECT_EQ((*chunked)["duration"], (*one)["duration"]);
    EXPECT_EQ((*chunked)["nb_read_frames"], (*one)["nb_read_frames"]);

    auto source = testing::DecodeAudio(Media(c.file), "-f alaw -ar " + std::to_string(c.rate) +
                                                          " -ac " + std::to_string(c.channels));
    auto oneSound = testing::DecodeAudio(outputs[0]);
    auto chunkedSound = testing::DecodeAudio(outputs[1]);
    ASSERT_TRUE(source.ok() && oneSound.ok() && chunkedSound.ok());
    ASSERT_EQ(chunkedSound->size(), oneSound->size());
    ASSERT_GE(oneSound->size(), source->size());
    // Encoded apart, the chunks differ from the one pass.
    EXPECT_NE(*chunkedSound, *oneSound);

    // No click where chunks meet: no block around a splice is worse than
    // the worst the one pass does anywhere.
    const std::vector<double> oneErrors = BlockErrors(*oneSound, *source, 1024);
    const std::vector<double> chunkedErrors = BlockErrors(*chunkedSound, *source, 1024);
    const double worstOne = *std::max_element(oneErrors.begin(), oneErrors.end());
    double worstAtSplice = 0;
    for (size_t chunk = 1; chunk * kChunkFrames < chunkedErrors.size(); ++chunk) {
      const size_t first = chunk * kChunkFrames - 2;
      for (size_t block = first; block < std::min(first + 2 + 8, chunkedErrors.size()); ++block) {
        worstAtSplice = std::max(worstAtSplice, chunkedErrors[block]);
      }
    }
    std::printf("worst block error: one pass %.1f, at splices %.1f\n", worstOne, worstAtSplice);
    EXPECT_LE(worstAtSplice, worstOne * 1.5);
  }
}

TEST_F(ChunkedAudioTest, TheFileIsTheSameWhateverTheNumberOfWorkers) {
  // The chunks follow from the recording alone: a machine with one core to
  // spare encodes them one after another, a larger one side by side.
  for (const Recording& c : kRecordings) {
    SCOPED_TRACE(c.file);
    std::string bytes[2];
    for (int i : {0, 1}) {
      const std::string path = Out(std::to_string(i) + ".mp4");
      const base::Error err = Convert(c, {i == 0 ? 1 : 4, 23}, path);
      ASSERT_FALSE(err) << i << ": " << err.text();
      std::ifstream file(path, std::ios::binary);
      bytes[i].assign(std::istreambuf_iterator<char>(file), {});
    }
    EXPECT_FALSE(bytes[0].empty());
    EXPECT_TRUE(bytes[0] == bytes[1]);
  }
}

// A file whose reads fail from byte `failFrom` on, as on a failing disk.
struct FailingRead {
  FilePtr file;
  off64_t failFrom;
  off64_t position = 0;
};

FilePtr OpenFailingFrom(const std::string& path, off64_t failFrom) {
  auto opened = OpenForReading(path);
  if (!opened) return nullptr;
  auto state = std::make_unique<FailingRead>(FailingRead{std::move(*opened), failFrom});
  cookie_io_functions_t io{};
  io.read = [](void* cookie, char* buffer, size_t size) -> ssize_t {
    auto* s = static_cast<FailingRead*>(cookie);
    if (s->position + static_cast<off64_t>(size) > s->failFrom) {
      errno = EIO;
      return -1;
    }
    const size_t got = std::fread(buffer, 1, size, s->file.get());
    s->position += static_cast<off64_t>(got);
    return static_cast<ssize_t>(got);
  };
  io.seek = [](void* cookie, off64_t* offset, int whence) {
    auto* s = static_cast<FailingRead*>(cookie);
    if (fseeko(s->file.get(), *offset, whence) != 0) return -1;
    *offset = s->position = ftello(s->file.get());
    return 0;
  };
  io.close = [](void* cookie) {
    std::unique_ptr<FailingRead> owned(static_cast<FailingRead*>(cookie));
    return 0;
  };
  FilePtr file(fopencookie(state.get(), "rb", io));
  if (file) static_cast<void>(state.release());
  return file;
}

constexpr AudioSettings kMono = {kAudioALaw, 8000, 1, false};

ChunkedAudioInput Input(std::function<base::Result<FilePtr>()> open) {
  return {kMono, "shown.alaw", std::move(open), 0, 1024};
}

std::unique_ptr<AudioChunkEncoder> FirstEncoder() {
  auto encoder = AudioChunkEncoder::Open(kMono);
  return encoder ? std::move(*encoder) : nullptr;
}

TEST_F(ChunkedAudioTest, StopsPromptlyWithFewChunksEverInFlight) {
  // 18 chunks of 9 frames; the consumer stops in the second.
  constexpr int kWorkers = 3;
  constexpr int64_t kChunkFrames = 9;
  std::atomic<int> opens = 0;
  auto input = Input([&opens]() -> base::Result<FilePtr> {
    ++opens;
    return OpenForReading(Media("bursts-mono.alaw"));
  });
  int64_t delivered = 0;
  bool inOrder = true;
  const base::Error err =
      EncodeInChunks(input, {kWorkers, kChunkFrames}, FirstEncoder(), [&](PacketPtr packet) {
        inOrder = inOrder && packet->pts == (delivered - 1) * 1024;
        // A slow consumer: time for the workers to run ahead, were they
        // not held back.
        if (delivered == 11) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Chunk k's packets go on once it is taken; a worker and one
        // waiting chunk each may run ahead of it.
        const int64_t chunk = std::max<int64_t>(0, delivered - 1) / kChunkFrames;
        EXPECT_LE(opens, chunk + 2 * kWorkers + 1) << delivered;
        return ++delivered < 12;
      });
  EXPECT_FALSE(err) << err.text();
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(delivered, 12);
  // Chunk 0 has its own encoder and file; none started past the bound.
  EXPECT_LE(opens, 2 + kWorkers + 1);
}

TEST_F(ChunkedAudioTest, ReadFailureInALateChunkEndsTheStream) {
  // Chunks of 23 frames; reads fail from 5 chunks in, which the fifth reaches
  // in its tail and the sixth in its warm-up.
  constexpr int64_t kChunkSamples = 23 * 1024;
  const std::string path = Media("bursts-mono.alaw");
  ASSERT_GT(fs::file_size(path), 6u * kChunkSamples);
  auto input = Input([&path]() -> base::Result<FilePtr> {
    FilePtr file = OpenFailingFrom(path, 5 * kChunkSamples);
    if (!file) return base::Error::Fail("no such file");
    return file;
  });
  int64_t delivered = 0;
  bool inOrder = true;
  const base::Error err = EncodeInChunks(input, {3, 23}, FirstEncoder(), [&](PacketPtr packet) {
    inOrder = inOrder && packet->pts == (delivered - 1) * 1024;
    ++delivered;
    return true;
  });
  EXPECT_EQ(err.text(), "cannot read shown.alaw");
  EXPECT_TRUE(inOrder);
  // The first four chunks went on as far as a splice could not change them.
  EXPECT_EQ(delivered, 4 * 23 + 1);
}

}  // namespace
}  // namespace kd::kdffmpeg
