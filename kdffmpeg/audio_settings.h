// audio_settings.h - what the raw G.711 audio is, as the caller declares it.
#pragma once

#include "base/error.h"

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

}  // namespace kd::kdffmpeg
