// xmeye_convert.cpp - the XMeye path: parse into temporary streams, sniff
// the codec, convert, clean up.
#include "converter/xmeye_convert.h"

#include "base/filesystem.h"
#include "base/path.h"
#include "converter/buffered_writer.h"
#include "converter/codec_sniff.h"
#include "converter/library_call.h"
#include "converter/open_input.h"
#include "converter/paths.h"
#include "converter/read_ahead.h"
#include "converter/recording_watch.h"
#include "converter/temp_files.h"
#include "converter/xmeye_parse.h"

namespace kd::converter {

namespace {

// Converts an XMeye recording in two stages. parseXM splits the input into a video file and an
// audio file inside a new temporary folder, and fails unless frames, timestamps and a positive
// frame rate were found. xmeyeConvert picks the codec from the video stream's content, falling
// back to the input's extension, and passes both files to the library call. The path overloads
// open the input through withInput and hand it to the File overloads. A RecordingWatch starts
// before parsing and is checked before the library call; once parsing succeeds, both files and the
// folder are removed whatever the call returns.
bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

base::Result<XMParseResult> parseXM(std::string_view input) {
  return withInput(input, [](base::File& in) { return parseXM(in); });
}

base::Result<XMParseResult> parseXM(base::File& input) {
  base::Result<TempFolder> folder = TempFolder::Create(TempFolderKind::kXmeye);
  if (!folder) return folder.error();
  base::Result<TempFile> videoFile = tempFile(folder->path(), "video-*.h264");
  if (!videoFile) return videoFile.error();
  base::Result<TempFile> audioFile = tempFile(folder->path(), "audio-*.alaw");
  if (!audioFile) return audioFile.error();
  BufferedWriter videoOut(videoFile->file);
  BufferedWriter audioOut(audioFile->file);
  XMFrameParser parser([&](std::span<const uint8_t> b) { return videoOut.write(b); },
                       [&](std::span<const uint8_t> b) { return audioOut.write(b); });

  // Reading starts where the open input stands, not at offset zero.
  base::Result<uint64_t> from = input.Position();
  if (!from) return from.error();
  FileSource file(input);
  ReadAhead source(file, *from);
  // Each read, plus any bytes the parser asked to carry, goes to the parser; an error from the
  // parser or a writer ends the loop and is returned.
  if (auto err = readCarried(
          source, kXMCarryLayout,
          [&](std::span<const uint8_t> bytes, bool final) { return parser.parse(bytes, final); })) {
    return err;
  }
  // Frames before the first FC are not written, so a stream holding only FD and FA frames fails
  // here.
  if (parser.videoFrames() == 0 && parser.audioFrames() == 0) {
    return base::Error::Fail("XMeye frames not found");
  }
  // There are no votes when, for example, every FC frame carries the same time.
  if (parser.votes().empty()) return base::Error::Fail("XMeye timestamps not found");
  const double frameRate = parser.frameRate();
  // One frame over 3999 time units gives 0.00025, which rounds to 0 and fails here.
  if (frameRate <= 0) return base::Error::Fail("XMeye FPS calculation error");
  // Each writer is flushed before its file closes, or buffered bytes would be lost.
  if (auto err = videoOut.flush()) return err;
  if (auto err = videoFile->file.Close()) return err;
  if (auto err = audioOut.flush()) return err;
  if (auto err = audioFile->file.Close()) return err;
  return XMParseResult{std::move(*folder), videoFile->path, audioFile->path, frameRate};
}

base::Error xmeyeConvert(std::string_view input, std::string_view output, std::string_view aspect,
                         bool enhance) {
  return withInput(input,
                   [&](base::File& in) { return xmeyeConvert(in, output, aspect, enhance); });
}

base::Error xmeyeConvert(base::File& input, std::string_view output, std::string_view aspect,
                         bool enhance) {
  base::Result<RecordingWatch> watch = RecordingWatch::Start(input);
  if (!watch) return watch.error();
  base::Result<XMParseResult> parsed = parseXM(input);
  if (!parsed) return watch->explain(parsed.error());

  int codec = detectElementaryCodec(parsed->videoPath);
  // Zero means the content did not decide; the lowercased name then chooses, so "a.H265" gives
  // H.265 and "a.dat" gives H.264.
  if (codec == 0) {
    const std::string lower = base::AsciiLower(input.path());
    codec = endsWith(lower, ".h265") || endsWith(lower, ".265") ? kLibraryH265 : kLibraryH264;
  }
  // The streams are taken; from here on the library reads only them.
  base::Error result = watch->check();
  // The library runs only when the watch reports success.
  if (!result) {
    result =
        callLibrary(xmeyeLibraryCall(parsed->videoPath, codec, parsed->frameRate, parsed->audioPath,
                                     {.aspect = aspect, .enhance = enhance, .outputPath = output}));
  }
  // One removal each, failures ignored: they never change the result.
  (void)base::RemoveFile(parsed->videoPath);
  (void)base::RemoveFile(parsed->audioPath);
  parsed->folder.remove();
  return result;
}

}  // namespace kd::converter
