// audio_encoder.h - raw G.711 audio decoded, filtered and encoded to AAC-LC.
//
// Packets carry timestamps in samples from 0. A stream whose filters hold no
// state over its whole length is encoded in chunks on several threads at
// once; with the speech filter or a resampler, by one encoder in one pass.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/error.h"
#include "kdffmpeg/audio_chunk_encoder.h"
#include "kdffmpeg/audio_settings.h"
#include "kdffmpeg/av_handles.h"
#include "kdffmpeg/chunked_audio_encoding.h"
#include "kdffmpeg/host_files.h"

namespace kd::kdffmpeg {

class AudioEncoder {
 public:
  /// Receives each encoded packet; returning false stops the encoding.
  using PacketSink = std::function<bool(PacketPtr)>;

  /// Opens the raw file and sets up decoding and encoding. A file without a
  /// single sample gives no encoder (a null pointer): the MP4 then has no
  /// audio track. Messages name `shownName`. Without `chunking`, chunks of
  /// about a minute on the cores the rest of the conversion leaves.
  static base::Result<std::unique_ptr<AudioEncoder>> Open(
      const std::string& hostPath, const std::string& shownName, const AudioSettings& settings,
      const std::optional<AudioChunking>& chunking = std::nullopt);

  /// The AAC stream's parameters, for the MP4 track.
  const AVCodecContext* Encoder() const { return parameters_.get(); }

  /// Encodes the whole file after its first `skipSamples` samples, handing
  /// packets to `sink` in order. Every thread it started has ended on return.
  base::Error Run(const PacketSink& sink, int64_t skipSamples = 0);

  struct PrivateTag {};
  explicit AudioEncoder(PrivateTag) {}
  AudioEncoder(const AudioEncoder&) = delete;
  AudioEncoder& operator=(const AudioEncoder&) = delete;

 private:
  FilePtr file_;
  std::string hostPath_;
  std::string shownName_;
  AudioSettings settings_;
  AudioChunking chunking_;
  CodecContextPtr parameters_;  // unopened: the encoders' settings, outliving them
  // Opened first to find every fault early; it encodes the whole stream or
  // its first chunk.
  std::unique_ptr<AudioChunkEncoder> first_;
};

}  // namespace kd::kdffmpeg
