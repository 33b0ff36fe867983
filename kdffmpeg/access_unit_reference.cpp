// access_unit_reference.cpp - libavformat's units and the splitter's, side by side.
#include "kdffmpeg/access_unit_reference.h"

#include <algorithm>

#include "kdffmpeg/access_unit_splitter.h"
#include "kdffmpeg/av_error.h"

namespace kd::kdffmpeg::testing {
namespace {

// Any codec other than HEVC goes to the "h264" demuxer, as InspectAccessUnit also treats it.
const char* DemuxerName(AVCodecID codec) { return codec == AV_CODEC_ID_HEVC ? "hevc" : "h264"; }

base::Error AvFailure(const char* step, int rc) {
  return base::Error::Fail(std::string(step) + ": " + AvErrorText(rc));
}

std::string Describe(const AccessUnit& unit) {
  return std::to_string(unit.bytes.size()) + " bytes" + (unit.key ? ", key" : "");
}

}  // namespace

// Only the bytes and the key flag are kept, so units from libavformat and from the splitter
// compare equal whatever their times or positions.
AccessUnit ToAccessUnit(const AVPacket& packet) {
  AccessUnit unit;
  unit.bytes.assign(packet.data, packet.data + packet.size);
  unit.key = (packet.flags & AV_PKT_FLAG_KEY) != 0;
  return unit;
}

base::Result<AccessUnits> DemuxAccessUnits(const std::string& path, AVCodecID codec,
                                           const DemuxOptions& options) {
  Dictionary demuxerOptions;
  // A size of 0 or less leaves the demuxer's option unset, so it reads in its own default size.
  if (options.rawPacketBytes > 0) {
    demuxerOptions.Set("raw_packet_size", std::to_string(options.rawPacketBytes).c_str());
  }
  AVFormatContext* raw = nullptr;
  // The "file:" prefix makes libavformat open the path with its file protocol, so a colon in the
  // path is not taken as a protocol name.
  const std::string url = "file:" + path;
  if (int rc = avformat_open_input(&raw, url.c_str(), av_find_input_format(DemuxerName(codec)),
                                   demuxerOptions.Slot());
      rc < 0) {
    return AvFailure("avformat_open_input", rc);
  }
  InputFormatPtr format(raw);
  if (options.findStreamInfo) {
    // One decoding thread: probing decodes a few pictures, and the units do
    // not depend on how. A stream without parameters fails here, yet its
    // units still come out, as for any reader that goes on regardless.
    Dictionary decoderOptions;
    decoderOptions.Set("threads", "1");
    // The raw demuxers make exactly one stream.
    const int rc = avformat_find_stream_info(
        format.get(), format->nb_streams == 1 ? decoderOptions.Slot() : nullptr);
    // Only running out of memory fails the read; any other error from probing is ignored and the
    // packets are read regardless.
    if (rc == AVERROR(ENOMEM)) return AvFailure("avformat_find_stream_info", rc);
  }
  AccessUnits units;
  for (;;) {
    PacketPtr packet = NewPacket();
    if (!packet) return base::Error::Fail("out of memory");
    const int rc = av_read_frame(format.get(), packet.get());
    // The end of the stream returns every unit read so far; any other read error discards them.
    if (rc == AVERROR_EOF) return units;
    if (rc < 0) return AvFailure("av_read_frame", rc);
    units.push_back(ToAccessUnit(*packet));
  }
}

base::Result<AccessUnits> SplitterAccessUnits(std::span<const uint8_t> stream, AVCodecID codec,
                                              size_t pieceBytes, const AccessUnitLimits& limits) {
  AccessUnits units;
  if (auto err = SplitInto(stream, codec, pieceBytes, limits, units)) return err;
  return units;
}

// Each piece is fed with its offset in the stream. The units the sink collected before an error
// stay in `units`, so the caller can compare the units delivered before the cut.
base::Error SplitInto(std::span<const uint8_t> stream, AVCodecID codec, size_t pieceBytes,
                      const AccessUnitLimits& limits, AccessUnits& units) {
  auto splitter = AccessUnitSplitter::Create(codec, limits);
  if (!splitter) return splitter.error();
  const AccessUnitSplitter::Sink collect = [&units](PacketPtr packet) {
    units.push_back(ToAccessUnit(*packet));
    return true;
  };
  // Padded as the read-ahead's blocks are, for the parser reads a little
  // past each piece.
  std::vector<uint8_t> padded(stream.begin(), stream.end());
  padded.resize(stream.size() + AV_INPUT_BUFFER_PADDING_SIZE);
  // 0 means the whole stream in one piece. For example, 10 bytes in pieces of 3 go in at offsets
  // 0, 3, 6 and 9, the last piece being 1 byte long.
  if (pieceBytes == 0) pieceBytes = std::max<size_t>(stream.size(), 1);
  for (size_t at = 0; at < stream.size(); at += pieceBytes) {
    const std::span<const uint8_t> piece(padded.data() + at,
                                         std::min(pieceBytes, stream.size() - at));
    // The collect sink always returns true, so only an error ends the feeding early.
    auto goOn = splitter->Feed(piece, static_cast<int64_t>(at), collect);
    if (!goOn) return goOn.error();
  }
  // The flush hands over the unit the parser still holds at the stream's end.
  if (auto done = splitter->Finish(collect); !done) return done.error();
  return {};
}

// The count restarts at every non-zero byte. For example, with `kept` 3, the bytes 00 00 00 00 00
// 01 become 00 00 00 01.
std::vector<uint8_t> SqueezeZeroRuns(std::span<const uint8_t> stream, size_t kept) {
  std::vector<uint8_t> squeezed;
  size_t run = 0;
  for (uint8_t byte : stream) {
    run = byte == 0 ? run + 1 : 0;
    if (run <= kept) squeezed.push_back(byte);
  }
  return squeezed;
}

// The units are compared in order. The first unequal one is reported with its size, key flag and
// first differing byte. The unit counts are compared only when every shared unit matches, which
// gives texts such as "expected 5 units, got 3".
std::string FirstDifference(const AccessUnits& expected, const AccessUnits& got) {
  const size_t common = std::min(expected.size(), got.size());
  for (size_t i = 0; i < common; ++i) {
    if (expected[i] == got[i]) continue;
    const auto& want = expected[i].bytes;
    const auto& have = got[i].bytes;
    // When the bytes match and only the key flag differs, `at` is want.end(), so the byte offset
    // reported is the unit's full size.
    const auto [at, ignored] = std::mismatch(want.begin(), want.end(), have.begin(), have.end());
    return "unit " + std::to_string(i) + ": expected " + Describe(expected[i]) + ", got " +
           Describe(got[i]) + ", bytes differ from " + std::to_string(at - want.begin());
  }
  if (expected.size() == got.size()) return "";
  return "expected " + std::to_string(expected.size()) + " units, got " +
         std::to_string(got.size());
}

}  // namespace kd::kdffmpeg::testing
