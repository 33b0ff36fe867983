// video_input.h - the video packets of a raw stream or a program stream.
//
// Raw H.264/H.265 Annex B streams and the video track of an MPEG program
// stream come out as whole access units in decode order, still Annex B, with
// the codec parameters (picture size, parameter sets) found up front. Nothing
// is decoded beyond what finding those parameters needs; the program
// stream's other tracks are dropped unread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/error.h"
#include "kdffmpeg/av_handles.h"
#include "kdffmpeg/read_ahead_source.h"

namespace kd::kdffmpeg {

class VideoInput {
 public:
  /// Opens `hostPath` as `videoCodec` (264, 265 or 0); messages call it
  /// `shownName` ("the video stream", "the recording").
  static base::Result<VideoInput> Open(const std::string& hostPath, const std::string& shownName,
                                       int videoCodec);

  /// The video track's parameters: codec, size, extradata.
  const AVCodecParameters* Parameters() const { return stream_->codecpar; }
  /// The time base of the packets' own times (a program stream's 90 kHz).
  AVRational TimeBase() const { return stream_->time_base; }
  /// The frame rate that the stream's own times show, or 0/1 when unknown.
  AVRational FrameRate() const;

  /// Hands each access unit to `sink` in decode order until the stream ends
  /// or `sink` returns false. A raw stream's units are timed in frames (see
  /// PresentationOrder); a program stream's keep its own times. A unit over
  /// kMaxAccessUnitBytes, or a raw stream that changes codec, ends the
  /// reading with a failure.
  base::Error ReadAll(const std::function<bool(PacketPtr)>& sink);

 private:
  VideoInput(std::unique_ptr<ReadAheadSource> source, InputFormatPtr format, AVStream* stream,
             std::string shownName, bool raw)
      : source_(std::move(source)),
        format_(std::move(format)),
        stream_(stream),
        shownName_(std::move(shownName)),
        raw_(raw) {}
  // A raw stream is cut straight from the file's blocks; a program stream's
  // packets come from libavformat.
  base::Error SplitRaw(const std::function<bool(PacketPtr)>& sink);
  base::Error ReadProgramStream(const std::function<bool(PacketPtr)>& sink);

  std::unique_ptr<ReadAheadSource> source_;  // before format_, which reads through it
  InputFormatPtr format_;
  AVStream* stream_;  // owned by format_
  std::string shownName_;
  bool raw_;
};

}  // namespace kd::kdffmpeg
