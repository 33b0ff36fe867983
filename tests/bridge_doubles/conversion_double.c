/* conversion_double.c - stand-ins for the conversion library, one behaviour
 * per build (KD_DOUBLE_RECORD, _NO_LAST_ERROR, _NULL_ERROR, _NO_CONVERT,
 * _RETURNS_ONE).
 *
 * The recording double writes its ten arguments as key=value lines to the
 * file named by KDTEST_RECORD, copies the video and audio files beside it
 * (".video", ".audio": the engine deletes them right after the call), and
 * returns KDTEST_RESULT (default 0). Without KDTEST_RECORD it only returns. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
/* KD_EXPORT keeps the two kd_ffmpeg_ entry points visible in the built library, through dllexport
   on Windows and default visibility elsewhere. */
#define KD_EXPORT __declspec(dllexport)
#else
#define KD_EXPORT __attribute__((visibility("default")))
#endif

#ifdef _WIN32
/* The process environment, not the C runtime's copy of it at start-up. */
static inline int read_env(const char* name, char* out, size_t size) {
  /* Reads from the live environment block. The name must fit in 64 wide characters. A missing or
     empty variable gives 0 (length 0), and so does a value of 1024 wide characters or more,
     because then the call returns the size it would need. The value is then narrowed back to
     UTF-8, and the function fails when out cannot hold it. */
  wchar_t wide_name[64];
  wchar_t value[1024];
  DWORD length;
  MultiByteToWideChar(CP_UTF8, 0, name, -1, wide_name, 64);
  length = GetEnvironmentVariableW(wide_name, value, 1024);
  if (length == 0 || length >= 1024) return 0;
  return WideCharToMultiByte(CP_UTF8, 0, value, -1, out, (int)size, NULL, NULL) > 0;
}

/* Widens the UTF-8 path for _wfopen so that non-ASCII names open. A path that does not fit in 1024
   wide characters fails to convert and yields NULL. */
static inline FILE* open_utf8(const char* path, const char* mode) {
  wchar_t wide_path[1024];
  wchar_t wide_mode[8];
  if (MultiByteToWideChar(CP_UTF8, 0, path, -1, wide_path, 1024) == 0) return NULL;
  MultiByteToWideChar(CP_UTF8, 0, mode, -1, wide_mode, 8);
  return _wfopen(wide_path, wide_mode);
}
#else
/* Copies the value only when it fits with its terminator: with size 32, up to 31 characters are
   accepted. Otherwise, or when the variable is unset, it returns 0 and leaves out untouched. */
static inline int read_env(const char* name, char* out, size_t size) {
  const char* value = getenv(name);
  if (value == NULL || strlen(value) >= size) return 0;
  strcpy(out, value);
  return 1;
}

/* fopen takes the bytes as they are, so UTF-8 paths pass straight through. */
static inline FILE* open_utf8(const char* path, const char* mode) { return fopen(path, mode); }
#endif

#if defined(KD_DOUBLE_RECORD)
/* Copies from into the record path plus suffix, e.g. "run.txt" plus ".video" gives
   "run.txt.video", in 64 KiB chunks. A NULL source does nothing. If either file fails to open the
   loop never runs, so an output that did open is left empty. */
static void copy_file(const char* from, const char* record, const char* suffix) {
  char target[1100];
  char chunk[65536];
  size_t got;
  FILE* in;
  FILE* out;
  if (from == NULL) return;
  snprintf(target, sizeof target, "%s%s", record, suffix);
  in = open_utf8(from, "rb");
  out = open_utf8(target, "wb");
  while (in != NULL && out != NULL && (got = fread(chunk, 1, sizeof chunk, in)) > 0) {
    fwrite(chunk, 1, got, out);
  }
  if (in != NULL) fclose(in);
  if (out != NULL) fclose(out);
}

/* Prints NULL pointers as "(null)", so the record always carries ten lines, each with a value. */
static const char* shown(const char* text) { return text == NULL ? "(null)" : text; }
#endif

#if !defined(KD_DOUBLE_NO_CONVERT)
KD_EXPORT int kd_ffmpeg_raw_to_mp4(const char* video_path, int video_codec, double fps,
                                   const char* audio_path, int audio_codec, int sample_rate,
                                   int channels, int enhance, const char* aspect,
                                   const char* output_path) {
#if defined(KD_DOUBLE_RECORD)
  char record[1024];
  char result[32];
  /* Opening with "wb" replaces the previous record, so each record holds the last call only. */
  if (read_env("KDTEST_RECORD", record, sizeof record)) {
    FILE* out = open_utf8(record, "wb");
    if (out != NULL) {
      /* %.17g prints enough digits for the double fps to read back exactly. */
      fprintf(out,
              "video=%s\nvideo_codec=%d\nfps=%.17g\naudio=%s\naudio_codec=%d\n"
              "sample_rate=%d\nchannels=%d\nenhance=%d\naspect=%s\noutput=%s\n",
              shown(video_path), video_codec, fps, shown(audio_path), audio_codec, sample_rate,
              channels, enhance, shown(aspect), shown(output_path));
      fclose(out);
    }
    copy_file(video_path, record, ".video");
    copy_file(audio_path, record, ".audio");
  }
  /* atoi turns non-numeric text into 0. An unset or too-long KDTEST_RESULT also gives 0. */
  return read_env("KDTEST_RESULT", result, sizeof result) ? atoi(result) : 0;
#else
  (void)video_path, (void)video_codec, (void)fps, (void)audio_path, (void)audio_codec;
  (void)sample_rate, (void)channels, (void)enhance, (void)aspect, (void)output_path;
#if defined(KD_DOUBLE_RETURNS_ONE)
  return 1;
#else
  return -1;
#endif
#endif
}
#endif

#if defined(KD_DOUBLE_RECORD) || defined(KD_DOUBLE_NO_CONVERT)
/* The recording and no-convert builds give a fixed text and the null-error build gives NULL. Any
   other build exports no kd_ffmpeg_last_error at all. */
KD_EXPORT const char* kd_ffmpeg_last_error(void) { return "recorded failure"; }
#elif defined(KD_DOUBLE_NULL_ERROR)
KD_EXPORT const char* kd_ffmpeg_last_error(void) { return NULL; }
#endif
