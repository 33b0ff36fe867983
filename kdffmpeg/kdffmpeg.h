// kdffmpeg.h - the conversion library's exports.
//
// The converter loads this library at run time and calls it one conversion
// at a time. kd_ffmpeg_raw_to_mp4 returns 0 when the MP4 file at
// `output_path` is complete and a negative number on failure; then
// kd_ffmpeg_last_error describes the failure. That text belongs to the
// library and stays valid until the next call into it.
#pragma once

#include <stdint.h>

// The Wine-hosted build is called from Windows code, so its exports follow
// the Windows calling convention.
#ifndef KD_FFMPEG_CALL
#define KD_FFMPEG_CALL
#endif

#ifdef _WIN32
#define KD_FFMPEG_EXPORT __declspec(dllexport)
#else
#define KD_FFMPEG_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/// video_codec: 264 raw H.264, 265 raw H.265, 0 the video path is an MPEG
/// program stream. audio_codec: 0 G.711 µ-law, 1 G.711 A-law, -1 none.
/// audio_path and aspect ("4:3", "16:9") may be null.
KD_FFMPEG_EXPORT int32_t KD_FFMPEG_CALL kd_ffmpeg_raw_to_mp4(
    const char* video_path, int32_t video_codec, double frame_rate, const char* audio_path,
    int32_t audio_codec, int32_t sample_rate, int32_t channels, int32_t enhance, const char* aspect,
    const char* output_path);

/// The description of the last failure; empty before any failure.
KD_FFMPEG_EXPORT const char* KD_FFMPEG_CALL kd_ffmpeg_last_error(void);

#ifdef __cplusplus
}
#endif
