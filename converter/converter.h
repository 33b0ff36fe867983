// converter.h - the conversion engine's public entry: one call converts one
// recorder file into one MP4 file through the external conversion library.
//
// Calls are not safe to run concurrently: the library bridge keeps
// process-wide state, so callers run one conversion at a time.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace kd::converter {

/// The user's conversion options, passed by value.
struct Options {
  std::string Aspect;    ///< "" (picture unchanged), "4:3" or "16:9"; not validated here
  bool Enhance = false;  ///< the G.711 audio filter setting
};

/// Converts the recording at `input` into the MP4 file at `output`, creating
/// the output's folder (with parents) first. Success means the conversion
/// library reported the MP4 file as written; a failure carries the text to
/// show with the file. Temporary files are gone on every way out.
base::Error Convert(std::string_view input, std::string_view output, Options options);

/// The recording's kind from its first 4,096 bytes (and, for plain streams,
/// its extension): "bv", "xmeye", "tdvr" or "unknown".
std::string DetectFormat(std::string_view path);

}  // namespace kd::converter
