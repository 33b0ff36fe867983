// video_input.cpp - opening and reading the video through libavformat.
#include "kdffmpeg/video_input.h"

#include <vector>

#include "kdffmpeg/access_unit_splitter.h"
#include "kdffmpeg/av_error.h"
#include "kdffmpeg/conversion.h"
#include "kdffmpeg/first_picture.h"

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

bool IsSupportedVideo(AVCodecID id) { return id == AV_CODEC_ID_H264 || id == AV_CODEC_ID_HEVC; }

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

base::Result<VideoInput> VideoInput::Open(const std::string& hostPath, const std::string& shownPath,
                                          int videoCodec) {
  const char* demuxer = DemuxerName(videoCodec);
  if (demuxer == nullptr) {
    return base::Error::Fail("video codec " + std::to_string(videoCodec) + " is not supported");
  }
  // The library opens the path itself, as a plain file whatever its text
  // looks like; FFmpeg only reads through the source.
  auto source = ReadAheadSource::OpenFile(hostPath);
  if (!source) {
    return base::Error::Fail("cannot open video file " + shownPath + ": " + source.error().text());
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
  const int rc =
      avformat_open_input(&raw, url.c_str(), av_find_input_format(demuxer), &demuxerOptions);
  av_dict_free(&demuxerOptions);
  if (rc < 0) {
    return base::Error::Fail("cannot open video file " + shownPath + ": " +
                             ReadErrorText(**source, rc));
  }
  InputFormatPtr format(raw);
  const std::string noPicture = "video file " + shownPath + " holds no picture";
  ProbeOptions probeOptions(format->nb_streams);
  if (int rc = avformat_find_stream_info(format.get(), probeOptions.Data()); rc < 0) {
    // Bytes that are no H.264/H.265 at all: in the user's terms, no picture.
    if (rc == AVERROR_INVALIDDATA) return base::Error::Fail(noPicture);
    return base::Error::Fail("cannot read video file " + shownPath + ": " +
                             ReadErrorText(**source, rc));
  }
  AVStream* video = nullptr;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    AVStream* s = format->streams[i];
    if (video == nullptr && s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
        IsSupportedVideo(s->codecpar->codec_id)) {
      video = s;
    } else {
      s->discard = AVDISCARD_ALL;
    }
  }
  if (video == nullptr || video->codecpar->width <= 0 || video->codecpar->height <= 0 ||
      video->codecpar->extradata_size <= 0) {
    return base::Error::Fail(noPicture);
  }
  return VideoInput(std::move(*source), std::move(format), video, shownPath,
                    videoCodec != kVideoProgramStream);
}

AVRational VideoInput::FrameRate() const {
  for (AVRational rate : {stream_->avg_frame_rate, stream_->r_frame_rate}) {
    if (rate.num > 0 && rate.den > 0) return rate;
  }
  return {0, 1};
}

base::Error VideoInput::ReadAll(const std::function<bool(PacketPtr)>& sink) {
  if (raw_) return SplitRaw(sink);
  for (;;) {
    PacketPtr packet = NewPacket();
    if (!packet) return base::Error::Fail("out of memory");
    const int rc = av_read_frame(format_.get(), packet.get());
    if (rc == AVERROR_EOF) return {};
    if (rc < 0) {
      return base::Error::Fail("cannot read video file " + shownPath_ + ": " +
                               ReadErrorText(*source_, rc));
    }
    if (packet->stream_index != stream_->index) continue;
    if (!sink(std::move(packet))) return {};
  }
}

base::Error VideoInput::SplitRaw(const std::function<bool(PacketPtr)>& sink) {
  auto splitter = AccessUnitSplitter::Create(stream_->codecpar->codec_id);
  if (!splitter) return splitter.error();
  // Probing has read the start already; the units are cut from the first
  // byte, as libavformat's own reading would have.
  source_->SeekTo(0);
  int64_t offset = 0;
  for (;;) {
    auto piece = source_->Lend();
    if (!piece) {
      return base::Error::Fail("cannot read video file " + shownPath_ + ": " +
                               piece.error().text());
    }
    auto goOn = piece->empty() ? splitter->Finish(sink) : splitter->Feed(*piece, offset, sink);
    if (!goOn) return goOn.error();
    if (!*goOn || piece->empty()) return {};
    offset += static_cast<int64_t>(piece->size());
  }
}

}  // namespace kd::kdffmpeg
