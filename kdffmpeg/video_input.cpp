// video_input.cpp - opening and reading the video through libavformat.
#include "kdffmpeg/video_input.h"

#include "kdffmpeg/av_error.h"
#include "kdffmpeg/conversion.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace kd::kdffmpeg {
namespace {

// Enough to find the parameter sets and the picture size of a recorder's
// stream without reading far into a large file.
constexpr int64_t kProbeBytes = 5 * 1024 * 1024;
constexpr int64_t kAnalyzeMicroseconds = 5 * AV_TIME_BASE;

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

bool IsSupportedVideo(AVCodecID id) { return id == AV_CODEC_ID_H264 || id == AV_CODEC_ID_HEVC; }

}  // namespace

base::Result<VideoInput> VideoInput::Open(const std::string& hostPath, const std::string& shownPath,
                                          int videoCodec) {
  const char* demuxer = DemuxerName(videoCodec);
  if (demuxer == nullptr) {
    return base::Error::Fail("video codec " + std::to_string(videoCodec) + " is not supported");
  }
  AVFormatContext* raw = avformat_alloc_context();
  if (raw == nullptr) return base::Error::Fail("out of memory");
  // Only plain files, whatever the path's text looks like; and only the
  // video decoders, so that probing never decodes the program stream's
  // audio track.
  av_opt_set(raw, "protocol_whitelist", "file", 0);
  av_opt_set(raw, "codec_whitelist", "h264,hevc", 0);
  raw->probesize = kProbeBytes;
  raw->max_analyze_duration = kAnalyzeMicroseconds;
  const std::string url = "file:" + hostPath;
  if (int rc = avformat_open_input(&raw, url.c_str(), av_find_input_format(demuxer), nullptr);
      rc < 0) {
    return base::Error::Fail("cannot open video file " + shownPath + ": " + AvErrorText(rc));
  }
  InputFormatPtr format(raw);
  const std::string noPicture = "video file " + shownPath + " holds no picture";
  if (int rc = avformat_find_stream_info(format.get(), nullptr); rc < 0) {
    // Bytes that are no H.264/H.265 at all: in the user's terms, no picture.
    if (rc == AVERROR_INVALIDDATA) return base::Error::Fail(noPicture);
    return base::Error::Fail("cannot read video file " + shownPath + ": " + AvErrorText(rc));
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
  return VideoInput(std::move(format), video, shownPath);
}

base::Error VideoInput::ReadAll(const std::function<bool(PacketPtr)>& sink) {
  for (;;) {
    PacketPtr packet = NewPacket();
    if (!packet) return base::Error::Fail("out of memory");
    const int rc = av_read_frame(format_.get(), packet.get());
    if (rc == AVERROR_EOF) return {};
    if (rc < 0) {
      return base::Error::Fail("cannot read video file " + shownPath_ + ": " + AvErrorText(rc));
    }
    if (packet->stream_index != stream_->index) continue;
    if (!sink(std::move(packet))) return {};
  }
}

}  // namespace kd::kdffmpeg
