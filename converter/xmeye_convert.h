// xmeye_convert.h - the XMeye path's demultiplexing step: the stream split
// into temporary files that the library call then takes.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "base/file.h"
#include "converter/temp_files.h"

namespace kd::converter {

struct XMParseResult {
  TempFolder folder;  // holds both files, locked until removed
  std::string videoPath;
  std::string audioPath;
  double frameRate = 0;
};

/// Splits an XMeye stream into "video-*.h264" and "audio-*.alaw" in a new
/// temporary folder. On failure nothing is left behind.
base::Result<XMParseResult> parseXM(std::string_view input);
/// The same over an input already open, read from where it stands; where it
/// stands after is not kept (Windows moves it, POSIX does not).
base::Result<XMParseResult> parseXM(base::File& input);

}  // namespace kd::converter
