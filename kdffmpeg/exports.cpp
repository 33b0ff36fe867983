// exports.cpp - the library's C entry points over RawToMp4.
#include <string>

#include "kdffmpeg/conversion.h"
#include "kdffmpeg/kdffmpeg.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

// The contract keeps the last failure's text inside the library until the
// next call; the converter makes one call at a time.
std::string lastError;

std::string OrEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

extern "C" int32_t KD_FFMPEG_CALL kd_ffmpeg_raw_to_mp4(const char* video_path, int32_t video_codec,
                                                       double frame_rate, const char* audio_path,
                                                       int32_t audio_codec, int32_t sample_rate,
                                                       int32_t channels, int32_t enhance,
                                                       const char* aspect,
                                                       const char* output_path) {
  lastError.clear();
  // Failures come back as texts; the host program may have no console for chatter.
  av_log_set_level(AV_LOG_QUIET);
  kd::kdffmpeg::ConversionRequest request;
  request.videoPath = OrEmpty(video_path);
  request.videoCodec = video_codec;
  request.frameRate = frame_rate;
  request.audioPath = OrEmpty(audio_path);
  request.audioCodec = audio_codec;
  request.sampleRate = sample_rate;
  request.channels = channels;
  request.enhance = enhance != 0;
  request.aspect = OrEmpty(aspect);
  request.outputPath = OrEmpty(output_path);
  if (auto err = kd::kdffmpeg::RawToMp4(request)) {
    lastError = err.text();
    return -1;
  }
  return 0;
}

extern "C" const char* KD_FFMPEG_CALL kd_ffmpeg_last_error(void) { return lastError.c_str(); }
