// audio_encoder.h - raw G.711 audio decoded, filtered and encoded to AAC-LC.
//
// The raw file is read in chunks and decoded; a filter graph optionally
// cleans up the speech (band limit to the telephone band, then noise
// reduction) and always converts to the encoder's planar float format in
// frames of the encoder's size. Packets carry timestamps in samples from 0.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "base/error.h"
#include "kdffmpeg/av_handles.h"
#include "kdffmpeg/host_files.h"

namespace kd::kdffmpeg {

struct AudioSettings {
  int codec = 0;  ///< 0 G.711 µ-law, 1 G.711 A-law
  int sampleRate = 8000;
  int channels = 1;
  bool enhance = false;
};

/// Fails unless the settings describe G.711 that AAC-LC can carry: a known
/// law, one or two channels, and a rate that resampling brings into AAC's.
base::Error ValidateAudioSettings(const AudioSettings& settings);

class AudioEncoder {
 public:
  /// Receives each encoded packet; returning false stops the encoding.
  using PacketSink = std::function<bool(PacketPtr)>;

  /// Opens the raw file and sets up decoding and encoding. A file without a
  /// single sample gives no encoder (a null pointer): the MP4 then has no
  /// audio track. Messages name `shownPath`.
  static base::Result<std::unique_ptr<AudioEncoder>> Open(const std::string& hostPath,
                                                          const std::string& shownPath,
                                                          const AudioSettings& settings);

  /// The AAC stream's parameters, for the MP4 track.
  const AVCodecContext* Encoder() const { return encoder_.get(); }

  /// Encodes the whole file after its first `skipSamples` samples, handing
  /// packets to `sink` in order.
  base::Error Run(const PacketSink& sink, int64_t skipSamples = 0);

  struct PrivateTag {};
  explicit AudioEncoder(PrivateTag) {}
  AudioEncoder(const AudioEncoder&) = delete;
  AudioEncoder& operator=(const AudioEncoder&) = delete;

 private:
  base::Error OpenCodecs(const AudioSettings& settings);
  base::Error BuildFilters(const AudioSettings& settings);
  base::Error Decode(AVPacket* packet);
  base::Error Filter();
  base::Error Encode(AVFrame* filtered);

  FilePtr file_;
  std::string shownPath_;
  int channels_ = 1;
  CodecContextPtr decoder_;
  CodecContextPtr encoder_;
  FilterGraphPtr graph_;
  AVFilterContext* source_ = nullptr;  // owned by graph_
  AVFilterContext* sink_ = nullptr;    // owned by graph_
  const PacketSink* packetSink_ = nullptr;
  bool stopped_ = false;
};

}  // namespace kd::kdffmpeg
