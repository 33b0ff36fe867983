// xmeye_convert.cpp - the XMeye path: parse, sniff the codec, convert, clean up.
#include "base/filesystem.h"
#include "base/path.h"
#include "converter/codec_sniff.h"
#include "converter/library.h"
#include "converter/paths.h"
#include "converter/xmeye_parse.h"

namespace kd::converter {

namespace {

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

base::Error xmeyeConvert(std::string_view input, std::string_view output, std::string_view aspect,
                         bool enhance) {
  base::Result<XMParseResult> parsed = parseXM(input);
  if (!parsed) return parsed.error();

  int codec = detectElementaryCodec(parsed->videoPath);
  if (codec == 0) {
    const std::string lower = base::AsciiLower(input);
    codec = endsWith(lower, ".h265") || endsWith(lower, ".265") ? 265 : 264;
  }
  base::Error result = kdConvert(parsed->videoPath, codec, parsed->frameRate, parsed->audioPath, 1,
                                 8000, 1, enhance, aspect, output);
  // One removal each, failures ignored: they never change the result.
  (void)base::RemoveFile(parsed->videoPath);
  (void)base::RemoveFile(parsed->audioPath);
  (void)base::RemoveEmptyDirectory(base::DirName(parsed->videoPath));
  return result;
}

}  // namespace kd::converter
