/* kd_bridge.c - the native bridge: load once, call, fetch the error text. */
#include "converter/kd_bridge.h"

#include <stddef.h>

#include "converter/kd_dynlib.h"

typedef int (*kd_raw_to_mp4_fn)(const char*, int, double, const char*, int, int, int, int,
                                const char*, const char*);
typedef const char* (*kd_last_error_fn)(void);

/* Process-wide by design: one conversion worker at a time, no lock. */
static void* kd_library = NULL;               /* module handle, never unloaded */
static kd_raw_to_mp4_fn kd_raw_to_mp4 = NULL; /* required entry */
static kd_last_error_fn kd_error_text = NULL; /* optional entry */

int kd_load(const char* path) {
  void* entry;
  kd_library = kd_dynlib_open(path);
  if (kd_library == NULL) return -1;
  entry = kd_dynlib_symbol(kd_library, "kd_ffmpeg_raw_to_mp4");
  kd_raw_to_mp4 = (kd_raw_to_mp4_fn)entry;
  entry = kd_dynlib_symbol(kd_library, "kd_ffmpeg_last_error");
  kd_error_text = (kd_last_error_fn)entry;
  return kd_raw_to_mp4 == NULL ? -2 : 0;
}

int kd_call(const char* video_path, int video_codec, double fps, const char* audio_path,
            int audio_codec, int sample_rate, int channels, int enhance, const char* aspect,
            const char* output_path) {
  if (kd_raw_to_mp4 == NULL) return -1;
  return kd_raw_to_mp4(video_path, video_codec, fps, audio_path, audio_codec, sample_rate, channels,
                       enhance, aspect, output_path);
}

const char* kd_last_error(void) {
  if (kd_error_text == NULL) return "ffmpeg library error";
  return kd_error_text();
}
