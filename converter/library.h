// library.h - finding, loading and calling the conversion library.
//
// The library is loaded on first use and stays loaded for the process's
// life; a failed load is tried again with the next file, reading
// KDFFMPEG_PATH again.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace kd::converter {

/// "ffmpeg.dll" when the executable's file name has the extension ".exe",
/// else "ffmpeg.so". The test ignores letter case on Windows, whose file
/// names do, and is exact elsewhere.
std::string libraryFileName(std::string_view executablePath);

/// Makes sure the library is loaded.
base::Error loadKDFFmpeg();

/// One conversion. Empty audio path and aspect reach the library as null.
/// A failure carries the library's own text.
base::Error kdConvert(std::string_view videoPath, int videoCodec, double frameRate,
                      std::string_view audioPath, int audioCodec, int sampleRate, int channels,
                      bool enhance, std::string_view aspect, std::string_view outputPath);

}  // namespace kd::converter
