// chunked_audio_encoding.h - a raw G.711 file encoded to AAC-LC in chunks
// on a few threads at once, handed on as one stream in order.
//
// Each worker encodes whole chunks with its own decoder, filters and
// encoder, reading its own span of the file (one byte per sample and
// channel, so offsets are exact). Only a few chunks are in flight at a time,
// whatever the file's length. Only filters without state over the whole
// stream may be used: no denoiser, no resampler.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/error.h"
#include "kdffmpeg/audio_chunk_encoder.h"
#include "kdffmpeg/audio_settings.h"
#include "kdffmpeg/av_handles.h"
#include "kdffmpeg/host_files.h"

namespace kd::kdffmpeg {

struct ChunkedAudioInput {
  AudioSettings settings;
  std::string shownName;  ///< for messages
  /// Opens the raw file once for each chunk; a failure carries its message.
  std::function<base::Result<FilePtr>()> open;
  int64_t skipSamples = 0;  ///< samples at the file's start left out
  int frameSize = 1024;     ///< the encoder's samples per frame
};

struct AudioChunking {
  int workers = 1;
  int64_t chunkFrames = 1;  ///< AAC frames in each chunk; raised to what a splice needs
};

/// As many workers as keep the audio ahead of the video, on the cores that
/// the video's reader and the muxer leave.
int DefaultAudioWorkers(int sampleRate, int channels);
/// About a minute of frames at `sampleRate`.
int64_t DefaultChunkFrames(int sampleRate, int frameSize);

/// Encodes the file after its skipped samples, handing the packets to `sink`
/// (false stops it all) with times in samples from the first kept, as one
/// encoder over the whole file gives them. The first chunk is encoded by
/// `first`, an encoder already opened for the input; each other chunk by one
/// of its own. Every thread has ended on return.
base::Error EncodeInChunks(const ChunkedAudioInput& input, const AudioChunking& chunking,
                           std::unique_ptr<AudioChunkEncoder> first,
                           const std::function<bool(PacketPtr)>& sink);

}  // namespace kd::kdffmpeg
