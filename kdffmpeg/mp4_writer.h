// mp4_writer.h - the MP4 muxer over one output file.
//
// Tracks use the standard sample entries: avc1 for H.264, hvc1 for H.265,
// mp4a for AAC. The index follows the media: moving it to the front means
// rewriting the whole file once more, which on a long recording costs more
// than the whole rest of the conversion, and players of local files do not
// need it there.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/error.h"
#include "kdffmpeg/av_handles.h"
#include "kdffmpeg/background_writer.h"

namespace kd::kdffmpeg {

class Mp4Writer {
 public:
  /// Prepares writing to `hostPath`; messages name `shownPath`.
  static base::Result<Mp4Writer> Create(const std::string& hostPath, const std::string& shownPath);

  /// Adds a copied video track whose packets are timed in `timeBase`; a
  /// sample aspect ratio of 0/1 keeps the stream's own. A configuration
  /// record, when given, replaces the stream's parameter sets.
  base::Result<int> AddVideo(const AVCodecParameters* source, AVRational timeBase,
                             AVRational frameRate, AVRational sampleAspect,
                             std::span<const uint8_t> configurationRecord = {});
  /// Adds the track of an opened encoder; its packets are timed in the
  /// encoder's time base.
  base::Result<int> AddEncoded(const AVCodecContext* encoder);

  /// Opens the file and writes the header: call after the tracks are added.
  base::Error Start();
  /// Writes one packet of `track`, timed in the time base given for it.
  /// Packets come in time order over both tracks; each keeps its data.
  base::Error Write(int track, AVPacket* packet);
  /// Writes the index and closes the file.
  base::Error Finish();

 private:
  Mp4Writer(OutputFormatPtr format, std::string hostPath, std::string shownPath)
      : format_(std::move(format)),
        hostPath_(std::move(hostPath)),
        shownPath_(std::move(shownPath)) {}
  base::Error Failure(const char* what, int rc) const;

  std::unique_ptr<BackgroundWriter> file_;  // outlives format_, which writes into it
  OutputFormatPtr format_;
  std::string hostPath_;
  std::string shownPath_;
  AVRational timeBases_[2] = {};
};

}  // namespace kd::kdffmpeg
