// mp4_writer.cpp - libavformat's mov muxer, restricted to one plain file.
#include "kdffmpeg/mp4_writer.h"

#include <cstring>

#include "kdffmpeg/av_error.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace kd::kdffmpeg {

base::Result<Mp4Writer> Mp4Writer::Create(const std::string& hostPath,
                                          const std::string& shownPath) {
  // The file: prefix makes libavformat treat the path as a local file even if it looks like
  // another protocol's URL.
  const std::string url = "file:" + hostPath;
  AVFormatContext* raw = nullptr;
  if (int rc = avformat_alloc_output_context2(&raw, nullptr, "mp4", url.c_str()); rc < 0) {
    return base::Error::Fail("cannot write " + shownPath + ": " + AvErrorText(rc));
  }
  OutputFormatPtr format(raw);
  // Anything the muxer opens by URL stays a plain file too.
  av_opt_set(format.get(), "protocol_whitelist", "file", 0);
  return Mp4Writer(std::move(format), hostPath, shownPath);
}

// Builds messages such as "cannot write out.mp4: " followed by ffmpeg's error text.
base::Error Mp4Writer::Failure(const char* what, int rc) const {
  return base::Error::Fail(std::string("cannot ") + what + " " + shownPath_ + ": " +
                           AvErrorText(rc));
}

base::Result<int> Mp4Writer::AddVideo(const AVCodecParameters* source, AVRational timeBase,
                                      AVRational frameRate, AVRational sampleAspect,
                                      std::span<const uint8_t> configurationRecord) {
  AVStream* st = avformat_new_stream(format_.get(), nullptr);
  if (st == nullptr) return base::Error::Fail("out of memory");
  if (int rc = avcodec_parameters_copy(st->codecpar, source); rc < 0) {
    return Failure("write", rc);
  }
  if (!configurationRecord.empty()) {
    // The padding is zeroed, as libavcodec requires for extradata buffers.
    auto* extradata = static_cast<uint8_t*>(
        av_mallocz(configurationRecord.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (extradata == nullptr) return base::Error::Fail("out of memory");
    std::memcpy(extradata, configurationRecord.data(), configurationRecord.size());
    // The copied parameters may already carry extradata; it is freed before the record replaces
    // it.
    av_free(st->codecpar->extradata);
    st->codecpar->extradata = extradata;
    st->codecpar->extradata_size = static_cast<int>(configurationRecord.size());
  }
  // hvc1: parameter sets in the sample entry, which every player accepts;
  // the muxer's default for H.265 (hev1) is not played everywhere.
  st->codecpar->codec_tag = source->codec_id == AV_CODEC_ID_HEVC ? MKTAG('h', 'v', 'c', '1') : 0;
  // A numerator of 0 keeps the aspect ratio copied from the source.
  if (sampleAspect.num > 0) {
    st->codecpar->sample_aspect_ratio = sampleAspect;
    st->sample_aspect_ratio = sampleAspect;
  }
  st->time_base = timeBase;
  st->avg_frame_rate = frameRate;
  st->r_frame_rate = frameRate;
  // timeBases_ has two entries, so only tracks with indices 0 and 1 fit.
  timeBases_[st->index] = timeBase;
  return st->index;
}

base::Result<int> Mp4Writer::AddEncoded(const AVCodecContext* encoder) {
  AVStream* st = avformat_new_stream(format_.get(), nullptr);
  if (st == nullptr) return base::Error::Fail("out of memory");
  if (int rc = avcodec_parameters_from_context(st->codecpar, encoder); rc < 0) {
    return Failure("write", rc);
  }
  st->time_base = encoder->time_base;
  timeBases_[st->index] = encoder->time_base;
  return st->index;
}

base::Error Mp4Writer::Start() {
  auto file = BackgroundWriter::Open(hostPath_, shownPath_);
  if (!file) return file.error();
  file_ = std::move(*file);
  format_->pb = file_->Context();
  // The custom I/O flag tells libavformat that pb belongs to the caller, so it does not close it.
  format_->flags |= AVFMT_FLAG_CUSTOM_IO;
  const int rc = avformat_write_header(format_.get(), nullptr);
  if (rc < 0) return Failure("write", rc);
  return {};
}

base::Error Mp4Writer::Write(int track, AVPacket* packet) {
  packet->stream_index = track;
  // avformat_write_header may change the stream's time base, so packets are rescaled from the time
  // base given for the track.
  av_packet_rescale_ts(packet, timeBases_[track], format_->streams[track]->time_base);
  // The caller hands the packets over in time order already.
  if (int rc = av_write_frame(format_.get(), packet); rc < 0) {
    return Failure("write", rc);
  }
  return {};
}

base::Error Mp4Writer::Finish() {
  if (int rc = av_write_trailer(format_.get()); rc < 0) return Failure("write", rc);
  // Closing writes the last buffered bytes: a full disk shows here.
  format_->pb = nullptr;
  return file_->Close();
}

}  // namespace kd::kdffmpeg
