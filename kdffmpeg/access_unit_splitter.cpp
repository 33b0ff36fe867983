// access_unit_splitter.cpp - FFmpeg's parser, driven as libavformat drives it.
#include "kdffmpeg/access_unit_splitter.h"

#include <climits>
#include <cstring>

namespace kd::kdffmpeg {

base::Result<AccessUnitSplitter> AccessUnitSplitter::Create(AVCodecID codec) {
  ParserPtr parser(av_parser_init(codec));
  CodecContextPtr context(avcodec_alloc_context3(nullptr));
  if (!parser || !context) return base::Error::Fail("out of memory");
  context->codec_type = AVMEDIA_TYPE_VIDEO;
  context->codec_id = codec;
  // As for a raw stream in libavformat: whole stream parsing, the codec's
  // own times.
  parser->flags |= PARSER_FLAG_USE_CODEC_TS;
  return AccessUnitSplitter(std::move(parser), std::move(context));
}

base::Result<bool> AccessUnitSplitter::Feed(std::span<const uint8_t> bytes, int64_t offset,
                                            const Sink& sink) {
  // The parser takes an int's worth at a time.
  while (!bytes.empty()) {
    const size_t count = std::min<size_t>(bytes.size(), INT_MAX / 2);
    auto goOn = Parse(bytes.data(), static_cast<int>(count), offset, sink);
    if (!goOn || !*goOn) return goOn;
    bytes = bytes.subspan(count);
    offset += static_cast<int64_t>(count);
  }
  return true;
}

base::Result<bool> AccessUnitSplitter::Finish(const Sink& sink) {
  return Parse(nullptr, 0, -1, sink);
}

base::Result<bool> AccessUnitSplitter::Parse(const uint8_t* data, int size, int64_t offset,
                                             const Sink& sink) {
  const bool flush = size == 0;
  bool gotOutput = flush;
  while (size > 0 || (flush && gotOutput)) {
    uint8_t* unit = nullptr;
    int unitSize = 0;
    const int used = av_parser_parse2(parser_.get(), context_.get(), &unit, &unitSize, data, size,
                                      AV_NOPTS_VALUE, AV_NOPTS_VALUE, offset);
    offset = -1;
    if (used > 0) {
      data += used;
      size -= used;
    }
    gotOutput = unitSize > 0;
    if (!gotOutput) {
      // A parser that neither takes bytes nor gives a unit will not later.
      if (used <= 0) break;
      continue;
    }
    PacketPtr packet = NewPacket();
    if (!packet || av_new_packet(packet.get(), unitSize) < 0) {
      return base::Error::Fail("out of memory");
    }
    std::memcpy(packet->data, unit, static_cast<size_t>(unitSize));
    packet->pts = parser_->pts;
    packet->dts = parser_->dts;
    packet->pos = parser_->frame_offset;
    const bool key = parser_->key_frame == 1 ||
                     (parser_->key_frame == -1 && parser_->pict_type == AV_PICTURE_TYPE_I);
    if (key) packet->flags |= AV_PKT_FLAG_KEY;
    if (!sink(std::move(packet))) return false;
  }
  return true;
}

}  // namespace kd::kdffmpeg
