// video_input.cpp - opening and reading the video through libavformat.
#include "kdffmpeg/video_input.h"

#include <vector>

#include "kdffmpeg/access_unit_facts.h"
#include "kdffmpeg/access_unit_splitter.h"
#include "kdffmpeg/av_error.h"
#include "kdffmpeg/conversion.h"
#include "kdffmpeg/first_picture.h"
#include "kdffmpeg/presentation_order.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace kd::kdffmpeg {
namespace {

// Enough to find the parameter sets and the picture size of a recorder's
// stream without reading far into a large file.
constexpr int64_t kProbeBytes = 5 * 1024 * 1024;
constexpr int64_t kAnalyzeMicroseconds = 5 * AV_TIME_BASE;
// While probing, a raw stream is handed to the parser in pieces of this
// size; the demuxer's own 1 KiB makes the parser's per-call work a quarter of
// the read. Reading after probing cuts the stream straight from the blocks.
constexpr const char* kRawPieceBytes = "65536";
constexpr int64_t kRawProbeSlack = 1 << 20;
// libavformat holds a program stream's unit twice over, in its parser and
// then in the packet it hands out, so the unit may take half the budget.
constexpr uint64_t kProgramStreamUnitBytes = kMaxAccessUnitBytes / 2;

const char* DemuxerName(int videoCodec) {
  switch (videoCodec) {
    case kVideoH264:
      return "h264";
    case kVideoH265:
      return "hevc";
    case kVideoProgramStream:
      return "mpeg";
    default:
      return nullptr;
  }
}

// A failed read in the system's own words, else FFmpeg's.
std::string ReadErrorText(const ReadAheadSource& source, int rc) {
  if (rc == ReadAheadSource::kReadFailed && source.ReadFailure()) {
    return source.ReadFailure().text();
  }
  return AvErrorText(rc);
}

base::Error TooLarge(const std::string& shownName) {
  return base::Error::Fail(shownName + " holds a picture larger than " +
                           std::to_string(kProgramStreamUnitBytes >> 20) + " MiB");
}

bool IsSupportedVideo(AVCodecID id) { return id == AV_CODEC_ID_H264 || id == AV_CODEC_ID_HEVC; }

const char* CodecName(AVCodecID id) { return id == AV_CODEC_ID_HEVC ? "H.265" : "H.264"; }

// The video that is there but cannot be copied, named as FFmpeg names it.
std::string UnsupportedVideo(const std::string& shownName, const AVCodecParameters* params) {
  const AVCodecDescriptor* descriptor = avcodec_descriptor_get(params->codec_id);
  const std::string codec = descriptor != nullptr && descriptor->long_name != nullptr
                                ? descriptor->long_name
                                : "an unknown kind of video";
  return shownName + " holds " + codec + ", not H.264 or H.265";
}

// Options for the decoders that probing opens, one set per stream.
class ProbeOptions {
 public:
  explicit ProbeOptions(unsigned streams) : options_(streams, nullptr) {
    const std::string pixels = std::to_string(kMaxPicturePixels);
    for (AVDictionary*& options : options_) {
      av_dict_set(&options, "max_pixels", pixels.c_str(), 0);
      av_dict_set(&options, "threads", "1", 0);
    }
  }
  ~ProbeOptions() {
    for (AVDictionary*& options : options_) av_dict_free(&options);
  }
  ProbeOptions(const ProbeOptions&) = delete;
  ProbeOptions& operator=(const ProbeOptions&) = delete;
  AVDictionary** Data() { return options_.empty() ? nullptr : options_.data(); }

 private:
  std::vector<AVDictionary*> options_;
};

}  // namespace

base::Result<VideoInput> VideoInput::Open(const std::string& hostPath, const std::string& shownName,
                                          int videoCodec) {
  const char* demuxer = DemuxerName(videoCodec);
  if (demuxer == nullptr) {
    return base::Error::Fail("video codec " + std::to_string(videoCodec) + " is not supported");
  }
  // The library opens the path itself, as a plain file whatever its text
  // looks like; FFmpeg only reads through the source.
  auto source = ReadAheadSource::OpenFile(hostPath);
  if (!source) {
    return base::Error::Fail("cannot open " + shownName + ": " + source.error().text());
  }
  AVFormatContext* raw = avformat_alloc_context();
  if (raw == nullptr) return base::Error::Fail("out of memory");
  raw->pb = (*source)->Io();
  raw->flags |= AVFMT_FLAG_CUSTOM_IO;
  // No other protocol either, and only the video decoders, so that probing
  // never decodes the program stream's audio track.
  av_opt_set(raw, "protocol_whitelist", "file", 0);
  av_opt_set(raw, "codec_whitelist", "h264,hevc", 0);
  raw->probesize = kProbeBytes;
  raw->max_analyze_duration = kAnalyzeMicroseconds;
  const std::string url = "file:" + hostPath;
  AVDictionary* demuxerOptions = nullptr;
  if (videoCodec != kVideoProgramStream) {
    av_dict_set(&demuxerOptions, "raw_packet_size", kRawPieceBytes, 0);
  }
  // Probing stops at kProbeBytes, but only once the unit it is in has
  // ended, and a zero tail or a garbled unit may not end for a long way.
  // The units of a raw stream are cut afresh once it is open, so its probe
  // may lose the one it is in; a program stream's may not.
  const bool rawStream = videoCodec != kVideoProgramStream;
  (*source)->LimitReadRun(kProbeBytes + (rawStream ? kRawProbeSlack : kProgramStreamUnitBytes));
  const int rc =
      avformat_open_input(&raw, url.c_str(), av_find_input_format(demuxer), &demuxerOptions);
  av_dict_free(&demuxerOptions);
  if (rc < 0) {
    return base::Error::Fail("cannot open " + shownName + ": " + ReadErrorText(**source, rc));
  }
  InputFormatPtr format(raw);
  const std::string noPicture = shownName + " holds no picture";
  ProbeOptions probeOptions(format->nb_streams);
  if (int rc = avformat_find_stream_info(format.get(), probeOptions.Data()); rc < 0) {
    // Bytes that are no H.264/H.265 at all: in the user's terms, no picture.
    if (rc == AVERROR_INVALIDDATA) return base::Error::Fail(noPicture);
    return base::Error::Fail("cannot read " + shownName + ": " + ReadErrorText(**source, rc));
  }
  if (!rawStream && (*source)->OverLimit()) return TooLarge(shownName);
  (*source)->LimitReadRun(0);
  AVStream* video = nullptr;
  const AVStream* otherVideo = nullptr;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    AVStream* s = format->streams[i];
    const bool isVideo = s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    if (video == nullptr && isVideo && IsSupportedVideo(s->codecpar->codec_id)) {
      video = s;
    } else {
      if (isVideo && otherVideo == nullptr) otherVideo = s;
      s->discard = AVDISCARD_ALL;
    }
  }
  if (video == nullptr && otherVideo != nullptr) {
    return base::Error::Fail(UnsupportedVideo(shownName, otherVideo->codecpar));
  }
  if (video == nullptr || video->codecpar->width <= 0 || video->codecpar->height <= 0 ||
      video->codecpar->extradata_size <= 0) {
    return base::Error::Fail(noPicture);
  }
  if (auto err = CheckPictureSize(shownName, video->codecpar->width, video->codecpar->height)) {
    return err;
  }
  return VideoInput(std::move(*source), std::move(format), video, shownName, rawStream);
}

AVRational VideoInput::FrameRate() const {
  for (AVRational rate : {stream_->avg_frame_rate, stream_->r_frame_rate}) {
    if (rate.num > 0 && rate.den > 0) return rate;
  }
  return {0, 1};
}

base::Error VideoInput::ReadAll(const std::function<bool(PacketPtr)>& sink) {
  return raw_ ? SplitRaw(sink) : ReadProgramStream(sink);
}

base::Error VideoInput::ReadProgramStream(const std::function<bool(PacketPtr)>& sink) {
  // libavformat's parser gathers a unit whole before it hands it over, so
  // the demuxer may read only so far past the last unit: beyond, no
  // picture of a real recording is still going on.
  for (;;) {
    source_->LimitReadRun(kProgramStreamUnitBytes);
    PacketPtr packet = NewPacket();
    if (!packet) return base::Error::Fail("out of memory");
    const int rc = av_read_frame(format_.get(), packet.get());
    if (source_->OverLimit()) return TooLarge(shownName_);
    if (rc == AVERROR_EOF) return {};
    if (rc < 0) {
      return base::Error::Fail("cannot read " + shownName_ + ": " + ReadErrorText(*source_, rc));
    }
    if (packet->stream_index != stream_->index) continue;
    if (!sink(std::move(packet))) return {};
  }
}

base::Error VideoInput::SplitRaw(const std::function<bool(PacketPtr)>& sink) {
  const AVCodecID codec = stream_->codecpar->codec_id;
  auto splitter = AccessUnitSplitter::Create(codec);
  if (!splitter) return splitter.error();
  base::Error changed;
  int64_t pictures = 0;
  PresentationOrder order(stream_->codecpar->video_delay, sink);
  const AccessUnitSplitter::Sink inspect = [&](PacketPtr packet) {
    const AccessUnitFacts facts =
        InspectAccessUnit(codec, {packet->data, static_cast<size_t>(packet->size)});
    if (facts.otherCodec) {
      // One MP4 track holds one codec; what follows could not be played.
      changed = base::Error::Fail(
          shownName_ + " changes from " + CodecName(codec) + " to " +
          CodecName(codec == AV_CODEC_ID_HEVC ? AV_CODEC_ID_H264 : AV_CODEC_ID_HEVC) + " after " +
          std::to_string(pictures) + " pictures");
      return false;
    }
    pictures += facts.picture;
    return order.Push(std::move(packet), facts.resetsOrder);
  };
  // Probing has read the start already; the units are cut from the first
  // byte, as libavformat's own reading would have.
  source_->SeekTo(0);
  int64_t offset = 0;
  for (;;) {
    auto piece = source_->Lend();
    if (!piece) {
      return base::Error::Fail("cannot read " + shownName_ + ": " + piece.error().text());
    }
    auto goOn =
        piece->empty() ? splitter->Finish(inspect) : splitter->Feed(*piece, offset, inspect);
    if (!goOn) return goOn.error();
    if (changed) return changed;
    if (!*goOn) return {};
    if (piece->empty()) {
      order.Finish();
      return {};
    }
    offset += static_cast<int64_t>(piece->size());
  }
}

}  // namespace kd::kdffmpeg
