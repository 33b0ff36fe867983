// audio_chunk_encoder.h - one G.711 decoder, optional filter graph and AAC-LC
// encoder over a run of raw samples.
//
// The raw file is read in pieces and decoded. A filter graph, with
// libavfilter loaded for it, cleans up the speech (band limit to the
// telephone band, then noise reduction) or resamples a rate AAC does not
// have; it also converts to the encoder's planar float format in frames of
// the encoder's size, which without filters the encoder does itself. One such
// encoder serves a whole stream, or one of the pieces it is encoded in.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "base/error.h"
#include "kdffmpeg/audio_settings.h"
#include "kdffmpeg/av_handles.h"
#include "kdffmpeg/filter_library.h"
#include "kdffmpeg/sample_framer.h"

namespace kd::kdffmpeg {

class AudioChunkEncoder {
 public:
  /// Receives each encoded packet; returning false stops the encoding.
  using PacketSink = std::function<bool(PacketPtr)>;

  /// Sets up decoding, filters and encoding for valid `settings`.
  static base::Result<std::unique_ptr<AudioChunkEncoder>> Open(const AudioSettings& settings);

  /// The AAC stream's parameters, for the MP4 track.
  const AVCodecContext* Encoder() const { return encoder_.get(); }

  /// True when the filters carry state through the whole stream (the
  /// denoiser adapts, a resampler keeps its phase), so the stream cannot be
  /// cut into pieces that are encoded apart.
  bool FiltersSpanTheStream() const { return framer_ == nullptr; }

  /// Encodes up to `samples` samples read from `file` at its position, then
  /// flushes. Packet times count samples from `firstSample` (the encoder's
  /// priming comes before it). A read failure names `shownName`. Gives true
  /// when the file ended before `samples` were read; a stop by the sink
  /// ends the call early with false.
  base::Result<bool> Encode(std::FILE* file, const std::string& shownName, int64_t samples,
                            int64_t firstSample, const PacketSink& sink);

  struct PrivateTag {};
  explicit AudioChunkEncoder(PrivateTag) {}
  AudioChunkEncoder(const AudioChunkEncoder&) = delete;
  AudioChunkEncoder& operator=(const AudioChunkEncoder&) = delete;

 private:
  base::Error OpenCodecs(const AudioSettings& settings);
  base::Error BuildFilters(const AudioSettings& settings);
  base::Error Decode(AVPacket* packet);
  base::Error Filter();
  base::Error Encode(AVFrame* frame);

  int channels_ = 1;
  CodecContextPtr decoder_;
  CodecContextPtr encoder_;
  // Either the filters, loaded with their library, or the plain framing.
  std::unique_ptr<FilterLibrary> filters_;  // outlives graph_
  FilterGraphPtr graph_;
  AVFilterContext* source_ = nullptr;  // owned by graph_
  AVFilterContext* sink_ = nullptr;    // owned by graph_
  std::unique_ptr<SampleFramer> framer_;
  const PacketSink* packetSink_ = nullptr;
  int64_t firstSample_ = 0;
  bool stopped_ = false;
};

}  // namespace kd::kdffmpeg
