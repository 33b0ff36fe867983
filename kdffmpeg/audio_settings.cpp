// audio_settings.cpp - the bounds of what the library encodes.
#include "kdffmpeg/audio_settings.h"

#include <string>

#include "kdffmpeg/conversion.h"

namespace kd::kdffmpeg {
namespace {

// AAC-LC's rates run from 7,350 to 96,000 Hz; below, resampling would make
// the sound up to twice as long in samples, and far below, without bound.
// G.711 recordings are 8,000 Hz.
constexpr int kMinSampleRate = 4000;
constexpr int kMaxSampleRate = 96000;

}  // namespace

base::Error ValidateAudioSettings(const AudioSettings& settings) {
  if (settings.codec != kAudioALaw && settings.codec != kAudioMuLaw) {
    return base::Error::Fail("audio codec " + std::to_string(settings.codec) + " is not supported");
  }
  if (settings.sampleRate < kMinSampleRate || settings.sampleRate > kMaxSampleRate) {
    return base::Error::Fail("audio sample rate " + std::to_string(settings.sampleRate) +
                             " is not valid");
  }
  if (settings.channels != 1 && settings.channels != 2) {
    return base::Error::Fail("audio with " + std::to_string(settings.channels) +
                             " channels is not supported");
  }
  return {};
}

}  // namespace kd::kdffmpeg
