// conversion.h - one conversion of raw recorder streams into an MP4 file.
#pragma once

#include <optional>
#include <string>

#include "base/error.h"
#include "kdffmpeg/chunked_audio_encoding.h"

namespace kd::kdffmpeg {

inline constexpr int kVideoProgramStream = 0;
inline constexpr int kVideoH264 = 264;
inline constexpr int kVideoH265 = 265;
inline constexpr int kAudioMuLaw = 0;
inline constexpr int kAudioALaw = 1;
inline constexpr int kAudioNone = -1;

/// What the converter hands over for one file. Paths are as the caller gave
/// them; the library maps them before opening anything. Messages name only
/// the output: the video and audio files are the engine's temporary ones,
/// or the recording itself, and are spoken of as such.
struct ConversionRequest {
  std::string videoPath;
  int videoCodec = kVideoH264;
  double frameRate = 25.0;
  std::string audioPath;  ///< empty: no audio
  int audioCodec = kAudioNone;
  int sampleRate = 8000;
  int channels = 1;
  bool enhance = false;
  std::string aspect;  ///< empty: picture unchanged
  std::string outputPath;
  /// Unset: chunks of about a minute on the cores to spare. Tests cut finer.
  std::optional<AudioChunking> audioChunking;
};

/// Writes the MP4 file. The file appears at the output path only when the
/// whole conversion succeeded; a failure leaves whatever was there before.
base::Error RawToMp4(const ConversionRequest& request);

}  // namespace kd::kdffmpeg
