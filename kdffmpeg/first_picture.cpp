// first_picture.cpp - the MP4's first picture decoded through libavcodec.
#include "kdffmpeg/first_picture.h"

#include "kdffmpeg/av_handles.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace kd::kdffmpeg {

base::Error CheckFirstPicture(const std::string& hostPath, const std::string& shownVideoPath) {
  const base::Error invalid =
      base::Error::Fail("video file " + shownVideoPath + " has no valid picture parameters");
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
  do {
    av_packet_unref(packet.get());
    if (av_read_frame(format.get(), packet.get()) < 0) return invalid;
  } while (packet->stream_index != track);
  // The first picture alone: everything the decoder holds comes out.
  if (avcodec_send_packet(decoder.get(), packet.get()) < 0 ||
      avcodec_send_packet(decoder.get(), nullptr) < 0 ||
      avcodec_receive_frame(decoder.get(), frame.get()) < 0) {
    return invalid;
  }
  if (frame->width <= 0 || frame->height <= 0 || (frame->flags & AV_FRAME_FLAG_CORRUPT) ||
      frame->decode_error_flags != 0) {
    return invalid;
  }
  return {};
}

}  // namespace kd::kdffmpeg
