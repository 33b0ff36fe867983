// first_picture.cpp - the MP4's first and last key pictures decoded through
// libavcodec.
#include "kdffmpeg/first_picture.h"

#include "kdffmpeg/av_handles.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace kd::kdffmpeg {
namespace {

// Reads the track's next packet into `packet`; false at the end or on a fault.
bool ReadTrackPacket(AVFormatContext* format, int track, AVPacket* packet) {
  do {
    av_packet_unref(packet);
    if (av_read_frame(format, packet) < 0) return false;
  } while (packet->stream_index != track);
  return true;
}

// Decodes `packet` on its own: everything the decoder holds comes out. The
// picture decoded before goes first, so that two are never held at once.
bool DecodesAlone(AVCodecContext* decoder, const AVPacket* packet, AVFrame* frame) {
  av_frame_unref(frame);
  avcodec_flush_buffers(decoder);
  if (avcodec_send_packet(decoder, packet) < 0 || avcodec_send_packet(decoder, nullptr) < 0 ||
      avcodec_receive_frame(decoder, frame) < 0) {
    return false;
  }
  return frame->width > 0 && frame->height > 0 && !(frame->flags & AV_FRAME_FLAG_CORRUPT) &&
         frame->decode_error_flags == 0;
}

// The time of the track's last key frame, if it is not its first sample.
bool LastKeyTime(AVStream* stream, int64_t& time) {
  const int count = avformat_index_get_entries_count(stream);
  for (int i = count - 1; i > 0; --i) {
    const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
    if (entry != nullptr && (entry->flags & AVINDEX_KEYFRAME)) {
      time = entry->timestamp;
      return true;
    }
  }
  return false;
}

}  // namespace

base::Error CheckPictureSize(const std::string& shownName, int width, int height) {
  if (int64_t{width} * height <= kMaxPicturePixels) return {};
  return base::Error::Fail(shownName + " holds pictures of " + std::to_string(width) + "x" +
                           std::to_string(height) + " pixels, more than the " +
                           std::to_string(kMaxPictureWidth) + "x" +
                           std::to_string(kMaxPictureHeight) + " that can be converted");
}

base::Error CheckFirstPicture(const std::string& hostPath, const std::string& shownName) {
  const base::Error invalid = base::Error::Fail(shownName + " has no valid picture parameters");
  AVFormatContext* raw = avformat_alloc_context();
  if (raw == nullptr) return base::Error::Fail("out of memory");
  av_opt_set(raw, "protocol_whitelist", "file", 0);
  const std::string url = "file:" + hostPath;
  if (avformat_open_input(&raw, url.c_str(), av_find_input_format("mp4"), nullptr) < 0) {
    return invalid;
  }
  InputFormatPtr format(raw);
  const int track = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (track < 0) return invalid;
  const AVCodecParameters* parameters = format->streams[track]->codecpar;
  // An empty avcC or hvcC: the muxer found no parameter set it could parse.
  if (parameters->extradata_size <= 0 || parameters->width <= 0 || parameters->height <= 0) {
    return invalid;
  }
  if (auto err = CheckPictureSize(shownName, parameters->width, parameters->height)) return err;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    if (static_cast<int>(i) != track) format->streams[i]->discard = AVDISCARD_ALL;
  }

  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  if (codec == nullptr) return invalid;
  CodecContextPtr decoder(avcodec_alloc_context3(codec));
  if (!decoder) return base::Error::Fail("out of memory");
  if (avcodec_parameters_to_context(decoder.get(), parameters) < 0) return invalid;
  decoder->thread_count = 1;
  decoder->max_pixels = kMaxPicturePixels;
  if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return invalid;

  PacketPtr packet = NewPacket();
  FramePtr frame = NewFrame();
  if (!packet || !frame) return base::Error::Fail("out of memory");
  if (!ReadTrackPacket(format.get(), track, packet.get()) ||
      !DecodesAlone(decoder.get(), packet.get(), frame.get())) {
    return invalid;
  }
  // A stream that turns to garbage part way still has its first picture.
  int64_t lastKey = 0;
  if (!LastKeyTime(format->streams[track], lastKey)) return {};
  const base::Error garbled =
      base::Error::Fail("the last key picture of " + shownName + " cannot be decoded");
  if (av_seek_frame(format.get(), track, lastKey, AVSEEK_FLAG_BACKWARD) < 0 ||
      !ReadTrackPacket(format.get(), track, packet.get()) ||
      !DecodesAlone(decoder.get(), packet.get(), frame.get())) {
    return garbled;
  }
  return {};
}

}  // namespace kd::kdffmpeg
