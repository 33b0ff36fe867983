// conversion.cpp - one conversion: video copied, audio encoded beside it.
//
// The inputs are opened, then the temporary output and its tracks. Three
// stages then run at once: one thread reads the video, another encodes the
// audio, and this one hands both to the muxer in time order. Video packets
// are timed by the video clock, starting at the first key frame so that the
// track opens on a picture a player can decode.
#include "kdffmpeg/conversion.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "kdffmpeg/aspect.h"
#include "kdffmpeg/audio_encoder.h"
#include "kdffmpeg/first_picture.h"
#include "kdffmpeg/h264_sample_layout.h"
#include "kdffmpeg/host_path.h"
#include "kdffmpeg/input_watch.h"
#include "kdffmpeg/mp4_writer.h"
#include "kdffmpeg/packet_worker.h"
#include "kdffmpeg/temp_output.h"
#include "kdffmpeg/video_clock.h"
#include "kdffmpeg/video_input.h"

extern "C" {
#include <libavutil/mathematics.h>
}

namespace kd::kdffmpeg {
namespace {

// About 30 s of 8 kHz AAC: the encoder stays well ahead without holding much.
constexpr PacketQueue::Bound kAudioQueue = {256};
// Up to seconds of video, but half a MiB at most: enough to ride out uneven
// reads and writes, in batches of half that, while memory stays flat.
constexpr PacketQueue::Bound kVideoQueue = {256, 512 << 10};
// Fine enough for any rate a recorder's timestamps give (24.5, 0.999, ...).
constexpr int kFrameRateDenominatorLimit = 100000;
// Beyond these no rational within that limit comes near the rate, and an MP4
// cannot hold a picture's duration much longer than an hour at its clock.
constexpr double kMinFrameRate = 1.0 / 3600;
constexpr double kMaxFrameRate = kFrameRateDenominatorLimit;

std::string FrameRateText(double rate) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", rate);
  return text;
}

// Time order between the pending audio packet and the next video frame.
class AudioInterleaver {
 public:
  AudioInterleaver(PacketWorker* worker, AVRational audioTimeBase, int track)
      : worker_(worker), timeBase_(audioTimeBase), track_(track) {}

  /// Writes the audio that starts before `videoPts` (in `videoTimeBase`);
  /// with no limit, all that is left.
  base::Error WriteUntil(Mp4Writer& writer, const int64_t* videoPts, AVRational videoTimeBase) {
    if (worker_ == nullptr) return {};
    for (;;) {
      if (!pending_ && !ended_) {
        pending_ = worker_->Next();
        ended_ = !pending_;
      }
      if (ended_) return {};
      if (videoPts != nullptr &&
          av_compare_ts(pending_->pts, timeBase_, *videoPts, videoTimeBase) > 0) {
        return {};
      }
      if (auto err = writer.Write(track_, pending_.get())) return err;
      worker_->Done(std::move(pending_));
    }
  }

 private:
  PacketWorker* worker_;
  AVRational timeBase_;
  int track_;
  PacketPtr pending_;
  bool ended_ = false;
};

// The files given are the engine's own temporary ones but for a program
// stream, which is the recording itself: messages speak of what the user has.
constexpr const char* kAudioName = "the audio stream";
std::string VideoName(const ConversionRequest& request) {
  return request.videoCodec == kVideoProgramStream ? "the recording" : "the video stream";
}

bool IsUsableFrameRate(double rate) {
  return std::isfinite(rate) && rate >= kMinFrameRate && rate <= kMaxFrameRate;
}

bool HasAudio(const ConversionRequest& request) {
  return request.audioCodec != kAudioNone && !request.audioPath.empty();
}

// Every number is checked before anything is opened or allocated for it.
base::Error Validate(const ConversionRequest& request) {
  if (request.videoPath.empty()) return base::Error::Fail("no video file given");
  if (request.outputPath.empty()) return base::Error::Fail("no output file given");
  if (!IsUsableFrameRate(request.frameRate)) {
    return base::Error::Fail("frame rate " + FrameRateText(request.frameRate) + " is not valid");
  }
  if (HasAudio(request)) {
    return ValidateAudioSettings(
        {request.audioCodec, request.sampleRate, request.channels, request.enhance});
  }
  return {};
}

// The files read: the video, and the audio's encoder when there is audio.
struct Inputs {
  VideoInput video;
  std::unique_ptr<AudioEncoder> audio;  // null without audio
  AVRational sampleAspect = {0, 1};     // {0, 1}: the picture keeps its own
};

base::Result<Inputs> OpenInputs(const ConversionRequest& request) {
  auto videoHost = HostPath(request.videoPath);
  if (!videoHost) return videoHost.error();
  auto video = VideoInput::Open(*videoHost, VideoName(request), request.videoCodec);
  if (!video) return video.error();
  Inputs in{std::move(*video), nullptr};

  if (HasAudio(request)) {
    auto audioHost = HostPath(request.audioPath);
    if (!audioHost) return audioHost.error();
    auto opened = AudioEncoder::Open(
        *audioHost, kAudioName,
        {request.audioCodec, request.sampleRate, request.channels, request.enhance},
        request.audioChunking);
    if (!opened) return opened.error();
    in.audio = std::move(*opened);
  }

  if (!request.aspect.empty()) {
    const AVCodecParameters* picture = in.video.Parameters();
    auto sar = SampleAspectFor(request.aspect, picture->width, picture->height);
    if (!sar) return sar.error();
    in.sampleAspect = *sar;
  }
  return in;
}

// A new temporary file beside the output, left in `temp`, and its muxer.
base::Result<Mp4Writer> CreateOutput(const ConversionRequest& request,
                                     std::optional<TempOutput>& temp) {
  auto outputHost = HostPath(request.outputPath);
  if (!outputHost) return outputHost.error();
  auto created = TempOutput::Create(*outputHost, request.outputPath);
  if (!created) return created.error();
  temp.emplace(std::move(*created));
  return Mp4Writer::Create(temp->Path(), request.outputPath);
}

// The MP4's tracks, and how the video's packets are timed and laid out.
struct Tracks {
  VideoClock clock;
  std::optional<H264SampleLayout> layout;  // none: packets are written as read
  int video = -1;
  int audio = -1;  // -1 without audio
};

base::Result<Tracks> AddTracks(const ConversionRequest& request, const Inputs& in,
                               Mp4Writer& writer) {
  AVRational frameRate = av_d2q(request.frameRate, kFrameRateDenominatorLimit);
  // A program stream keeps its own times; between frames that lack one, its
  // own rate serves where it shows one, else the rate given.
  const bool streamTimes = request.videoCodec == kVideoProgramStream;
  if (streamTimes && IsUsableFrameRate(av_q2d(in.video.FrameRate()))) {
    frameRate = in.video.FrameRate();
  }
  Tracks tracks{streamTimes ? VideoClock::StreamTimes(in.video.TimeBase(), frameRate)
                            : VideoClock::ConstantRate(frameRate),
                H264SampleLayout::For(in.video.Parameters())};
  auto video = writer.AddVideo(
      in.video.Parameters(), tracks.clock.TimeBase(), frameRate, in.sampleAspect,
      tracks.layout ? tracks.layout->ConfigurationRecord() : std::span<const uint8_t>());
  if (!video) return video.error();
  tracks.video = *video;
  if (in.audio) {
    auto audio = writer.AddEncoded(in.audio->Encoder());
    if (!audio) return audio.error();
    tracks.audio = *audio;
  }
  return tracks;
}

// Pictures before the first key frame cannot be decoded, so the track opens
// on the key frame; the sound of the pictures dropped goes too (see
// StartAudio), or it would run late for the whole file.
base::Result<PacketPtr> FirstKeyFrame(const ConversionRequest& request, PacketWorker& videoWorker,
                                      VideoClock& clock) {
  PacketPtr packet;
  while ((packet = videoWorker.Next())) {
    clock.Stamp(packet.get());
    if (packet->flags & AV_PKT_FLAG_KEY) return packet;
    videoWorker.Done(std::move(packet));
  }
  if (auto err = videoWorker.Join()) return err;
  return base::Error::Fail(VideoName(request) + " holds no picture");
}

// Encodes the audio from `lead` seconds on, where the video's first key frame
// starts; none without audio.
std::unique_ptr<PacketWorker> StartAudio(const ConversionRequest& request, AudioEncoder* audio,
                                         double lead) {
  if (audio == nullptr) return nullptr;
  const int64_t skip = std::llround(lead * request.sampleRate);
  return std::make_unique<PacketWorker>(kAudioQueue,
                                        [&encoder = *audio, skip](const PacketWorker::Sink& sink) {
                                          return encoder.Run(sink, skip);
                                        });
}

// Writes the video from `packet` to its end, each picture after the audio
// that starts before it.
base::Error WriteVideo(PacketPtr packet, PacketWorker& videoWorker, Tracks& tracks,
                       AudioInterleaver& interleaver, Mp4Writer& writer) {
  while (packet) {
    const int64_t dts = packet->dts;
    if (auto err = interleaver.WriteUntil(writer, &dts, tracks.clock.TimeBase())) return err;
    packet->pos = -1;
    if (tracks.layout) {
      if (auto err = tracks.layout->Rewrite(packet.get())) return err;
    }
    if (auto err = writer.Write(tracks.video, packet.get())) return err;
    videoWorker.Done(std::move(packet));
    if ((packet = videoWorker.Next())) tracks.clock.Stamp(packet.get());
  }
  return videoWorker.Join();
}

// Runs the reading and encoding threads and hands what they make to the
// started muxer in time order, then finishes the file. The threads are gone
// when it returns.
base::Error WritePackets(const ConversionRequest& request, Inputs& in, Tracks& tracks,
                         Mp4Writer& writer) {
  // Reading and parsing the video overlaps with writing it.
  PacketWorker videoWorker(kVideoQueue, [&input = in.video](const PacketWorker::Sink& sink) {
    return input.ReadAll(sink);
  });
  auto first = FirstKeyFrame(request, videoWorker, tracks.clock);
  if (!first) return first.error();
  const double lead = tracks.clock.Start(first->get());
  std::unique_ptr<PacketWorker> audioWorker = StartAudio(request, in.audio.get(), lead);
  AudioInterleaver interleaver(
      audioWorker.get(), in.audio ? in.audio->Encoder()->time_base : AVRational{}, tracks.audio);
  if (auto err = WriteVideo(std::move(*first), videoWorker, tracks, interleaver, writer)) {
    return err;
  }
  if (auto err = interleaver.WriteUntil(writer, nullptr, tracks.clock.TimeBase())) return err;
  if (audioWorker) {
    if (auto err = audioWorker->Join()) return err;
  }
  return writer.Finish();
}

// Converts into a new temporary file beside the output, left in `temp`.
base::Error WriteMp4(const ConversionRequest& request, std::optional<TempOutput>& temp) {
  auto in = OpenInputs(request);
  if (!in) return in.error();
  auto writer = CreateOutput(request, temp);
  if (!writer) return writer.error();
  auto tracks = AddTracks(request, *in, *writer);
  if (!tracks) return tracks.error();
  if (auto err = writer->Start()) return err;
  return WritePackets(request, *in, *tracks, *writer);
}

// The host paths of the files the conversion reads, as far as they map.
std::vector<std::string> InputHostPaths(const ConversionRequest& request) {
  std::vector<std::string> paths;
  for (const std::string* path : {&request.videoPath, &request.audioPath}) {
    if (path->empty()) continue;
    if (auto host = HostPath(*path)) paths.push_back(*host);
  }
  return paths;
}

}  // namespace

base::Error RawToMp4(const ConversionRequest& request) {
  if (auto err = Validate(request)) return err;
  // A program stream is the recording itself, read here while it converts.
  const InputWatch watch = InputWatch::Start(InputHostPaths(request));
  std::optional<TempOutput> temp;
  // The conversion's threads and buffers are gone before the check decodes a
  // picture, so that the two never take memory at the same time.
  if (auto err = WriteMp4(request, temp)) return err;
  // Never call a file done that no player could open.
  if (auto err = CheckFirstPicture(temp->Path(), VideoName(request))) return err;
  if (auto err = watch.Check()) return err;
  return temp->Commit();
}

}  // namespace kd::kdffmpeg
