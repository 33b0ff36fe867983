/* kd_bridge.h - the native bridge to the conversion library.
 *
 * Plain C names: these three own the library's module handle and entries
 * (process-wide, written by kd_load, never unloaded) and are the only code
 * that calls into the library. Paths are NUL-terminated UTF-8. */
#ifndef KD_CONVERTER_KD_BRIDGE_H
#define KD_CONVERTER_KD_BRIDGE_H

#ifdef __cplusplus
extern "C" {
#endif

/* 0 loaded; -1 the library cannot be loaded; -2 it has no kd_ffmpeg_raw_to_mp4. */
int kd_load(const char* path);

/* kd_ffmpeg_raw_to_mp4 with the same ten arguments; negative means failure. */
int kd_call(const char* video_path, int video_codec, double fps, const char* audio_path,
            int audio_codec, int sample_rate, int channels, int enhance, const char* aspect,
            const char* output_path);

/* The library's text for its last failure, or "ffmpeg library error" when it
 * has no kd_ffmpeg_last_error. May be null when the library returns null. */
const char* kd_last_error(void);

#ifdef __cplusplus
}
#endif

#endif
